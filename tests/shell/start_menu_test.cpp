// The start button's zones and the popup menu on the headless backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "balloon/balloon.h"
#include "core/game.h"
#include "core/screen.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shapes/pictures.h"
#include "shapes/shapes.h"
#include "shell/shell.h"
#include "tests/shell/shell_support.h"
#include "tests/support/fixture.h"

namespace {

using pmk::frmMenu;
using pmk::frmStart;

class StartButtonTest : public pmktest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    button = frmStart::Instance(pmktest::TestSession()).hWnd;
    platform::MoveWindowTwips(
        button, 0, pmk::ScreenBottom() - platform::WindowHeightTwips(button));
    platform::ShowWindow(button, true);
    headless::OnMenu([this](const headless::MenuInfo& info) {
      menus.push_back(info);
      return choice;
    });
  }
  // A pixel of the button's outline with x in [from, to), or fails.
  void PixelIn(int from, int to, int* x, int* y) const {
    ASSERT_TRUE(pmktest::OutlinePixel(button, from, to, x, y))
        << "no outline pixel in columns " << from << "-" << to - 1;
  }
  platform::HWND button = nullptr;
  std::vector<headless::MenuInfo> menus;
  std::string choice;  // what the menu hook chooses; "" dismisses
};

TEST_F(StartButtonTest, IsCutToItsOutlineAndNotTopmost) {
  const headless::WindowInfo info = headless::Info(button);
  EXPECT_EQ(info.width, 80);
  EXPECT_EQ(info.height, 21);
  EXPECT_EQ(info.region,
            pmktest::CellOutline(pmk::OutlineOf(pmk::Look::StartButton)));
  EXPECT_EQ(info.picture, platform::PictureName(pmk::StartButtonPicture()));
  EXPECT_EQ(info.backColor, 0xFFFFFFu);
  EXPECT_FALSE(info.topmost);
  // Two zones: the warship to x 55 and the close mark to x 78.
  ASSERT_EQ(info.controls.size(), 2u);
  // The zones meet at column 55 without a gap. The second ends at 78 of 80 columns, which leaves
  // columns 78 and 79 to neither.
  EXPECT_EQ(info.controls[0].left + info.controls[0].width, 55);
  EXPECT_EQ(info.controls[1].left, 55);
  EXPECT_EQ(info.controls[1].left + info.controls[1].width, 78);
}

// A game starts on the press itself, with any button but the right one.
TEST_F(StartButtonTest, LeftOrMiddlePressOnTheWarshipStartsAGame) {
  int x = 0, y = 0;
  PixelIn(0, 55, &x, &y);
  for (int b : {platform::kLeftButton, platform::kMiddleButton}) {
    SCOPED_TRACE(b);
    pmktest::TestGame().GameState = pmk::State(pmk::Phase::StartDlg);
    headless::PressWindow(button, x, y, b);
    platform::DoEvents();
    EXPECT_EQ(pmktest::TestGame().GameState, "game");
  }
  EXPECT_TRUE(menus.empty());
}

TEST_F(StartButtonTest, RightPressOnTheWarshipOpensTheMenuOnly) {
  int x = 0, y = 0;
  PixelIn(0, 55, &x, &y);
  headless::PressWindow(button, x, y, platform::kRightButton);
  platform::DoEvents();
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].menu, frmMenu::Instance().mpop);
  EXPECT_EQ(menus[0].captions,
            (std::vector<std::string>{"ハイスコア", "-", "バージョン情報", "-",
                                      "終了"}));
  EXPECT_EQ(pmktest::TestGame().GameState, "start-dlg");
}

TEST_F(StartButtonTest, ClickOnTheCloseMarkEndsAndAPressAloneDoesNot) {
  int x = 0, y = 0;
  PixelIn(55, 78, &x, &y);
  headless::PressWindow(button, x, y, platform::kRightButton);
  headless::PressWindow(button, x, y, platform::kLeftButton);
  platform::DoEvents();
  EXPECT_EQ(pmktest::TestGame().GameState, "start-dlg");
  EXPECT_TRUE(menus.empty());
  headless::ClickWindow(button, x, y);
  platform::DoEvents();
  EXPECT_EQ(pmktest::TestGame().GameState, "end");
}

