// Controls on a window. Labels, images and click zones are records that the
// window paints and hit-tests itself (input.cpp), as windowless controls of
// a forms toolkit are; push buttons are the system's BUTTON windows.
#include "platform/win32/win32.h"

namespace platform::hooks {

using win32::Hwnd;
using win32::S;

void CreateNativeControl(ControlRec* c) {
  c->native = new NativeControl;
  win32::Invalidate(c->parent);
  if (c->kind != ControlKind::Button) return;
  c->native->id = S().nextControlId++;
  if (Hwnd(c->parent) == nullptr) return;
  win32::LoadCommonControls();
  const ::DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                        (c->isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
  ::HWND button = ::CreateWindowExW(
      0, L"BUTTON", win32::Widen(c->text).c_str(), style, c->left, c->top,
      c->width, c->height, Hwnd(c->parent),
      reinterpret_cast<::HMENU>(static_cast<::INT_PTR>(c->native->id)),
      S().instance, nullptr);
  c->native->button = button;
  if (button != nullptr) {
    ::SendMessageW(button, WM_SETFONT,
                   reinterpret_cast<::WPARAM>(win32::FontHandle(c->font)),
                   TRUE);
  }
}

void ControlTextChanged(ControlRec* c) {
  if (c->native->button != nullptr) {
    ::SetWindowTextW(c->native->button, win32::Widen(c->text).c_str());
  } else {
    win32::Invalidate(c->parent);
  }
}

}  // namespace platform::hooks
