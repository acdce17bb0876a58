// Fuzz target: region records (RGNDATA) through ExtCreateRegion, the
// common parser and the headless backend's window outlines.
//
// Every record is handed over in a heap block of exactly the byte length
// given, so AddressSanitizer catches any read past it. Each input is tried
// as it stands, at several byte lengths that agree or disagree with its
// header, and rebuilt with a consistent header, so that the fuzzer reaches
// accepted records quickly. A refused record must give a null handle and
// leave nothing alive; an accepted one must hold exactly the record's
// rectangles in stored order and make a window's outline cover exactly
// their pixels. A second property of the result is its ownership: once the
// window owns a region, DeleteObject refuses it, and removing the outline
// releases it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/common/regions.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/fuzz/check.h"

namespace {

using platform::DWORD;
using platform::Rect;
using platform::XFORM;

constexpr int kWindowPixels = 12;  // a cell's size, 180 twips

std::uint32_t U32(const std::uint8_t* at) {
  return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 |
         std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}

void PutU32(std::vector<std::uint8_t>* out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out->push_back(static_cast<std::uint8_t>(value >> shift));
}

// What the record layout allows, written from the layout alone: a header of
// 32 bytes (dwSize 32, iType 1, nCount, nRgnSize = 16 * nCount, rcBound),
// a byte length covering 32 + nRgnSize, and no rectangle with right < left
// or bottom < top; every coordinate times `scale`, none leaving 32 bits.
std::optional<std::vector<Rect>> Expected(const std::uint8_t* bytes,
                                          std::size_t length,
                                          std::int64_t scale) {
  if (length < 32) return std::nullopt;
  if (U32(bytes) != 32 || U32(bytes + 4) != 1) return std::nullopt;
  const std::uint64_t count = U32(bytes + 8);
  const std::uint64_t rectBytes = U32(bytes + 12);
  if (rectBytes != 16 * count || length < 32 + rectBytes) return std::nullopt;
  std::vector<Rect> rects;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint8_t* at = bytes + 32 + 16 * i;
    std::int64_t v[4];
    for (int k = 0; k < 4; ++k) {
      v[k] = scale * static_cast<std::int32_t>(U32(at + 4 * k));
      if (v[k] < INT32_MIN || v[k] > INT32_MAX) return std::nullopt;
    }
    const Rect r{static_cast<int>(v[0]), static_cast<int>(v[1]),
                 static_cast<int>(v[2]), static_cast<int>(v[3])};
    if (r.right < r.left || r.bottom < r.top) return std::nullopt;
    rects.push_back(r);
  }
  return rects;
}

