// The version window: opened modally from the menu, centred on the whole
// screen at every opening, closed by OK, Enter or the close box.
#include "version.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/game.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "tests/support/fixture.h"

namespace {

class VersionWindowTest : public pmktest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    ChooseVersionItem();
  }
  // The menu always answers "バージョン情報"; its owner is loaded up front.
  static void ChooseVersionItem() {
    headless::OnMenu(
        [](const headless::MenuInfo&) { return "バージョン情報"; });
    pmk::frmMenu::Instance();
  }
  // Opens the window through the menu; `close` runs inside the modal loop
  // after the window has been recorded.
  void OpenFromMenu(const std::function<void(platform::HWND)>& close) {
    headless::OnModal([this, close](platform::HWND window) {
      seen.push_back(headless::Info(window));
      close(window);
    });
    pmk::frmMenu::Instance().PopupMenu();
  }
  // Where a window of this outer size stands when centred on the screen.
  void ExpectCentred(const headless::WindowInfo& info) const {
    const double tx = platform::TwipsPerPixelX();
    const double ty = platform::TwipsPerPixelY();
    EXPECT_EQ(info.left, platform::TwipsToPixelsX(
                             config.primaryX * tx +
                             (config.screenWidth * tx - info.width * tx) / 2));
    EXPECT_EQ(info.top, platform::TwipsToPixelsY(
                            config.primaryY * ty +
                            (config.screenHeight * ty - info.height * ty) / 2));
  }
  std::vector<headless::WindowInfo> seen;
};

TEST_F(VersionWindowTest, OpensModallyWithItsCaptionSizeAndControls) {
  pmktest::TestGame().GameState = pmk::State(pmk::Phase::Bom, 3);
  OpenFromMenu([](platform::HWND w) { headless::ClickButton(w, "OK"); });
  ASSERT_EQ(seen.size(), 1u);
  const headless::WindowInfo& info = seen[0];
  EXPECT_EQ(info.name, "frm_Version");
  EXPECT_EQ(info.kind, platform::WindowKind::Dialog);
  EXPECT_EQ(info.caption, "ﾊﾞｰｼﾞｮﾝ情報");
  EXPECT_TRUE(info.visible);
  EXPECT_EQ(info.width, platform::TwipsToPixelsX(3945));
  EXPECT_EQ(info.height, platform::TwipsToPixelsY(1125));
  ExpectCentred(info);

  std::vector<std::string> texts;
  for (const auto& c : info.controls) texts.push_back(c.kind + ":" + c.text);
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[1], "label:ぺるもっく～");
  EXPECT_EQ(texts[2], std::string("label:Version ") + pmk::kVersion);
  EXPECT_EQ(texts[3], "button:OK");
  EXPECT_TRUE(info.controls[3].isDefault);
  // The notice fits its box on one line.
  const auto& notice = info.controls[4];
  EXPECT_EQ(notice.kind, "label");
  EXPECT_FALSE(notice.text.empty());
  const platform::Font font{"ＭＳ Ｐゴシック", 9, false};
  EXPECT_LE(platform::TextWidthTwips(font, notice.text), 2775);
  EXPECT_LE(platform::TextHeightTwips(font, notice.text), 225);
  // The engraved rule: white, then 2 pixels of dark one pixel lower.
  ASSERT_EQ(info.lines.size(), 3u);
  EXPECT_EQ(info.lines[0].rgb, 0xFFFFFFu);
  EXPECT_EQ(info.lines[1].rgb, 0xFFFFFFu);
  EXPECT_EQ(info.lines[2].rgb, 0u);
  EXPECT_EQ(info.lines[2].width, 2);
  EXPECT_EQ(info.lines[2].y1, info.lines[0].y1 + 1);
  EXPECT_LE(info.lines[0].x1, 0);
  EXPECT_GE(info.lines[0].x2, info.width);

  // Closed and gone; the game's state is untouched.
  EXPECT_EQ(headless::FindWindow("frm_Version"), nullptr);
  EXPECT_EQ(pmktest::TestGame().GameState, "BOM3");
}

// At scale 2 the window and its rule keep their proportions: twice the
// pixels, the white rule 2 pixels thick and the dark one 4, right beneath.
TEST_F(VersionWindowTest, AtScaleTwoTheRuleIsTwiceAsThick) {
  config.scale = 2;
  Restart();  // a new backend: its hooks are gone
  ChooseVersionItem();
  OpenFromMenu([](platform::HWND w) { headless::ClickButton(w, "OK"); });
  ASSERT_EQ(seen.size(), 1u);
  const headless::WindowInfo& info = seen[0];
  EXPECT_EQ(info.width, 2 * 263);  // 3945 twips
  EXPECT_EQ(info.height, 2 * 75);  // 1125 twips
  ExpectCentred(info);
  ASSERT_EQ(info.lines.size(), 3u);
  EXPECT_EQ(info.lines[0].width, 2);
  EXPECT_EQ(info.lines[1].width, 2);
  EXPECT_EQ(info.lines[2].width, 4);
  EXPECT_EQ(info.lines[0].y1, 2 * 58);  // 870 twips
  EXPECT_EQ(info.lines[2].y1, info.lines[0].y1 + 2);
}

TEST_F(VersionWindowTest, EnterAndTheCloseBoxCloseItLikeOk) {
  const std::vector<std::function<void(platform::HWND)>> closers = {
      [](platform::HWND) { headless::PressEnter(); },
      [](platform::HWND w) { headless::CloseBox(w); },
  };
  for (const auto& close : closers) {
    const headless::Counts before = headless::Alive();
    OpenFromMenu(close);
    EXPECT_EQ(headless::FindWindow("frm_Version"), nullptr);
    EXPECT_EQ(headless::Alive().windows, before.windows);
  }
  EXPECT_EQ(seen.size(), 2u);
}

// Moved away while open, it is centred again at the next opening, also on
// a screen of another size.
TEST_F(VersionWindowTest, OpenedTwiceItIsCentredBothTimes) {
  const auto moveAwayAndClose = [](platform::HWND w) {
    platform::MoveWindowTwips(w, 0, 0);
    headless::PressEnter();
  };
  OpenFromMenu(moveAwayAndClose);
  OpenFromMenu(moveAwayAndClose);
  ASSERT_EQ(seen.size(), 2u);
  ExpectCentred(seen[0]);
  ExpectCentred(seen[1]);
  EXPECT_NE(seen[1].left, 0);

  config.screenWidth = 1600;
  config.screenHeight = 1200;
  config.twipsPerPixel = 12;
  Restart();  // a new backend: its hooks are gone
  ChooseVersionItem();
  OpenFromMenu(moveAwayAndClose);
  ASSERT_EQ(seen.size(), 3u);
  ExpectCentred(seen[2]);
  EXPECT_NE(seen[2].left, seen[0].left);
}

// With the primary monitor right of another one, the window is centred on
// the primary monitor, where the game's strip stands.
TEST_F(VersionWindowTest, IsCentredOnThePrimaryMonitorWhereverItStands) {
  config.primaryX = 1280;
  config.primaryY = 200;
  Restart();
  ChooseVersionItem();
  OpenFromMenu([](platform::HWND) { headless::PressEnter(); });
  ASSERT_EQ(seen.size(), 1u);
  ExpectCentred(seen[0]);
  EXPECT_GT(seen[0].left, 1280);
  EXPECT_GT(seen[0].top, 200);
}

}  // namespace
