// Screen metrics, the tick count, the event pump, fonts and text measuring,
// and the executable's folder on the Qt backend.
#include <QFontDatabase>
#include <QFontInfo>
#include <QScreen>
#include <cmath>
#include <cstdlib>

#include "platform/common/scale.h"
#include "tests/qt/fixture.h"

namespace {

class QtSystemTest : public qtt::QtBackendTest {};

TEST_F(QtSystemTest, MetricsFollowThePrimaryScreen) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const auto rect = [](const QRect& r) {
    return platform::Rect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
  };
  EXPECT_EQ(platform::PrimaryMonitor(), rect(screen->geometry()));
  // With one monitor the work area is Qt's available geometry.
  ASSERT_EQ(screen->virtualSiblings().size(), 1);
  EXPECT_EQ(platform::PrimaryWorkArea(), rect(screen->availableGeometry()));
  // The whole-number scale of the screen's logical DPI, 15 twips a pixel
  // at scale 1.
  EXPECT_EQ(platform::Scale(),
            platform::detail::ChooseScale(screen->logicalDotsPerInchY(),
                                          std::getenv("PMK_SCALE"))
                .scale);
  EXPECT_DOUBLE_EQ(platform::TwipsPerPixelX(), 15.0 / platform::Scale());
  EXPECT_DOUBLE_EQ(platform::TwipsPerPixelY(), 15.0 / platform::Scale());
}

TEST_F(QtSystemTest, TickCountNeverGoesBack) {
  // Starts from a real reading, so the first distance is small too. A step back by one tick would
  // give 0xFFFFFFFF and fail, while going from 0xFFFFFFFF to 5 gives 6 and passes.
  platform::DWORD last = platform::GetTickCount();
  for (int i = 0; i < 100000; ++i) {
    const platform::DWORD now = platform::GetTickCount();
    // Unsigned distance: correct across the wrap as well.
    ASSERT_LT(now - last, 0x80000000u);
    last = now;
  }
}

TEST_F(QtSystemTest, EventWakesAnEndlessWait) {
  bool fired = false;
  QTimer::singleShot(10, qApp, [&] { fired = true; });
  int rounds = 0;
  while (!fired) {
    platform::WaitForEvents(platform::INFINITE);
    // A wait may return for some other event before the timer fires, hence the loop; a wait that
    // returns at once would use up the 200 rounds within the 10 ms.
    ASSERT_LT(++rounds, 200) << "WaitForEvents(INFINITE) does not block";
  }
  EXPECT_TRUE(fired);
}

TEST_F(QtSystemTest, ZeroWaitDispatchesPendingEvents) {
  bool fired = false;
  // A zero timer is due at once, so the single call below has to dispatch it without blocking;
  // there is no loop to give it a second chance.
  QTimer::singleShot(0, qApp, [&] { fired = true; });
  platform::WaitForEvents(0);
  EXPECT_TRUE(fired);
}

TEST_F(QtSystemTest, ExeFolderIsTheTestProgramsFolder) {
  EXPECT_EQ(platform::ExeFolder(), std::string(PMK_QT_TEST_DIR));
}

TEST_F(QtSystemTest, JapaneseFacesStandInForTheGamesFaces) {
  const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
  if (japanese.isEmpty()) GTEST_SKIP() << "no Japanese font installed";
  const qtb::FontChoice chosen = qtb::ChosenFonts();
  EXPECT_TRUE(japanese.contains(chosen.gothic)) << chosen.gothic.toStdString();
  EXPECT_TRUE(japanese.contains(chosen.mincho)) << chosen.mincho.toStdString();
  struct Case {
    const char* face;
    QString expected;
  };
  const Case cases[] = {{"ＭＳ Ｐゴシック", chosen.gothic},
                        {"ＭＳ Ｐ明朝", chosen.mincho}};
  for (const Case& c : cases) {
    // QFontInfo tells which family Qt really matched, whereas the QFont itself would only repeat
    // the one asked for.
    const QFontInfo info(qtb::MakeFont({c.face, 9, false}));
    EXPECT_EQ(info.family(), c.expected) << c.face;
  }
  // Which serif face is found depends on the installed fonts, so only the weight and a non-empty
  // family are checked.
  const QFontInfo serif(qtb::MakeFont({"Times New Roman", 9.75, true}));
  EXPECT_TRUE(serif.bold());
  EXPECT_FALSE(serif.family().isEmpty());
}

TEST_F(QtSystemTest, FontsAskForScaleTimesTheirPixelsAt96Dpi) {
  for (double points : {8.25, 9.0, 9.75}) {
    const QFont font = qtb::MakeFont({"ＭＳ Ｐゴシック", points, false});
    EXPECT_EQ(font.pixelSize(),
              platform::Scale() * std::lround(points * 96 / 72))
        << points;
  }
}

TEST_F(QtSystemTest, TextMeasuresGrowWithTheTextInWholePixels) {
  const platform::Font font{"ＭＳ Ｐゴシック", 8.25, false};
  const double one = platform::TextWidthTwips(font, "爆");
  const double two = platform::TextWidthTwips(font, "爆弾");
  const double long_ =
      platform::TextWidthTwips(font, "爆弾を6発セットしてください");
  EXPECT_GT(one, 0);
  EXPECT_GT(two, one);
  EXPECT_GT(long_, two);
  const double tpp = platform::TwipsPerPixelX();
  // No remainder means a whole number of pixels.
  EXPECT_DOUBLE_EQ(std::fmod(long_, tpp), 0.0);
  EXPECT_EQ(platform::TextWidthTwips(font, ""), 0.0);
  // Larger type, wider text.
  EXPECT_GT(platform::TextWidthTwips({"ＭＳ Ｐゴシック", 12, false}, "爆弾"),
            two);
  const double line = platform::TextHeightTwips(font, "爆弾");
  EXPECT_GT(line, 0);
  // Height counts lines with nothing added between them.
  EXPECT_DOUBLE_EQ(platform::TextHeightTwips(font, "爆\n弾"), 2 * line);
  // Width is that of the widest line, here the second, not the sum of both.
  EXPECT_DOUBLE_EQ(platform::TextWidthTwips(font, "爆\n爆弾"), two);
}

}  // namespace
