// Controls on a window. Labels, images and click zones are records that the
// window paints and hit-tests itself (input.cpp), as windowless controls of
// a forms toolkit are; push buttons are the system's BUTTON windows.
#include <algorithm>

#include "platform/win32/win32.h"

namespace win32 {
namespace {

ControlRec* AddControl(WindowRec* parent, ControlRec::Kind kind, double left,
                       double top, double width, double height) {
  auto* c = new ControlRec;
  c->kind = kind;
  c->parent = parent;
  c->left = platform::TwipsToPixelsX(left);
  c->top = platform::TwipsToPixelsY(top);
  c->width = std::max(0, platform::TwipsToPixelsX(width));
  c->height = std::max(0, platform::TwipsToPixelsY(height));
  parent->controls.push_back(c);
  S().liveControls.insert(c);
  Invalidate(parent);
  return c;
}

}  // namespace
}  // namespace win32

namespace platform {

using win32::LiveWindow;
using win32::S;

HCTL CreateLabel(HWND parent, double left, double top, double width,
                 double height, const std::string& text, const Font& font,
                 std::uint32_t textRgb) {
  WindowRec* w = LiveWindow(parent);
  if (!w) return nullptr;
  ControlRec* c =
      win32::AddControl(w, ControlRec::Kind::Label, left, top, width, height);
  c->text = text;
  c->font = font;
  c->rgb = textRgb & 0xFFFFFFu;
  return c;
}

void SetControlText(HCTL control, const std::string& text) {
  ControlRec* c = win32::LiveControl(control);
  if (!c || c->text == text) return;
  c->text = text;
  if (c->button != nullptr) {
    ::SetWindowTextW(c->button, win32::Widen(text).c_str());
  } else {
    win32::Invalidate(c->parent);
  }
}

const std::string& GetControlText(HCTL control) {
  static const std::string kNone;
  ControlRec* c = win32::LiveControl(control);
  return c ? c->text : kNone;
}

HCTL CreateImage(HWND parent, double left, double top, double width,
                 double height, HPICTURE picture) {
  WindowRec* w = LiveWindow(parent);
  if (!w) return nullptr;
  ControlRec* c =
      win32::AddControl(w, ControlRec::Kind::Image, left, top, width, height);
  c->picture = win32::LivePicture(picture);
  return c;
}

HCTL CreateButton(HWND parent, double left, double top, double width,
                  double height, const std::string& text, const Font& font,
                  bool isDefault, ClickHandler onClick) {
  WindowRec* w = LiveWindow(parent);
  if (!w) return nullptr;
  ControlRec* c =
      win32::AddControl(w, ControlRec::Kind::Button, left, top, width, height);
  c->text = text;
  c->font = font;
  c->isDefault = isDefault;
  c->onClick = std::move(onClick);
  c->id = S().nextControlId++;
  if (w->hwnd != nullptr) {
    const ::DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                          (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    c->button = ::CreateWindowExW(
        0, L"BUTTON", win32::Widen(text).c_str(), style, c->left, c->top,
        c->width, c->height, w->hwnd,
        reinterpret_cast<::HMENU>(static_cast<::INT_PTR>(c->id)), S().instance,
        nullptr);
    if (c->button != nullptr) {
      ::SendMessageW(c->button, WM_SETFONT,
                     reinterpret_cast<::WPARAM>(win32::FontHandle(font)), TRUE);
    }
  }
  return c;
}

HCTL CreateClickZone(HWND parent, double left, double top, double width,
                     double height, HCURSOR cursor, MouseDownHandler onDown,
                     ClickHandler onClick) {
  WindowRec* w = LiveWindow(parent);
  if (!w) return nullptr;
  ControlRec* c =
      win32::AddControl(w, ControlRec::Kind::Zone, left, top, width, height);
  c->cursor = win32::LiveCursor(cursor);
  c->onDown = std::move(onDown);
  c->onClick = std::move(onClick);
  return c;
}

}  // namespace platform
