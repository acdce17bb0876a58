// The hidden window that owns the popup menu: the high scores, the version
// window and "終了", which ends the current game.
#include <utility>

#include "balloon/balloon.h"
#include "core/texts.h"
#include "shell/shell.h"

namespace pmk {

namespace {

frmMenu* g_frmMenu = nullptr;

constexpr int kHiscoreItems = 5;

}  // namespace

// mpop: "ハイスコア" (mh with mhiscore(0)-(4)), a separator,
// "バージョン情報" (mver), a separator, "終了" (mend). The window itself is
// never shown.
frmMenu::frmMenu() {
  hWnd = platform::CreateWindow(platform::WindowKind::Popup, "frmMenu");
  mpop = platform::CreatePopupMenu();
  mh = platform::CreatePopupMenu();
  // Choosing a high score only closes the menu.
  for (int& item : mhiscore) item = platform::AppendMenuItem(mh, "", [] {});
  platform::AppendSubmenu(mpop, Tr(Text::MenuHighScores), mh);
  platform::AppendMenuSeparator(mpop);
  platform::AppendMenuItem(mpop, Tr(Text::MenuVersion),
                           [this] { mver_Click(); });
  platform::AppendMenuSeparator(mpop);
  platform::AppendMenuItem(mpop, Tr(Text::MenuEnd), [this] { mend_Click(); });
}

frmMenu::~frmMenu() {
  platform::DestroyMenu(mpop);
  platform::DestroyWindow(hWnd);
}

frmMenu& frmMenu::Instance() {
  if (g_frmMenu == nullptr) g_frmMenu = new frmMenu();
  return *g_frmMenu;
}

bool frmMenu::Exists() { return g_frmMenu != nullptr; }

void frmMenu::Unload() { delete std::exchange(g_frmMenu, nullptr); }

void frmMenu::SetHiscoreCaption(int index, const std::string& caption) {
  if (index < 0 || index >= kHiscoreItems) return;
  platform::SetMenuItemCaption(mh, mhiscore[index], caption);
}

std::string frmMenu::HiscoreCaption(int index) const {
  if (index < 0 || index >= kHiscoreItems) return "";
  return platform::GetMenuItemCaption(mh, mhiscore[index]);
}

bool frmMenu::PopupMenu() {
  endChosen_ = false;
  platform::TrackPopupMenu(mpop);
  return std::exchange(endChosen_, false);
}

void frmMenu::mver_Click() { frm_Version::ShowModal(); }

// Takes the balloon down whether or not it is up; the window that opened
// the menu tells the session, whose loop takes the boards down.
void frmMenu::mend_Click() {
  HideBalloon();
  endChosen_ = true;
}

}  // namespace pmk