// The outline already cuts those columns away; it is lifted here so that
// the presses reach the window itself, which must ignore them.
TEST_F(StartButtonTest, TheRightmostThirtyTwipsDoNothing) {
  ASSERT_EQ(platform::SetWindowRgn(button, nullptr, 1), 1);
  ASSERT_TRUE(headless::HitTest(button, headless::Info(button).left + 79,
                                headless::Info(button).top));
  for (int x = 78; x < 80; ++x) {
    for (int y = 0; y < 21; ++y) {
      for (int b : {platform::kLeftButton, platform::kRightButton,
                    platform::kMiddleButton}) {
        headless::PressWindow(button, x, y, b);
      }
      headless::ClickWindow(button, x, y);
    }
  }
  platform::DoEvents();
  EXPECT_EQ(pmktest::TestGame().GameState, "start-dlg");
  EXPECT_TRUE(menus.empty());
}

// The menu answers that 終了 was chosen; the warship's right press that
// opened it tells the session, whose rules write "game-over".
TEST_F(StartButtonTest, EndFromTheMenuWithOrWithoutABalloonUp) {
  choice = "終了";
  int x = 0, y = 0;
  PixelIn(0, 55, &x, &y);
  for (bool balloonUp : {false, true}) {
    SCOPED_TRACE(balloonUp);
    pmktest::TestGame().GameState = pmk::State(pmk::Phase::StartDlg);
    if (balloonUp) pmk::ShowBalloon("船を3隻セットしてください", 810, 5000, 0);
    EXPECT_TRUE(frmMenu::Instance().PopupMenu());
    EXPECT_EQ(pmktest::TestGame().GameState, "start-dlg");
    EXPECT_FALSE(pmk::BalloonUp());
    if (balloonUp) pmk::ShowBalloon("船を3隻セットしてください", 810, 5000, 0);
    headless::PressWindow(button, x, y, platform::kRightButton);
    platform::DoEvents();
    EXPECT_EQ(pmktest::TestGame().GameState, "game-over");
    EXPECT_FALSE(pmk::BalloonUp());
    for (const char* piece : {"frmL", "frmC", "frmR"}) {
      EXPECT_FALSE(platform::IsWindowVisible(headless::FindWindow(piece)))
          << piece;
    }
  }
}

TEST_F(StartButtonTest, HighScoreItemsKeepTheirCaptionsAndDoNothing) {
  frmMenu& menu = frmMenu::Instance();
  EXPECT_EQ(headless::MenuCaptions(menu.mh), std::vector<std::string>(5, ""));
  const std::vector<std::string> captions = {
      "１位：2004年07月09日 21:03:45  スコア:120", "２位：(なし)",
      "３位：(なし)", "４位：(なし)", "５位：(なし)"};
  for (int i = 0; i < 5; ++i) menu.SetHiscoreCaption(i, captions[i]);
  menu.SetHiscoreCaption(5, "outside");
  menu.SetHiscoreCaption(-1, "outside");
  EXPECT_EQ(headless::MenuCaptions(menu.mh), captions);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(menu.HiscoreCaption(i), captions[i]);
  EXPECT_EQ(menu.HiscoreCaption(5), "");

  choice = captions[0];
  pmktest::TestGame().GameState = pmk::State(pmk::Phase::Set, 2);
  EXPECT_FALSE(menu.PopupMenu());
  EXPECT_EQ(pmktest::TestGame().GameState, "SET2");
  EXPECT_EQ(headless::FindWindow("frm_Version"), nullptr);
}

TEST_F(StartButtonTest, UnloadingTheMenuOwnerLeavesNoMenuBehind) {
  frmMenu::Instance();
  // Counted once the owner is loaded, so its menus are included. Only the difference of two is
  // checked later, which leaves room for other live menus.
  const int menusUp = headless::Alive().menus;
  EXPECT_GE(menusUp, 2);
  frmMenu::Unload();
  EXPECT_EQ(headless::Alive().menus, menusUp - 2);
  EXPECT_FALSE(frmMenu::Exists());
}

}  // namespace
