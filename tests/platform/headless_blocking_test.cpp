// Blocking calls of the headless backend: modal windows, popup menus,
// message boxes and the end of the program.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

using platform::HWND;

// Runs calls that block until the user acts, with the user played by the test. Everything happens
// on one thread, so each hook or queued input that is to end a call must be in place before the
// call starts. Handlers append a word to `events`, and the tests compare that list to see what ran
// and in which order. The backend's state is global, hence the reset on both sides of each test.
class HeadlessBlocking : public testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }
  void TearDown() override { headless::Reset(); }

  // A version-window-like dialog at (100, 100), 200 x 100 pixels, with an
  // OK button (the default) at its bottom right that hides it.
  HWND Dialog() {
    HWND w =
        platform::CreateWindow(platform::WindowKind::Dialog, "frm_Version");
    platform::SetWindowCaption(w, "バージョン情報");
    platform::MoveWindowTwips(w, 1500, 1500);
    platform::SetWindowWidthTwips(w, 3000);
    platform::SetWindowHeightTwips(w, 1500);
    // At 15 twips per pixel the button covers x 140 to 190 and y 70 to 90 within the window, so a
    // click at (150, 75) from the window's corner hits it.
    platform::CreateButton(w, 2100, 1050, 750, 300, "OK", {}, true, [this, w] {
      events.push_back("ok");
      platform::ShowWindow(w, false);
    });
    return w;
  }
  std::vector<std::string> events;
};

TEST_F(HeadlessBlocking, TheModalHookMayCloseTheWindowAtOnce) {
  HWND w = Dialog();
  HWND seen = nullptr;
  // The hook runs inside ShowModal, once the window is visible and before any input is waited for.
  // Closing the window here therefore ends the call without moving the clock.
  headless::OnModal([&](HWND modal) {
    seen = modal;
    EXPECT_TRUE(platform::IsWindowVisible(modal));
    headless::ClickButton(modal, "OK");
  });
  const std::uint32_t t = headless::Now();
  platform::ShowModal(w);
  EXPECT_EQ(seen, w);
  EXPECT_EQ(events, std::vector<std::string>{"ok"});
  EXPECT_FALSE(platform::IsWindowVisible(w));
  EXPECT_EQ(headless::Now(), t);
  bool logged = false;
  // Searches the whole log, so the test does not depend on what else is logged around the modal
  // call.
  for (const auto& e : headless::Log()) {
    logged |= e.what == "modal" && e.window == "frm_Version" &&
              e.detail == "バージョン情報";
  }
  EXPECT_TRUE(logged);
}

TEST_F(HeadlessBlocking, ShowModalPumpsScriptedInputUntilTheWindowCloses) {
  HWND w = Dialog();
  HWND other = platform::CreateWindow(platform::WindowKind::Popup, "frmStart");
  platform::SetWindowWidthTwips(other, 1200);
  platform::SetWindowHeightTwips(other, 315);
  platform::SetMouseDownHandler(
      other, [&](int, int, double, double) { events.push_back("other"); });
  platform::ShowWindow(other, true);
  const std::uint32_t t = headless::Now();
  // The point lies in the other window, which is 80 x 21 pixels. While the dialog is modal the
  // press is used up without reaching its handler, so it is not delivered later either.
  headless::ClickAt(10, 10, platform::kLeftButton, t + 100);  // swallowed
  headless::ClickAt(100 + 150, 100 + 75, platform::kLeftButton, t + 500);
  // Lies beyond the click that closes the dialog at t + 500. The modal loop must stop there and
  // leave this action in the queue, which is the one pending input counted below.
  headless::At(t + 900, [&] { events.push_back("after"); });
  platform::ShowModal(w);
  EXPECT_EQ(events, std::vector<std::string>{"ok"});
  EXPECT_EQ(headless::Now(), t + 500);
  EXPECT_EQ(headless::PendingInput(), 1u);
  // With the modal window gone, the other window takes presses again.
  headless::ClickAt(10, 10);
  platform::DoEvents();
  EXPECT_EQ(events.back(), "other");
}

TEST_F(HeadlessBlocking, EnterRunsTheDefaultButtonAndTheCloseBoxHides) {
  HWND w = Dialog();
  // Queued ahead because ShowModal does not return until the window closes; its loop moves the
  // clock on to this key press.
  headless::PressEnter(headless::Now() + 40);
  platform::ShowModal(w);
  EXPECT_EQ(events, std::vector<std::string>{"ok"});
  // The OK button only hid the window, so the same one can be shown again. This handler merely
  // notes the call: hiding the window is left to the close box itself.
  platform::SetCloseHandler(w, [&] { events.push_back("close"); });
  headless::OnModal([](HWND modal) { headless::CloseBox(modal); });
  platform::ShowModal(w);
  EXPECT_EQ(events.back(), "close");
  EXPECT_FALSE(platform::IsWindowVisible(w));
  // A close handler may unload the window; that ends the modal loop too.
  platform::SetCloseHandler(w, [w] { platform::DestroyWindow(w); });
  // The hook set above is still installed, so its CloseBox call now runs the handler that destroys
  // the window. The loop must notice that the handle is no longer valid, not just that the window
  // is hidden.
  platform::ShowModal(w);
  EXPECT_FALSE(platform::IsWindow(w));
}

