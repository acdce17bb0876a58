// Cutting windows to the stored outlines, and the window sizes the outlines
// were drawn for.
#include <cassert>
#include <cstddef>

#include "core/texts.h"
#include "shapes/shapes.h"

namespace pmk {

namespace {

constexpr platform::BOOL kRedraw = 1;

[[noreturn]] void Fatal(Text text) {
  platform::MessageBox(Tr(text), Tr(Text::Title));
  platform::ExitProcess(1);
}

// The one routine behind both tables. An entry outside the table, or a
// record whose header claims more bytes than it holds, is a programming
// error; without asserts it ends the program as a record that cannot be
// read rather than reading past the table.
template <std::size_t N, int Rects>
void Apply(const std::array<RegionRecord<Rects>, N>& table, int entry,
           platform::HWND window) {
  assert(entry >= 0 && static_cast<std::size_t>(entry) < N);
  if (entry < 0 || static_cast<std::size_t>(entry) >= N)
    Fatal(Text::RegionDataFailed);
  const RegionRecord<Rects>& record = table[static_cast<std::size_t>(entry)];
  const std::uint32_t length = record.ByteLength();
  assert(length <= sizeof record.words);
  if (length > sizeof record.words) Fatal(Text::RegionDataFailed);
  // The records are outlines in picture pixels; the transform scales them
  // to the device pixels the pictures are drawn with (the identity at scale
  // 1).
  const auto scale = static_cast<float>(platform::Scale());
  const platform::XFORM xform{scale, 0.0f, 0.0f, scale, 0.0f, 0.0f};
  platform::HRGN region =
      platform::ExtCreateRegion(&xform, length, record.Bytes());
  if (region == nullptr) Fatal(Text::RegionDataFailed);
  if (platform::SetWindowRgn(window, region, kRedraw) == 0)
    Fatal(Text::ShapingFailed);
}

void Size(platform::HWND window, double height, double width) {
  platform::SetWindowHeightTwips(window, height);
  platform::SetWindowWidthTwips(window, width);
}

}  // namespace

void ApplyShape(int entry, platform::HWND window) {
  Apply(CellShapes, entry, window);
}

void ApplyBalloonShape(int entry, platform::HWND window) {
  Apply(BalloonShapes, entry, window);
}

void SizeCell(platform::HWND window) { Size(window, 180, 180); }
void SizeStartButton(platform::HWND window) { Size(window, 315, 1200); }
void SizeControlPanel(platform::HWND window) { Size(window, 495, 1095); }

}  // namespace pmk
