// Controls, drawing and text measuring of the headless backend: the
// records are all, and text has fixed metrics.
#include <algorithm>
#include <cmath>

#include "platform/headless/internal.h"

namespace headless::internal {
namespace {

// The next code point of UTF-8 text at `i`, advancing `i`. A byte that does
// not start a well-formed sequence counts as one code point U+FFFD.
char32_t NextCodePoint(const std::string& text, std::size_t& i) {
  const auto byte = [&](std::size_t k) {
    return static_cast<unsigned char>(text[k]);
  };
  const unsigned char lead = byte(i);
  int length = lead < 0x80   ? 1
               : lead < 0xC2 ? 0
               : lead < 0xE0 ? 2
               : lead < 0xF0 ? 3
               : lead < 0xF5 ? 4
                             : 0;
  if (length == 0 || i + length > text.size()) {
    ++i;
    return U'\uFFFD';
  }
  char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const unsigned char next = byte(i + k);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return U'\uFFFD';
    }
    cp = cp << 6 | (next & 0x3F);
  }
  i += length;
  return cp;
}

// Text metrics, chosen to be simple and fixed so that layouts in tests are
// exact: at 8.25 points every code point of U+0000–U+007F and of the
// half-width forms U+FF61–U+FF9F is 6 pixels wide and every other code
// point 11 pixels, and a line is 11 pixels high. Other sizes scale by
// points / 8.25, and a line's total is rounded once, to the nearest pixel,
// halves to even. Text with line breaks ("\n") measures as its widest line
// and one line height per line. Bold changes nothing.
constexpr double kBasePoints = 8.25;
constexpr int kNarrowPx = 6, kWidePx = 11, kLinePx = 11;

double Scale(const platform::Font& font) {
  return std::isfinite(font.points) && font.points > 0
             ? font.points / kBasePoints
             : 0.0;
}

int WidthPx(const platform::Font& font, const std::string& text) {
  long long widest = 0, line = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t cp = NextCodePoint(text, i);
    if (cp == U'\n') {
      widest = std::max(widest, line);
      line = 0;
      continue;
    }
    const bool narrow = cp <= 0x7F || (cp >= 0xFF61 && cp <= 0xFF9F);
    line += narrow ? kNarrowPx : kWidePx;
  }
  widest = std::max(widest, line);
  return static_cast<int>(std::nearbyint(widest * Scale(font)));
}

int HeightPx(const platform::Font& font, const std::string& text) {
  const auto lines = 1 + std::count(text.begin(), text.end(), '\n');
  return static_cast<int>(lines * std::nearbyint(kLinePx * Scale(font)));
}

}  // namespace
}  // namespace headless::internal

namespace headless::internal {

std::string KindName(platform::ControlKind kind) {
  switch (kind) {
    case platform::ControlKind::Label:
      return "label";
    case platform::ControlKind::Image:
      return "image";
    case platform::ControlKind::Button:
      return "button";
    case platform::ControlKind::Zone:
      return "zone";
  }
  return "";
}

}  // namespace headless::internal

// Controls and drawings are read back from their records (Info), so
// nothing happens when they change.
namespace platform::hooks {

void CreateNativeControl(ControlRec*) {}
void ControlTextChanged(ControlRec*) {}
void Drew(WindowRec*) {}
void DrawingCleared(WindowRec*) {}

int TextWidthPx(const Font& font, const std::string& text) {
  return headless::internal::WidthPx(font, text);
}
int TextHeightPx(const Font& font, const std::string& text) {
  return headless::internal::HeightPx(font, text);
}

}  // namespace platform::hooks