TEST_F(HeadlessBlocking, ShowModalThrowsWhenNothingCouldCloseTheWindow) {
  HWND w = Dialog();
  // With no hook and an empty queue the wait could never end, so the backend reports the mistake
  // instead of hanging the test.
  EXPECT_THROW(platform::ShowModal(w), std::logic_error);
  // No modal window is left behind: presses reach windows again.
  HWND cell = platform::CreateWindow(platform::WindowKind::Popup, "cell");
  platform::SetWindowWidthTwips(cell, 180);
  platform::SetWindowHeightTwips(cell, 180);
  platform::SetMouseDownHandler(
      cell, [&](int, int, double, double) { events.push_back("cell"); });
  platform::ShowWindow(cell, true);
  headless::PressAt(1, 1, platform::kLeftButton);
  platform::DoEvents();
  EXPECT_EQ(events, std::vector<std::string>{"cell"});
  // The dialog has no button with this caption; a misspelt one fails loudly rather than doing
  // nothing.
  EXPECT_THROW(headless::ClickButton(w, "Cancel"), std::logic_error);
}

TEST_F(HeadlessBlocking, TheMenuHookChoosesAnItemOfASubmenu) {
  platform::HMENU menu = platform::CreatePopupMenu();
  platform::HMENU scores = platform::CreatePopupMenu();
  platform::AppendMenuItem(menu, "スタート",
                           [&] { events.push_back("start"); });
  platform::AppendMenuSeparator(menu);
  platform::AppendSubmenu(menu, "ハイスコア", scores);
  const int second = platform::AppendMenuItem(scores, "2004/07/09 21:03:45,3",
                                              [&] { events.push_back("2"); });
  platform::AppendMenuItem(scores, "", nullptr);
  // The caption changes after the item was added, so the hook's answer below is matched against
  // the current text, not the first one.
  platform::SetMenuItemCaption(scores, second, "2004/07/09 21:03:45,7");
  EXPECT_EQ(platform::GetMenuItemCaption(scores, second),
            "2004/07/09 21:03:45,7");
  headless::SetCursorPos(30, 700);
  headless::MenuInfo opened{};
  headless::OnMenu([&](const headless::MenuInfo& info) {
    opened = info;
    // The hook only chooses; the item's handler runs after it has returned.
    EXPECT_TRUE(events.empty());
    return std::string("2004/07/09 21:03:45,7");
  });
  platform::TrackPopupMenu(menu);
  EXPECT_EQ(events, std::vector<std::string>{"2"});  // before returning
  EXPECT_EQ(opened.menu, menu);
  // Only the top level is listed, with "-" for the separator, yet the hook could name an item of
  // the submenu: captions are searched for in submenus as well.
  EXPECT_EQ(opened.captions,
            (std::vector<std::string>{"スタート", "-", "ハイスコア"}));
  EXPECT_EQ(opened.x, 30);
  EXPECT_EQ(opened.y, 700);
  EXPECT_EQ(headless::Log().back().what, "menu");
  // Dismissing runs nothing; an unknown caption is a mistake in the test.
  headless::OnMenu([](const headless::MenuInfo&) { return std::string(); });
  platform::TrackPopupMenu(menu);
  headless::OnMenu([](const headless::MenuInfo&) { return std::string("?"); });
  EXPECT_THROW(platform::TrackPopupMenu(menu), std::logic_error);
  // Without a hook the menu counts as dismissed, so the call returns and the list of events does
  // not grow.
  headless::OnMenu(nullptr);
  platform::TrackPopupMenu(menu);
  EXPECT_EQ(events.size(), 1u);
  // Destroying the menu takes its submenu with it.
  EXPECT_EQ(headless::Alive().menus, 2);
  platform::DestroyMenu(menu);
  EXPECT_EQ(headless::Alive().menus, 0);
}

TEST_F(HeadlessBlocking, MessageBoxLogsAndCallsItsHook) {
  std::vector<std::string> got;
  headless::OnMessageBox(
      [&](const std::string& text, const std::string& title) {
        got = {text, title};
      });
  // A tick unlike the starting one shows that the log entry takes its time from the virtual clock.
  headless::SetTick(4242);
  platform::MessageBox("リージョンデータの読み込みに失敗しました。", "PMK");
  EXPECT_EQ(got, (std::vector<std::string>{
                     "リージョンデータの読み込みに失敗しました。", "PMK"}));
  const auto& e = headless::Log().back();
  EXPECT_EQ(e.what, "messagebox");
  EXPECT_EQ(e.detail, "リージョンデータの読み込みに失敗しました。");
  EXPECT_EQ(e.tick, 4242u);
}

TEST_F(HeadlessBlocking, ExitProcessThrowsProgramExitThroughDoEvents) {
  // On this backend ExitProcess throws instead of ending the process, so the stack unwinds through
  // DoEvents and the test can go on.
  headless::At(headless::Now(), [] { platform::ExitProcess(3); });
  try {
    platform::DoEvents();
    FAIL() << "no ProgramExit";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 3);
  }
  // The action left the queue before it ran; otherwise the exception would leave it there to run
  // again at the next DoEvents.
  EXPECT_EQ(headless::PendingInput(), 0u);
  EXPECT_TRUE(platform::Init(0, nullptr));
  platform::CreateWindow(platform::WindowKind::Popup, "frmMenu");
  // The window is left open on purpose: Shutdown has to destroy what the program did not.
  platform::Shutdown();
  EXPECT_EQ(headless::Alive().windows, 0);
}

}  // namespace
