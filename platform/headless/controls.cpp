// Controls, drawing and text measuring of the headless backend.
#include <algorithm>
#include <cmath>

#include "platform/headless/internal.h"

namespace headless::internal {
namespace {

using platform::ControlRec;

ControlRec* AddControl(platform::HWND parent, const char* kind, double left,
                       double top, double width, double height) {
  WindowRec* w = LiveWindow(parent);
  if (!w) return nullptr;
  auto* c = new ControlRec;
  c->parent = w;
  c->kind = kind;
  c->left = platform::TwipsToPixelsX(left);
  c->top = platform::TwipsToPixelsY(top);
  c->width = std::max(0, platform::TwipsToPixelsX(width));
  c->height = std::max(0, platform::TwipsToPixelsY(height));
  w->controls.push_back(c);
  S().liveControls.insert(c);
  return c;
}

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
// points / 8.25, and by platform::Scale(), and a line's total is rounded once,
// to the nearest pixel, halves to even. Text with line breaks ("\n") measures
// as its widest line and one line height per line. Bold changes nothing.
constexpr double kBasePoints = 8.25;
constexpr int kNarrowPx = 6, kWidePx = 11, kLinePx = 11;

double Scale(const platform::Font& font) {
  return std::isfinite(font.points) && font.points > 0
             ? font.points / kBasePoints * platform::Scale()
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

namespace platform {

using headless::internal::AddControl;
using headless::internal::LiveControl;
using headless::internal::LiveWindow;

HCTL CreateLabel(HWND parent, double left, double top, double width,
                 double height, const std::string& text, const Font&,
                 std::uint32_t) {
  ControlRec* c = AddControl(parent, "label", left, top, width, height);
  if (c) c->text = text;
  return c;
}

void SetControlText(HCTL control, const std::string& text) {
  if (ControlRec* c = LiveControl(control)) c->text = text;
}

const std::string& GetControlText(HCTL control) {
  static const std::string kNone;
  ControlRec* c = LiveControl(control);
  return c ? c->text : kNone;
}

HCTL CreateImage(HWND parent, double left, double top, double width,
                 double height, HPICTURE picture) {
  ControlRec* c = AddControl(parent, "image", left, top, width, height);
  if (c) {
    c->picture = headless::internal::LivePicture(picture);
    if (c->picture) c->text = c->picture->name;
  }
  return c;
}

HCTL CreateButton(HWND parent, double left, double top, double width,
                  double height, const std::string& text, const Font&,
                  bool isDefault, ClickHandler onClick) {
  ControlRec* c = AddControl(parent, "button", left, top, width, height);
  if (c) {
    c->text = text;
    c->isDefault = isDefault;
    c->onClick = std::move(onClick);
  }
  return c;
}

HCTL CreateClickZone(HWND parent, double left, double top, double width,
                     double height, HCURSOR cursor, MouseDownHandler onDown,
                     ClickHandler onClick) {
  ControlRec* c = AddControl(parent, "zone", left, top, width, height);
  if (c) {
    c->cursor = headless::internal::LiveCursor(cursor);
    c->onDown = std::move(onDown);
    c->onClick = std::move(onClick);
  }
  return c;
}

void ClearDrawing(HWND window) {
  if (WindowRec* w = LiveWindow(window)) {
    w->texts.clear();
    w->lines.clear();
  }
}

void DrawTextTwips(HWND window, double x, double y, const std::string& text,
                   const Font&, std::uint32_t) {
  if (WindowRec* w = LiveWindow(window)) {
    w->texts.push_back({TwipsToPixelsX(x), TwipsToPixelsY(y), text});
  }
}

void DrawLineTwips(HWND window, double x1, double y1, double x2, double y2,
                   std::uint32_t rgb, int widthPx) {
  if (WindowRec* w = LiveWindow(window)) {
    w->lines.push_back({TwipsToPixelsX(x1), TwipsToPixelsY(y1),
                        TwipsToPixelsX(x2), TwipsToPixelsY(y2), rgb & 0xFFFFFFu,
                        widthPx});
  }
}

double TextWidthTwips(const Font& font, const std::string& text) {
  return headless::internal::WidthPx(font, text) * TwipsPerPixelX();
}

double TextHeightTwips(const Font& font, const std::string& text) {
  return headless::internal::HeightPx(font, text) * TwipsPerPixelY();
}

}  // namespace platform
