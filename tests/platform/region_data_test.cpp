/*
 * Checks the parser that turns a stored region record into rectangles: what it reads, what it
 * leaves unchecked and what it refuses. Records are built byte by byte, so header fields,
 * rectangles and the length handed over can be made to disagree. A refusal is an empty optional,
 * never a partial list. The last test places records at the end of exact heap blocks, so that a
 * sanitizer can catch a read past the given length.
 */
#include "platform/common/region_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "tests/platform/record_builder.h"

namespace {

using platform::kIdentityXform;
using platform::ParseRgnData;
using platform::XFORM;
using pmk_test::Bands;
using pmk_test::kSprite0;
using pmk_test::Record;
using pmk_test::RecordHeader;

// Passes the vector's true size as the length. Tests that need a wrong length, a null pointer or
// another transform call ParseRgnData directly.
std::optional<std::vector<platform::Rect>> Parse(
    const std::vector<unsigned char>& bytes) {
  return ParseRgnData(&kIdentityXform,
                      static_cast<platform::DWORD>(bytes.size()), bytes.data());
}

TEST(ParseRgnData, ReadsAWellFormedRecordInStoredOrder) {
  const auto bytes = Record(kSprite0, {2, 2, 11, 11});
  ASSERT_EQ(bytes.size(), 112u);
  const auto rects = Parse(bytes);
  ASSERT_TRUE(rects.has_value());
  EXPECT_EQ(Bands(*rects), Bands(kSprite0));
}

// Coordinates are stored as unsigned 32-bit words, so -5 must come back through its two's
// complement. A rectangle with equal edges is kept, not dropped or refused; only inverted edges
// are an error.
TEST(ParseRgnData, ReadsSignedCoordinatesAndEmptyRectangles) {
  const std::vector<platform::Rect> rects = {{-5, -7, -1, 3}, {4, 4, 4, 4}};
  const auto parsed = Parse(Record(rects));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(Bands(*parsed), Bands(rects));
}

TEST(ParseRgnData, DoesNotCheckTheBoundingRectangle) {
  // Stored records keep bounds larger than their rectangles; an inverted or
  // too small bound is not looked at either.
  for (platform::Rect bound :
       {platform::Rect{1, 0, 11, 11}, platform::Rect{0, 0, 1, 1},
        platform::Rect{50, 50, -50, -50}}) {
    const auto rects = Parse(Record(kSprite0, bound));
    ASSERT_TRUE(rects.has_value());
    EXPECT_EQ(rects->size(), 5u);
  }
}

TEST(ParseRgnData, AcceptsTrailingBytesAndANullTransformAsIdentity) {
  auto bytes = Record(kSprite0);
  // The length is now 119 where the header accounts for 112. A longer buffer is fine; a shorter
  // one is not.
  bytes.resize(bytes.size() + 7, 0xEE);
  EXPECT_TRUE(Parse(bytes).has_value());
  EXPECT_TRUE(ParseRgnData(nullptr, 112, Record(kSprite0).data()).has_value());
}

// A record with its header set by hand, so that its fields can contradict the rectangles that
// follow.
struct Refusal {
  std::string name;
  RecordHeader header;
  std::vector<platform::Rect> rects;
  int lengthChange;  // added to the true byte length handed over
};
// Shows a failing case by its name instead of its raw bytes.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class ParseRgnDataRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(ParseRgnDataRefuses, Record) {
  const Refusal& c = GetParam();
  auto bytes = Record(c.header, c.rects);
  const auto length = static_cast<platform::DWORD>(
      static_cast<int>(bytes.size()) + c.lengthChange);
  // Grows the buffer when the case claims more than was built, so that the claimed length is
  // always backed by real bytes. For lengthChange 16 the 64 bytes become 80; for -1 the buffer
  // stays at 64 and only the claim drops to 63.
  bytes.resize(std::max<std::size_t>(bytes.size(), length));
  EXPECT_FALSE(ParseRgnData(&kIdentityXform, length, bytes.data()).has_value());
}

const std::vector<platform::Rect> kTwo = {{0, 0, 4, 1}, {1, 1, 3, 2}};

