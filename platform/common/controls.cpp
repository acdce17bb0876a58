// Controls, drawings and text measures as records; the toolkit shows them
// through the hooks.
#include <algorithm>

#include "platform/common/hooks.h"
#include "platform/common/records.h"

namespace platform {
namespace {

using detail::LiveControl;
using detail::LiveWindow;

// Shared first half of the Create functions below: it checks the parent, converts twips to pixels
// and enters the record in both the parent's list and the registry's live set. When the parent is
// not a live window it returns null before anything is allocated. The caller fills in the
// remaining fields and then hands the record to Made.
ControlRec* AddControl(HWND parent, ControlKind kind, double left, double top,
                       double width, double height) {
  WindowRec* w = LiveWindow(parent);
  if (!w) return nullptr;
  auto* c = new ControlRec;
  c->kind = kind;
  c->parent = w;
  c->left = TwipsToPixelsX(left);
  c->top = TwipsToPixelsY(top);
  // A negative size becomes 0, and InControl then matches no point of the control. The position is
  // not clamped, so a control may start left of or above its window.
  c->width = std::max(0, TwipsToPixelsX(width));
  c->height = std::max(0, TwipsToPixelsY(height));
  w->controls.push_back(c);
  // LiveControl looks handles up in this set; without the entry SetControlText would ignore the
  // control.
  detail::Handles().liveControls.insert(c);
  return c;
}

// Called last by each Create function, because the hook receives the record itself and should find
// its text, font, picture and handlers already set.
ControlRec* Made(ControlRec* c) {
  hooks::CreateNativeControl(c);
  return c;
}

}  // namespace

HCTL CreateLabel(HWND parent, double left, double top, double width,
                 double height, const std::string& text, const Font& font,
                 std::uint32_t textRgb) {
  ControlRec* c =
      AddControl(parent, ControlKind::Label, left, top, width, height);
  if (!c) return nullptr;
  c->text = text;
  c->font = font;
  // Keeps the low 24 bits: 0xFF123456 is stored as 0x123456.
  c->rgb = textRgb & 0xFFFFFFu;
  return Made(c);
}

void SetControlText(HCTL control, const std::string& text) {
  ControlRec* c = LiveControl(control);
  // Setting the text a control already has stops here, so the hook runs only for a real change.
  if (!c || c->text == text) return;
  c->text = text;
  hooks::ControlTextChanged(c);
}

const std::string& GetControlText(HCTL control) {
  // Static, so that the reference returned for a dead handle stays valid. For a live control the
  // reference is to the record's own string, which changes with SetControlText and ends with the
  // control.
  static const std::string kNone;
  ControlRec* c = LiveControl(control);
  return c ? c->text : kNone;
}

HCTL CreateImage(HWND parent, double left, double top, double width,
                 double height, HPICTURE picture) {
  ControlRec* c =
      AddControl(parent, ControlKind::Image, left, top, width, height);
  if (!c) return nullptr;
  // A picture that is not live is stored as null; the control is still made, with empty text.
  c->picture = detail::LivePicture(picture);
  if (c->picture) c->text = c->picture->name;
  return Made(c);
}

HCTL CreateButton(HWND parent, double left, double top, double width,
                  double height, const std::string& text, const Font& font,
                  bool isDefault, ClickHandler onClick) {
  ControlRec* c =
      AddControl(parent, ControlKind::Button, left, top, width, height);
  if (!c) return nullptr;
  c->text = text;
  c->font = font;
  c->isDefault = isDefault;
  c->onClick = std::move(onClick);
  return Made(c);
}

HCTL CreateClickZone(HWND parent, double left, double top, double width,
                     double height, HCURSOR cursor, MouseDownHandler onDown,
                     ClickHandler onClick) {
  ControlRec* c =
      AddControl(parent, ControlKind::Zone, left, top, width, height);
  if (!c) return nullptr;
  c->cursor = detail::LiveCursor(cursor);
  c->onDown = std::move(onDown);
  c->onClick = std::move(onClick);
  return Made(c);
}

void ClearDrawing(HWND window) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->drawings.clear();
  hooks::DrawingCleared(w);
}

void DrawTextTwips(HWND window, double x, double y, const std::string& text,
                   const Font& font, std::uint32_t rgb) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  Drawing d;
  d.kind = Drawing::Kind::Text;
  d.x1 = TwipsToPixelsX(x);
  d.y1 = TwipsToPixelsY(y);
  d.text = text;
  d.font = font;
  d.rgb = rgb & 0xFFFFFFu;
  // Drawings pile up in call order until ClearDrawing empties the list.
  w->drawings.push_back(std::move(d));
  hooks::Drew(w);
}

void DrawLineTwips(HWND window, double x1, double y1, double x2, double y2,
                   std::uint32_t rgb, int widthPx) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  Drawing d;
  d.kind = Drawing::Kind::Line;
  d.x1 = TwipsToPixelsX(x1);
  d.y1 = TwipsToPixelsY(y1);
  d.x2 = TwipsToPixelsX(x2);
  d.y2 = TwipsToPixelsY(y2);
  d.rgb = rgb & 0xFFFFFFu;
  d.width = widthPx;
  w->drawings.push_back(std::move(d));
  hooks::Drew(w);
}

double TextWidthTwips(const Font& font, const std::string& text) {
  // The hook measures in pixels. At 15 twips per pixel, a text 40 pixels wide gives 600.
  return hooks::TextWidthPx(font, text) * TwipsPerPixelX();
}

double TextHeightTwips(const Font& font, const std::string& text) {
  return hooks::TextHeightPx(font, text) * TwipsPerPixelY();
}

}  // namespace platform