bool Covers(const std::vector<Rect>& rects, int x, int y) {
  for (const Rect& r : rects)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

// One shown 12 x 12 window at the screen's top-left corner, kept for the
// whole run.
platform::HWND Window() {
  static const platform::HWND window = [] {
    const platform::HWND w =
        platform::CreateWindow(platform::WindowKind::Popup, "fuzz");
    platform::MoveWindowTwips(w, 0, 0);
    platform::SetWindowWidthTwips(w, 15.0 * kWindowPixels);
    platform::SetWindowHeightTwips(w, 15.0 * kWindowPixels);
    platform::ShowWindow(w, true);
    return w;
  }();
  return window;
}

// Hands `length` bytes of `bytes` over in a block of exactly that size and
// checks what comes back against the layout.
// `scale` is the whole factor the transform scales by, 0 for a transform
// the call refuses.
void TryRecord(const std::uint8_t* bytes, std::size_t length,
               const XFORM* xform, std::int64_t scale) {
  const auto block = std::make_unique<std::uint8_t[]>(length);
  if (length != 0) std::memcpy(block.get(), bytes, length);
  const int aliveBefore = headless::Alive().regions;

  const platform::HRGN region =
      platform::ExtCreateRegion(xform, static_cast<DWORD>(length), block.get());
  FUZZ_CHECK(headless::LastRegionByteLength() == length,
             "the byte length reaches the backend as given");
  const auto expected =
      scale != 0 ? Expected(block.get(), length, scale) : std::nullopt;
  if (!expected) {
    FUZZ_CHECK(region == nullptr, "a record the layout forbids is refused");
    FUZZ_CHECK(headless::Alive().regions == aliveBefore,
               "a refused record leaves nothing alive");
    return;
  }
  FUZZ_CHECK(region != nullptr, "a well-formed record is accepted");
  FUZZ_CHECK(headless::Alive().regions == aliveBefore + 1,
             "an accepted record is one live region");
  const std::vector<Rect> rects = platform::RegionRects(region);
  FUZZ_CHECK(rects.size() == U32(block.get() + 8),
             "the region holds nCount rectangles");
  FUZZ_CHECK(rects == *expected,
             "the region holds the record's rectangles in stored order");
  for (const Rect& r : rects)
    FUZZ_CHECK(r.left <= r.right && r.top <= r.bottom,
               "every rectangle is well formed");
  const std::size_t recordBytes = 32 + 16 * rects.size();
  FUZZ_CHECK(
      region->record.size() == recordBytes &&
          std::memcmp(region->record.data(), block.get(), recordBytes) == 0,
      "the region keeps the record's bytes, header and rectangles");

  // The window's outline is exactly the rectangles' pixels.
  const platform::HWND window = Window();
  FUZZ_CHECK(platform::SetWindowRgn(window, region, 1) != 0,
             "a live region can become a window's outline");
  FUZZ_CHECK(platform::DeleteObject(region) == 0,
             "a region that a window owns cannot be deleted");
  for (int y = -1; y <= kWindowPixels; ++y)
    for (int x = -1; x <= kWindowPixels; ++x) {
      const bool inWindow =
          x >= 0 && y >= 0 && x < kWindowPixels && y < kWindowPixels;
      FUZZ_CHECK(
          headless::HitTest(window, x, y) == (inWindow && Covers(rects, x, y)),
          "the outline covers exactly the rectangles' pixels");
    }
  FUZZ_CHECK(platform::SetWindowRgn(window, nullptr, 1) != 0,
             "the outline can be removed");
  FUZZ_CHECK(headless::Alive().regions == aliveBefore,
             "removing the outline releases the region");
}

// Every transform the call can be given: none (the identity), the identity
// itself, whole scales, a shifted one, and one made of the input's first
// bytes, which the call takes only when it scales both axes by one whole
// number from 1 to 64 and does nothing else.
void TryTransforms(const std::uint8_t* bytes, std::size_t length,
                   const std::uint8_t* input, std::size_t inputSize) {
  TryRecord(bytes, length, nullptr, 1);
  TryRecord(bytes, length, &platform::kIdentityXform, 1);
  for (float n : {2.0f, 3.0f}) {
    const XFORM scaled{n, 0.0f, 0.0f, n, 0.0f, 0.0f};
    TryRecord(bytes, length, &scaled, static_cast<std::int64_t>(n));
  }
  XFORM shifted = platform::kIdentityXform;
  shifted.eDx = 1.0f;
  TryRecord(bytes, length, &shifted, 0);
  if (inputSize >= sizeof(XFORM)) {
    XFORM fromInput;
    std::memcpy(&fromInput, input, sizeof fromInput);
    const float n = fromInput.eM11;
    const bool whole = fromInput.eM12 == 0.0f && fromInput.eM21 == 0.0f &&
                       fromInput.eM22 == n && fromInput.eDx == 0.0f &&
                       fromInput.eDy == 0.0f && n >= 1.0f && n <= 64.0f &&
                       n == static_cast<float>(static_cast<int>(n));
    TryRecord(bytes, length, &fromInput,
              whole ? static_cast<std::int64_t>(n) : 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // The input as it stands, at lengths up to its size: all of it, what its
  // header claims and one byte less, none, a bare header and one byte short
  // of it, and one picked by the input's last byte.
  std::vector<std::size_t> lengths = {size, 0, 31, 32};
  if (size >= 16) {
    const std::uint64_t claimed = 32 + std::uint64_t{U32(data + 12)};
    lengths.push_back(
        static_cast<std::size_t>(std::min<std::uint64_t>(claimed, size)));
    if (claimed >= 1 && claimed - 1 <= size) lengths.push_back(claimed - 1);
  }
  if (size > 0) lengths.push_back(data[size - 1] % (size + 1));
  std::sort(lengths.begin(), lengths.end());
  lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
  for (const std::size_t length : lengths)
    if (length <= size) TryTransforms(data, length, data, size);

  // The same bytes behind a consistent header: the rectangles as they
  // stand (refused when one is reversed), then each put in order, which
  // must always be accepted. Trailing bytes past the rectangles are allowed;
  // one byte short of them is not.
  const std::size_t count = size > 32 ? (size - 32) / 16 : 0;
  for (const bool ordered : {false, true}) {
    std::vector<std::uint8_t> record;
    PutU32(&record, 32);
    PutU32(&record, 1);
    PutU32(&record, static_cast<std::uint32_t>(count));
    PutU32(&record, static_cast<std::uint32_t>(16 * count));
    for (std::size_t i = 16; i < 32; ++i)
      record.push_back(i < size ? data[i] : 0);
    for (std::size_t i = 0; i < count; ++i) {
      std::int32_t v[4];
      for (int k = 0; k < 4; ++k)
        v[k] = static_cast<std::int32_t>(U32(data + 32 + 16 * i + 4 * k));
      if (ordered) {
        if (v[2] < v[0]) std::swap(v[0], v[2]);
        if (v[3] < v[1]) std::swap(v[1], v[3]);
      }
      for (const std::int32_t x : v)
        PutU32(&record, static_cast<std::uint32_t>(x));
    }
    const std::size_t exact = record.size();
    record.insert(record.end(), {0xAB, 0xCD, 0xEF});
    TryRecord(record.data(), exact, nullptr, 1);
    TryRecord(record.data(), exact + 3, &platform::kIdentityXform, 1);
    TryRecord(record.data(), exact - 1, nullptr, 1);
  }
  FUZZ_CHECK(headless::Alive().regions == 0, "no region outlives its input");
  // The backend logs every outline change; a long run would fill memory.
  headless::ClearLog();
  return 0;
}
