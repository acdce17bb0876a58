// The popup menu of the start button and the version window it opens.
//
// Menu texts cannot be read off the screen, so the item is reached with the
// keyboard and every step is checked on screen: Down lights the first item
// ("ハイスコア"), a second Down skips the separator and lights the next item
// ("バージョン情報"), which Return chooses. The lit band of each step is
// found by comparing the menu with how it looked before any key.
#include <algorithm>
#include <functional>
#include <set>

#include "tests/e2e/game_view.h"

namespace e2e::game {
namespace {

constexpr const char* kVersionTitle = "ﾊﾞｰｼﾞｮﾝ情報";

// Rows of a window, top and bottom (exclusive), in window coordinates.
struct Rows {
  int top = -1, bottom = -1;
  bool empty() const { return top < 0; }
};

class MenuTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    StartGame();
    button_ = WaitForStartButton();
    ASSERT_TRUE(button_);
    ASSERT_EQ(
        WaitForPicture(*button_, CellShapeMask(11, kStartWidth, kStartHeight),
                       pmk::StartButtonGrid()),
        "");
  }

  // A right press on the warship; returns the new override-redirect window
  // once it is painted and still.
  std::optional<TopWindow> OpenMenu() {
    std::set<XId> before;
    for (const TopWindow& w : server().MappedWindows()) before.insert(w.id);
    server().Click(button_->x + 25, button_->y + 11, kRightButton);
    std::optional<TopWindow> menu;
    WaitFor([&] {
      menu = server().FindWindow([&](const TopWindow& w) {
        return w.overrideRedirect && before.count(w.id) == 0;
      });
      return menu.has_value();
    });
    if (!menu) {
      ADD_FAILURE() << "no menu after a right press on the warship\n"
                    << Listing();
      return menu;
    }
    // Painted: not one colour all over, and the same on two grabs.
    Image last;
    const bool still = WaitFor([&] {
      Image now = server().Grab(*menu);
      const bool settled =
          now.rgb == last.rgb && !now.rgb.empty() &&
          std::adjacent_find(now.rgb.begin(), now.rgb.end(),
                             std::not_equal_to<>()) != now.rgb.end();
      last = std::move(now);
      return settled;
    });
    if (!still) ADD_FAILURE() << "the menu never settled";
    plain_ = last;
    return menu;
  }

  // The rows of the menu that differ from how it looked when it opened.
  Rows Lit(const TopWindow& menu) {
    const Image now = server().Grab(menu);
    Rows rows;
    for (int y = 0; y < now.height && now.rgb.size() == plain_.rgb.size();
         ++y) {
      for (int x = 0; x < now.width; ++x) {
        const std::size_t i = static_cast<std::size_t>(y * now.width + x);
        if (now.rgb[i] != plain_.rgb[i]) {
          if (rows.empty()) rows.top = y;
          rows.bottom = y + 1;
          break;
        }
      }
    }
    return rows;
  }

  // Presses Down and waits until the lit band lies wholly below `above`.
  Rows Down(const TopWindow& menu, Rows above) {
    server().TapKey("Down");
    Rows lit;
    WaitFor([&] {
      lit = Lit(menu);
      return !lit.empty() && lit.top >= above.bottom;
    });
    return lit;
  }

  std::optional<TopWindow> VersionWindow() {
    return server().FindWindow(
        [](const TopWindow& w) { return w.utf8Name == kVersionTitle; });
  }

  // Opens the version window through the menu and checks it is centred.
  void OpenVersionWindow() {
    const auto menu = OpenMenu();
    ASSERT_TRUE(menu);
    const Rows first = Down(*menu, Rows{0, 0});
    ASSERT_FALSE(first.empty()) << "Down lit no item of the menu";
    const Rows second = Down(*menu, first);
    ASSERT_FALSE(second.empty()) << "a second Down lit no item below the first";
    // A separator lies between the two items: the second band does not
    // start right where the first one ends.
    EXPECT_GT(second.top, first.bottom)
        << "first item rows " << first.top << "-" << first.bottom << ", second "
        << second.top << "-" << second.bottom;
    server().TapKey("Return");

    std::optional<TopWindow> version;
    ASSERT_TRUE(WaitFor([&] {
      return (version = VersionWindow()).has_value();
    })) << "no window titled "
        << kVersionTitle << "\n"
        << Listing();
    EXPECT_TRUE(WaitFor([&] {
      return !server().FindWindow(
          [&](const TopWindow& w) { return w.id == menu->id; });
    })) << "the menu stays open";
    // Centred on the whole screen by its outer size; with no window manager
    // there is no frame, so the outer size is the window's.
    EXPECT_NEAR(version->x, (kScreenWidth - version->width) / 2, 1);
    EXPECT_NEAR(version->y, (kScreenHeight - version->height) / 2, 1);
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

  std::optional<TopWindow> button_;
  std::optional<TopWindow> version_;
  Image plain_;
};

TEST_F(MenuTest, VersionItemOpensACentredWindowThatReturnCloses) {
  ASSERT_NO_FATAL_FAILURE(OpenVersionWindow());
  ASSERT_NO_FATAL_FAILURE(CloseWithReturn());
  EXPECT_TRUE(game().Running());
  // The game goes on where it was: the start button is still up.
  EXPECT_TRUE(WindowAt(server().MappedWindows(), StartButtonPlace(),
                       kStartWidth, kStartHeight))
      << Listing();

  // And the second time, centred again.
  ASSERT_NO_FATAL_FAILURE(OpenVersionWindow());
  ASSERT_NO_FATAL_FAILURE(CloseWithReturn());
  EXPECT_TRUE(game().Running());
}

}  // namespace
}  // namespace e2e::game
