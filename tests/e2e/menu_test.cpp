// The popup menu of the start button and what its items do.
//
// The menu's items are, in order, "ハイスコア" (a submenu), a separator,
// "バージョン情報", a separator and "終了". Texts cannot be read off the
// screen, so the items are reached with the keyboard and every step is
// checked on screen (see PopupMenu): Down lights the first item, a second
// Down skips the separator and lights "バージョン情報"; Up from nothing
// lit lights the last item, "終了".
#include "tests/e2e/game_view.h"

namespace e2e::game {
namespace {

constexpr const char* kVersionTitle = "ﾊﾞｰｼﾞｮﾝ情報";

class MenuTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    StartGame();
    button_ = WaitForPaintedStartButton();
    ASSERT_TRUE(button_);
  }

  // A right press on the warship (window pixel (25, 11), inside its
  // outline).
  std::optional<PopupMenu> OpenMenu() {
    return PopupMenu::Open(server(), button_->x + 25, button_->y + 11);
  }

  std::optional<TopWindow> VersionWindow() {
    return server().FindWindow(
        [](const TopWindow& w) { return w.utf8Name == kVersionTitle; });
  }

  // Opens the version window through the menu and checks it is centred.
  void OpenVersionWindow() {
    auto menu = OpenMenu();
    ASSERT_TRUE(menu);
    using Band = PopupMenu::Band;
    const Band first = menu->Press("Down", [](const Band&) { return true; });
    ASSERT_FALSE(first.empty()) << "Down lit no item of the menu";
    const Band second = menu->Press(
        "Down", [&](const Band& b) { return b.top >= first.bottom; });
    ASSERT_FALSE(second.empty()) << "a second Down lit no item below the "
                                    "first (rows "
                                 << first.top << "-" << first.bottom << ")";
    // A separator lies between the two items: the second band does not
    // start right where the first one ends.
    EXPECT_GT(second.top, first.bottom)
        << "first item rows " << first.top << "-" << first.bottom << ", second "
        << second.top << "-" << second.bottom;
    ASSERT_TRUE(menu->PressToClose("Return")) << "the menu stays open";

    std::optional<TopWindow> version;
    ASSERT_TRUE(WaitFor([&] {
      return (version = VersionWindow()).has_value();
    })) << "no window titled "
        << kVersionTitle << "\n"
        << Listing();
    // Centred on the whole screen by its outer size; with no window manager
    // there is no frame, so the outer size is the window's.
    EXPECT_NEAR(version->x, (kScreenWidth - version->width) / 2, 1);
    EXPECT_NEAR(version->y, (kScreenHeight - version->height) / 2, 1);
    EXPECT_FALSE(version->overrideRedirect);
    version_ = version;
  }

  // Return goes to the window with the keyboard focus: wait for it to be
  // the version window, then press it.
  void CloseWithReturn() {
    ASSERT_TRUE(version_);
    EXPECT_TRUE(WaitFor([&] {
      return server().FocusedWindow() == version_->id;
    })) << "the version window never got the keyboard focus";
    server().TapKey("Return");
    EXPECT_TRUE(WaitFor([&] { return !VersionWindow(); }))
        << "the version window stays open after Return\n"
        << Listing();
  }

  // Ends the game with the close mark, which also shows that its loop
  // still runs.
  void CloseGame() {
    server().Click(button_->x + 66, button_->y + 10);
    const auto status = game().WaitExit();
    ASSERT_TRUE(status) << "pmk still runs after a click on the close mark";
    EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
  }

  std::optional<TopWindow> button_;
  std::optional<TopWindow> version_;
};

TEST_F(MenuTest, VersionItemOpensACentredWindowThatReturnCloses) {
  ASSERT_NO_FATAL_FAILURE(OpenVersionWindow());
  ASSERT_NO_FATAL_FAILURE(CloseWithReturn());
  // The game goes on where it was: the start button is still up.
  EXPECT_TRUE(WindowAt(server().MappedWindows(), StartButtonPlace(),
                       kStartWidth, kStartHeight))
      << Listing();

  // And the second time, centred again.
  ASSERT_NO_FATAL_FAILURE(OpenVersionWindow());
  ASSERT_NO_FATAL_FAILURE(CloseWithReturn());
  ASSERT_NO_FATAL_FAILURE(CloseGame());
}

// "終了" with no game running tears down boards that do not exist and
// returns to the start button; the game goes on.
TEST_F(MenuTest, EndItemWithoutAGameKeepsTheStartButton) {
  auto menu = OpenMenu();
  ASSERT_TRUE(menu);
  const int height = menu->window().height;
  const auto last = menu->Press(
      "Up", [&](const PopupMenu::Band& b) { return b.top > height / 2; });
  ASSERT_FALSE(last.empty()) << "Up lit no item in the menu's lower half";
  ASSERT_TRUE(menu->PressToClose("Return")) << "the menu stays open";

  const auto button = WaitForPaintedStartButton();
  ASSERT_TRUE(button);
  EXPECT_TRUE(game().Running()) << game().status()->Describe();
  button_ = button;
  ASSERT_NO_FATAL_FAILURE(CloseGame());
}

}  // namespace
}  // namespace e2e::game