// The valid form for kTwo is {32, 1, 2, 32}: two rectangles of 16 bytes, 64 bytes in all.
// RectBytesTooLarge lengthens the record to 80, so that 48 fails for not being 2 * 16 and not for
// lack of data. RecordShorterThanItsCount is consistent in itself, as 3 * 16 = 48, but needs 80
// bytes and has 64.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseRgnDataRefuses,
    testing::Values(
        Refusal{"HeaderSize24", {24, 1, 2, 32}, kTwo, 0},
        Refusal{"HeaderSize0", {0, 1, 2, 32}, kTwo, 0},
        Refusal{"TypeNotRectangles", {32, 2, 2, 32}, kTwo, 0},
        Refusal{"TypeZero", {32, 0, 2, 32}, kTwo, 0},
        Refusal{"RectBytesTooSmall", {32, 1, 2, 16}, kTwo, 0},
        Refusal{"RectBytesTooLarge", {32, 1, 2, 48}, kTwo, 16},
        Refusal{"RecordShorterThanItsCount", {32, 1, 3, 48}, kTwo, 0},
        Refusal{"LengthShortByOne", {32, 1, 2, 32}, kTwo, -1},
        Refusal{"LengthCoversOnlyTheHeader", {32, 1, 2, 32}, kTwo, -32},
        Refusal{"LengthShorterThanTheHeader", {32, 1, 0, 0}, {}, -1},
        Refusal{
            "RightLeftOfLeft", {32, 1, 2, 32}, {{0, 0, 4, 1}, {3, 1, 2, 2}}, 0},
        Refusal{
            "BottomAboveTop", {32, 1, 2, 32}, {{0, 0, 4, 1}, {1, 2, 3, 1}}, 0},
        // 16 * 0x10000000 is 0 and 16 * 0x10000001 is 16 in 32 bits: a
        // parser that multiplies in 32 bits would accept these and read
        // 4 GiB past the record.
        Refusal{"HugeCountWrapsToZero", {32, 1, 0x10000000u, 0}, {}, 0},
        Refusal{
            "HugeCountWrapsToOne", {32, 1, 0x10000001u, 16}, {{0, 0, 1, 1}}, 0},
        // 32 + 0xFFFFFFF0 is 16 in 32 bits.
        Refusal{"RectBytesWrapTheLength",
                {32, 1, 0x0FFFFFFFu, 0xFFFFFFF0u},
                {{0, 0, 1, 1}},
                0}),
    [](const testing::TestParamInfo<Refusal>& info) {
      // GoogleTest builds the test name from this, so each name must be unique and hold only
      // letters, digits and underscores.
      return info.param.name;
    });

TEST(ParseRgnData, RefusesNullDataAndOtherTransforms) {
  const auto bytes = Record(kSprite0);
  EXPECT_FALSE(ParseRgnData(&kIdentityXform, 112, nullptr).has_value());
  // A length of 0 does not make a null pointer acceptable.
  EXPECT_FALSE(ParseRgnData(&kIdentityXform, 0, nullptr).has_value());
  // In order: unequal axes, a shear, a shift across, a shift up and a mirrored axis. The data is
  // valid, so only the transform can cause the refusal.
  const XFORM others[] = {{2, 0, 0, 1, 0, 0},
                          {1, 0.5f, 0, 1, 0, 0},
                          {1, 0, 0, 1, 3, 0},
                          {1, 0, 0, 1, 0, -1},
                          {1, 0, 0, -1, 0, 0}};
  for (const XFORM& x : others) {
    EXPECT_FALSE(ParseRgnData(&x, 112, bytes.data()).has_value());
  }
}

TEST(ParseRgnData, ReadsExactlyByteLengthBytesAtAnyAlignment) {
  // The record sits at the very end of a heap block of its exact size, at an
  // even and an odd offset: a read past byteLength, or a misaligned 32-bit
  // load, shows in the sanitizer build.
  const auto record = Record(kSprite0);
  for (std::size_t offset : {0u, 1u, 3u}) {
    // The block ends exactly where the record does, whatever the offset: offset 3 gives 3 + 112 =
    // 115 bytes.
    const std::size_t total = offset + record.size();
    std::unique_ptr<unsigned char[]> block(new unsigned char[total]);
    std::memcpy(block.get() + offset, record.data(), record.size());
    const auto rects = ParseRgnData(&kIdentityXform,
                                    static_cast<platform::DWORD>(record.size()),
                                    block.get() + offset);
    ASSERT_TRUE(rects.has_value()) << offset;
    EXPECT_EQ(Bands(*rects), Bands(kSprite0));
  }
  // Short by one at the end of the block: refused without reading further.
  std::unique_ptr<unsigned char[]> block(new unsigned char[record.size() - 1]);
  // 111 bytes are copied, one less than the header asks for. The last coordinate is incomplete, so
  // the length must be checked before it is loaded.
  std::memcpy(block.get(), record.data(), record.size() - 1);
  EXPECT_FALSE(ParseRgnData(&kIdentityXform,
                            static_cast<platform::DWORD>(record.size() - 1),
                            block.get())
                   .has_value());
}

}  // namespace
