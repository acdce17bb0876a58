// The counter panel: its counters, its shape and its right press.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shapes/pictures.h"
#include "shell/shell.h"
#include "tests/shell/shell_support.h"
#include "tests/support/fixture.h"

namespace {

using pmk::frmCtrl;

class CounterPanelTest : public pmktest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    headless::OnMenu([this](const headless::MenuInfo& info) {
      menus.push_back(info);
      return std::string();
    });
  }
  static platform::HWND ShownPanel() {
    const platform::HWND panel = frmCtrl::Instance(pmktest::TestSession()).hWnd;
    platform::MoveWindowTwips(panel, 2160, 5000);
    platform::ShowWindow(panel, true);
    return panel;
  }
  std::vector<headless::MenuInfo> menus;
};

TEST_F(CounterPanelTest, CountsTheIntactMiddlesWithTwoDigits) {
  frmCtrl& panel = frmCtrl::Instance(pmktest::TestSession());
  EXPECT_EQ(platform::GetControlText(panel.LBLL), "00");
  EXPECT_EQ(platform::GetControlText(panel.LBLR), "00");
  struct Case {
    int playerMiddles, enemyMiddles;
    const char* left;
    const char* right;
  };
  const Case cases[] = {{0, 0, "00", "00"},
                        {6, 6, "06", "06"},
                        {12, 0, "12", "00"},
                        {3, 12, "03", "12"}};
  for (const Case& c : cases) {
    pmktest::TestGame().PlayerBoard.fill(pmk::Cell::Water);
    pmktest::TestGame().EnemyBoard.fill(pmk::Cell::Water);
    // Bows, sterns, hits and misses around the middles do not count.
    for (int p = 0; p < 50; ++p) {
      static const pmk::Cell others[] = {pmk::Cell::Bow, pmk::Cell::Stern,
                                         pmk::Cell::Hit, pmk::Cell::Miss};
      pmktest::TestGame().PlayerBoard[p] =
          p < c.playerMiddles ? pmk::Cell::Middle : others[p % 4];
      pmktest::TestGame().EnemyBoard[49 - p] =
          p < c.enemyMiddles ? pmk::Cell::Middle : others[p % 4];
    }
    pmk::ShowFleetCounters(pmk::MiddlesOf(pmktest::TestGame()));
    EXPECT_EQ(platform::GetControlText(panel.LBLL), c.left);
    EXPECT_EQ(platform::GetControlText(panel.LBLR), c.right);
  }
}

// Outside a stage there is no panel, and counting must not leave a hidden
// one behind.
TEST_F(CounterPanelTest, WithoutAPanelCountingCreatesNone) {
  pmktest::TestGame().PlayerBoard[0] = pmk::Cell::Middle;
  pmk::ShowFleetCounters(pmk::MiddlesOf(pmktest::TestGame()));
  EXPECT_FALSE(frmCtrl::Exists());
  EXPECT_EQ(headless::FindWindow("frmCtrl"), nullptr);
}

TEST_F(CounterPanelTest, IsCutToItsOutlineWithTheCounterLabels) {
  const headless::WindowInfo info = headless::Info(ShownPanel());
  EXPECT_EQ(info.width, 73);
  EXPECT_EQ(info.height, 33);
  EXPECT_EQ(info.region,
            pmktest::CellOutline(pmk::OutlineOf(pmk::Look::ControlPanel)));
  EXPECT_EQ(info.picture, platform::PictureName(pmk::ControlPanelPicture()));
  // Fatal, because the lines below index both controls.
  ASSERT_EQ(info.controls.size(), 2u);
  EXPECT_EQ(info.controls[0].left, 4);
  EXPECT_EQ(info.controls[0].top, 16);
  EXPECT_EQ(info.controls[1].left, 57);
}

TEST_F(CounterPanelTest, RightPressOpensTheMenuOtherPressesNothing) {
  const platform::HWND panel = ShownPanel();
  int x = 0, y = 0;
  ASSERT_TRUE(pmktest::OutlinePixel(panel, 0, 73, &x, &y,
                                    headless::Info(panel).controls));
  pmktest::TestGame().GameState = pmk::State(pmk::Phase::Bom, 2);
  headless::PressWindow(panel, x, y, platform::kLeftButton);
  headless::PressWindow(panel, x, y, platform::kMiddleButton);
  headless::ClickWindow(panel, x, y);
  platform::DoEvents();
  EXPECT_TRUE(menus.empty());
  EXPECT_EQ(pmktest::TestGame().GameState, "BOM2");

  headless::PressWindow(panel, x, y, platform::kRightButton);
  platform::DoEvents();
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].menu, pmk::frmMenu::Instance().mpop);
  EXPECT_EQ(pmktest::TestGame().GameState, "BOM2");
}

// The labels cover the counter boxes; a press on a digit is the label's,
// which handles nothing. The emblem between them is the panel's own.
TEST_F(CounterPanelTest, PressesOnTheLabelsDoNothingTheEmblemOpensTheMenu) {
  const platform::HWND panel = ShownPanel();
  const std::vector<headless::ControlInfo> labels =
      headless::Info(panel).controls;
  ASSERT_EQ(labels.size(), 2u);
  pmktest::TestGame().GameState = pmk::State(pmk::Phase::Bom, 2);
  for (const headless::ControlInfo& label : labels) {
    SCOPED_TRACE(label.text);
    int pressed = 0;
    for (int y = label.top; y < label.top + label.height; ++y) {
      for (int x = label.left; x < label.left + label.width; ++x) {
        if (!headless::HitTest(panel, headless::Info(panel).left + x,
                               headless::Info(panel).top + y)) {
          continue;
        }
        headless::PressWindow(panel, x, y, platform::kRightButton);
        headless::ClickWindow(panel, x, y);
        ++pressed;
      }
    }
    platform::DoEvents();
    EXPECT_GT(pressed, 0) << "no pixel of the label lies in the outline";
    EXPECT_TRUE(menus.empty());
  }
  EXPECT_EQ(pmktest::TestGame().GameState, "BOM2");

  // The emblem: between the two counter boxes.
  int x = 0, y = 0;
  ASSERT_TRUE(pmktest::OutlinePixel(panel, labels[0].left + labels[0].width,
                                    labels[1].left, &x, &y));
  headless::PressWindow(panel, x, y, platform::kRightButton);
  platform::DoEvents();
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].menu, pmk::frmMenu::Instance().mpop);
}

}  // namespace
