// Popup menus and the message box on Windows. A menu is kept as a record
// and built into a system menu each time it opens, so captions changed in
// between always show.
#include <vector>

#include "platform/win32/win32.h"

namespace win32 {
namespace {

// An item's caption for the system: "&" would mark a mnemonic, "&&" shows
// one "&".
std::wstring MenuText(const std::string& caption) {
  std::wstring text;
  for (wchar_t c : Widen(caption)) {
    text += c;
    if (c == L'&') text += L'&';
  }
  return text;
}

struct Choice {
  platform::MenuRec* menu;
  std::size_t item;
};

// The system menu for a record; command ids are 1 + the index in
// `choices`. Submenus nested deeper than a few levels (only a cycle can do
// that) are left out.
::HMENU Build(platform::MenuRec* menu, std::vector<Choice>& choices,
              int depth) {
  ::HMENU system = ::CreatePopupMenu();
  if (system == nullptr) return nullptr;
  for (std::size_t i = 0; i < menu->items.size(); ++i) {
    const auto& item = menu->items[i];
    if (item.separator) {
      ::AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
    } else if (item.submenu != nullptr) {
      ::HMENU sub = depth < 8 && LiveMenu(item.submenu)
                        ? Build(item.submenu, choices, depth + 1)
                        : nullptr;
      if (sub != nullptr) {
        ::AppendMenuW(system, MF_POPUP | MF_STRING,
                      reinterpret_cast<::UINT_PTR>(sub),
                      MenuText(item.caption).c_str());
      }
    } else {
      choices.push_back({menu, i});
      ::AppendMenuW(system, MF_STRING, choices.size(),
                    MenuText(item.caption).c_str());
    }
  }
  return system;
}

// The menu's height as the system draws it: each item one menu line, a
// separator half of one, and the border.
int MenuHeight(::HMENU menu) {
  const int count = ::GetMenuItemCount(menu);
  const int line = ::GetSystemMetrics(SM_CYMENUSIZE);
  int height = 2 * ::GetSystemMetrics(SM_CYFIXEDFRAME);
  for (int i = 0; i < count; ++i) {
    ::MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    ::GetMenuItemInfoW(menu, static_cast<::UINT>(i), TRUE, &info);
    height += (info.fType & MFT_SEPARATOR) ? line / 2 : line;
  }
  return height;
}

}  // namespace

}  // namespace win32

namespace platform::hooks {

using win32::S;

// Menus are records only until they open.
bool CreateNativeMenu(MenuRec*) { return true; }
void MenuItemAdded(MenuRec*, int) {}
void MenuCaptionChanged(MenuRec*, int) {}
void FreeNativeMenu(MenuRec*) {}

MenuChoice TrackMenu(MenuRec* m) {
  std::vector<win32::Choice> choices;
  ::HMENU system = win32::Build(m, choices, 0);
  if (system == nullptr) return {};
  ::POINT at{};
  ::GetCursorPos(&at);
  // The menu takes the keys, and closes on a click elsewhere, only when its
  // owner is the foreground window; the posted message lets it close at
  // once. The window that had the focus before gets it back after.
  const win32::FocusLoan loan;
  const ::HWND owner = win32::MenuOwner();
  ::SetForegroundWindow(owner);
  // Below the pointer where it fits, else above it, as the Qt build opens
  // it: near the bottom edge (the strip) it opens upwards instead of being
  // pushed over the window under the pointer.
  ::RECT work{};
  if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
    work.bottom = ::GetSystemMetrics(SM_CYSCREEN);
  }
  const ::UINT vertical = at.y + win32::MenuHeight(system) > work.bottom
                              ? TPM_BOTTOMALIGN
                              : TPM_TOPALIGN;
  const ::UINT id = static_cast<::UINT>(::TrackPopupMenu(
      system, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | vertical, at.x,
      at.y, 0, owner, nullptr));
  ::PostMessageW(owner, WM_NULL, 0, 0);
  ::DestroyMenu(system);
  if (id == 0 || id > choices.size()) return {};  // dismissed
  const win32::Choice choice = choices[id - 1];
  return {choice.menu, static_cast<int>(choice.item)};
}

}  // namespace platform::hooks

namespace platform {

using win32::S;

void MessageBox(const std::string& text, const std::string& title) {
  // Modal like the version window: no other game window takes input while
  // it is open. OK only, no icon.
  S().modalStack.push_back(nullptr);
  win32::ApplyEnabledAll();
  win32::LoadCommonControls();  // its OK button
  {
    const win32::FocusLoan loan;  // the box takes the keys while open
    win32::HandlerScope scope;
    ::MessageBoxW(nullptr, win32::Widen(text).c_str(),
                  win32::Widen(title).c_str(),
                  MB_OK | MB_SETFOREGROUND | MB_TOPMOST);
  }
  auto& modal = S().modalStack;
  if (!modal.empty() && modal.back() == nullptr) modal.pop_back();
  win32::ApplyEnabledAll();
}

}  // namespace platform
