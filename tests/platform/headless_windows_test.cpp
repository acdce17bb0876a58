// Windows of the headless backend: geometry, stacking, outlines, hit
// testing, controls, drawing, text metrics and handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/platform/record_builder.h"

namespace {

using headless::Info;
using platform::HWND;
using pmk_test::Bands;
using pmk_test::kSprite0;
using pmk_test::Record;

// Resets the headless backend before and after each test. Reset destroys the windows, so no
// handler that captured the fixture or a test's locals is kept once they are gone, and no test
// finds another's windows, log or regions.
class HeadlessWindows : public testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }
  void TearDown() override { headless::Reset(); }

  // A 12 x 12 cell at the pixel (x, y) whose presses are noted by name.
  HWND Cell(const std::string& name, int x, int y) {
    // The factor 15 turns pixels into the twips the calls take: 180 twips are 12 pixels. The
    // helper therefore fits only the default of 15 twips per pixel.
    HWND w = platform::CreateWindow(platform::WindowKind::Popup, name);
    platform::MoveWindowTwips(w, x * 15.0, y * 15.0);
    platform::SetWindowWidthTwips(w, 180);
    platform::SetWindowHeightTwips(w, 180);
    // The name is captured by value because the parameter is gone by the time a press arrives. A
    // test that sets its own handler replaces this one, and presses then stays empty.
    platform::SetMouseDownHandler(
        w, [this, name](int, int, double, double) { presses.push_back(name); });
    // Each Cell ends up in front of the ordinary windows shown before it, so the order of the
    // calls in a test is its stacking order, the last one on top.
    platform::ShowWindow(w, true);
    return w;
  }
  // The caller owns the returned region until SetWindowRgn takes it. One that is never handed over
  // stays in Alive().regions until the next Reset. The byte record lives only for this call.
  static platform::HRGN Region(const std::vector<platform::Rect>& rects) {
    const auto bytes = Record(rects);
    return platform::ExtCreateRegion(&platform::kIdentityXform,
                                     static_cast<platform::DWORD>(bytes.size()),
                                     bytes.data());
  }
  // PressAt only queues the press; DoEvents delivers it. Read presses after this returns, not
  // between the two.
  void Press(int x, int y) {
    headless::PressAt(x, y, platform::kLeftButton);
    platform::DoEvents();
  }
  std::vector<std::string> presses;
};

// One case of a conversion: the twips handed in and the whole pixels the window must then hold.
struct Placement {
  double twipsPerPixel;
  double left, top, width, height;       // twips asked for
  int leftPx, topPx, widthPx, heightPx;  // pixels expected
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Placement. Without it a failing case prints as raw bytes.
void PrintTo(const Placement& c, std::ostream* os) {
  *os << "(" << c.left << ", " << c.top << ") " << c.width << " x " << c.height
      << " twips at " << c.twipsPerPixel << " per pixel";
}

// Has no SetUp or TearDown, so the test body does both resets itself.
class WindowPlacement : public testing::TestWithParam<Placement> {};

TEST_P(WindowPlacement, TwipsLandOnTheNearestPixelAndReadBackAsPixels) {
  const Placement& c = GetParam();
  headless::Config config;
  config.twipsPerPixel = c.twipsPerPixel;
  // Must come before CreateWindow: a reset destroys the windows, and the conversions below depend
  // on the twips per pixel it installs.
  headless::Reset(config);
  HWND w = platform::CreateWindow(platform::WindowKind::Popup, "sfrmL");
  platform::MoveWindowTwips(w, c.left, c.top);
  platform::SetWindowWidthTwips(w, c.width);
  platform::SetWindowHeightTwips(w, c.height);
  const auto info = Info(w);
  EXPECT_EQ(info.left, c.leftPx);
  EXPECT_EQ(info.top, c.topPx);
  EXPECT_EQ(info.width, c.widthPx);
  EXPECT_EQ(info.height, c.heightPx);
  // The window keeps pixels, not the twips it was given, so reading back can differ from what was
  // set: 22.5 twips at 15 per pixel are 1.5, kept as pixel 2 and read back as 30.
  EXPECT_DOUBLE_EQ(platform::WindowLeftTwips(w), c.leftPx * c.twipsPerPixel);
  EXPECT_DOUBLE_EQ(platform::WindowTopTwips(w), c.topPx * c.twipsPerPixel);
  EXPECT_DOUBLE_EQ(platform::WindowWidthTwips(w), c.widthPx * c.twipsPerPixel);
  EXPECT_DOUBLE_EQ(platform::WindowHeightTwips(w),
                   c.heightPx * c.twipsPerPixel);
  headless::Reset();
}

// Worked through: 10295 / 15 = 686.33 gives 686, and 10295 / 7.5 = 1372.67 gives 1373. Of the
// halves, 1.5 and 2.5 both give 2, -12.5 gives -12 and -0.5 gives 0. A negative place is kept, but
// the width of -30 twips becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPlacement,
    testing::Values(
        // A cell of the computer's board, top row, at 96 and 192 dpi.
        Placement{15, 3330, 10295, 180, 180, 222, 686, 12, 12},
        Placement{7.5, 3330, 10295, 180, 180, 444, 1373, 24, 24},
        // Halves go to the even pixel; off-screen places are kept.
        Placement{15, 22.5, 37.5, 1095, 495, 2, 2, 73, 33},
        Placement{15, -187.5, -7.5, -30, 0, -12, 0, 0, 0}));

TEST_F(HeadlessWindows, DialogReportsItsClientSizeAsOuterSize) {
  HWND w = platform::CreateWindow(platform::WindowKind::Dialog, "frm_Version");
  platform::SetWindowWidthTwips(w, 4500);
  platform::SetWindowHeightTwips(w, 2400);
  // No caption or frame is added, so 4500 and 2400 come back unchanged.
  EXPECT_DOUBLE_EQ(platform::WindowOuterWidthTwips(w), 4500);
  EXPECT_DOUBLE_EQ(platform::WindowOuterHeightTwips(w), 2400);
  EXPECT_EQ(Info(w).kind, platform::WindowKind::Dialog);
}

TEST_F(HeadlessWindows, APressOnACutAwayPixelReachesTheWindowBeneath) {
  HWND lower = Cell("lower", 100, 700);
  HWND upper = Cell("upper", 100, 700);
  // Region coordinates count from the window's corner, so the screen pixel (106, 702) is (6, 2) in
  // the outline. The pixel at (9, 2) is outside: the first band ends before x = 9, and the band
  // starting at x = 9 lies one row lower.
  ASSERT_NE(platform::SetWindowRgn(upper, Region(kSprite0), 1), 0);
  EXPECT_EQ(headless::WindowAt(100, 700), lower);    // (0,0) is cut away
  EXPECT_EQ(headless::WindowAt(106, 702), upper);    // in (6,2,9,3)
  EXPECT_EQ(headless::WindowAt(109, 702), lower);    // right edge exclusive
  EXPECT_EQ(headless::WindowAt(112, 705), nullptr);  // beside both
  // Delivered presses must follow the same outline as WindowAt: (0, 0) falls through to lower,
  // while (6, 2) and (10, 10) stay with upper.
  Press(100, 700);
  Press(106, 702);
  Press(110, 710);  // in (2,5,11,11)
  EXPECT_EQ(presses, (std::vector<std::string>{"lower", "upper", "upper"}));
  // Hidden windows take nothing.
  platform::ShowWindow(upper, false);
  // The point still lies inside the outline of upper, so only its being hidden can make this
  // false.
  EXPECT_FALSE(headless::HitTest(upper, 106, 702));
  EXPECT_EQ(headless::WindowAt(106, 702), lower);
}

TEST_F(HeadlessWindows, ThePressPointIsInTwipsRelativeToTheWindow) {
  HWND w = Cell("cell", 40, 50);
  std::vector<double> point;
  // Replaces the handler set by Cell. It writes to a local by reference, which is valid because
  // the press is delivered before the test returns.
  platform::SetMouseDownHandler(w,
                                [&](int button, int shift, double x, double y) {
                                  point = {double(button), double(shift), x, y};
                                });
  headless::PressAt(43, 57, platform::kRightButton);
  platform::DoEvents();
  // The pixel (43, 57) is 3 across and 7 down from the corner (40, 50), and at 15 twips each that
  // is 45 and 105. The leading 2 is the right button, and the shift state is 0.
  EXPECT_EQ(point, (std::vector<double>{2, 0, 45, 105}));
  // A scripted press also moves the cursor, which is read back in screen pixels, not in twips or
  // relative to the window.
  int x = 0, y = 0;
  platform::GetCursorPos(&x, &y);
  EXPECT_EQ(x, 43);
  EXPECT_EQ(y, 57);
}

// Lifting, showing and keeping place and size are the contract's
// (tests/contract); here: the log, and the band of top-most windows that
// keeps them above windows shown later.
TEST_F(HeadlessWindows, TopmostIsLoggedAndStaysAboveWindowsShownLater) {
  // 300 and 450 twips are the pixel (20, 30), the place of b. The window is not shown yet, so the
  // call below has to show it as well as lift it.
  HWND a = platform::CreateWindow(platform::WindowKind::Popup, "a");
  platform::MoveWindowTwips(a, 300, 450);
  platform::SetWindowWidthTwips(a, 180);
  platform::SetWindowHeightTwips(a, 180);
  HWND b = Cell("b", 20, 30);
  headless::ClearLog();
  // The four zeros neither move nor size the window: it is still hit at (25, 35) afterwards. One
  // call leaves two log entries, topmost first and then show.
  EXPECT_NE(platform::SetWindowPos(a, platform::HWND_TOPMOST, 0, 0, 0, 0, 0x43),
            0);
  EXPECT_TRUE(Info(a).topmost);
  EXPECT_GT(Info(a).zOrder, Info(b).zOrder);
  EXPECT_EQ(headless::WindowAt(25, 35), a);
  std::vector<std::string> whats;
  for (const auto& e : headless::Log()) whats.push_back(e.what);
  EXPECT_EQ(whats, (std::vector<std::string>{"topmost", "show"}));
  // A window shown later stays beneath the top-most one; raising it to
  // top-most puts it above.
  platform::MoveWindowTwips(a, 3000, 4500);  // out of the way
  // c, d and e share one place, so WindowAt can tell only which is in front; the zOrder checks
  // settle the rest. From front to back they must end as c, e, d: e was shown after d but cannot
  // pass the top-most c.
  HWND c = Cell("c", 20, 30);
  HWND d = Cell("d", 20, 30);
  platform::SetWindowPos(c, platform::HWND_TOPMOST, 0, 0, 0, 0, 0x43);
  HWND e = Cell("e", 20, 30);
  EXPECT_EQ(headless::WindowAt(25, 35), c);
  EXPECT_FALSE(Info(d).topmost);
  EXPECT_GT(Info(e).zOrder, Info(d).zOrder);
  EXPECT_LT(Info(e).zOrder, Info(c).zOrder);
  // A window put beneath a top-most one joins its band.
  EXPECT_NE(platform::SetWindowPos(e, c, 0, 0, 0, 0, 0x03), 0);
  EXPECT_TRUE(Info(e).topmost);
  // A higher zOrder is nearer the front. A difference of exactly 1 shows that e sits directly
  // beneath c, with no window between them, not even the other top-most one, a.
  EXPECT_EQ(Info(e).zOrder + 1, Info(c).zOrder);
}

// Ownership and replacement are the contract's (tests/contract); here: the
// byte length kept, the log and the count of live regions.
TEST_F(HeadlessWindows, RegionsAreCountedAndLogged) {
  HWND w = Cell("cell", 0, 0);
  platform::HRGN first = Region(kSprite0);
  // A header of 32 bytes and five rectangles of 16 each: 32 + 5 * 16 = 112.
  EXPECT_EQ(headless::LastRegionByteLength(), 112u);
  // The region counts as live before any window has it. Handing it over below changes the owner,
  // not the count.
  EXPECT_EQ(headless::Alive().regions, 1);
  ASSERT_NE(platform::SetWindowRgn(w, first, 1), 0);
  EXPECT_EQ(Bands(Info(w).region), Bands(kSprite0));
  ASSERT_NE(platform::SetWindowRgn(w, Region({{0, 0, 12, 12}}), 1), 0);
  // The new region makes two for a moment. The window then frees the one it replaces, which leaves
  // one; a count of 2 here would be a leak.
  EXPECT_EQ(headless::Alive().regions, 1);
  EXPECT_EQ(Info(w).region.size(), 1u);
  const auto& last = headless::Log().back();
  EXPECT_EQ(last.what, "region");
  // The detail is the number of rectangles in the new outline, one here.
  EXPECT_EQ(last.detail, "1");
  EXPECT_EQ(last.window, "cell");
  // A null region takes the outline away and frees the one the window held, so nothing is left to
  // count.
  ASSERT_NE(platform::SetWindowRgn(w, nullptr, 1), 0);
  EXPECT_EQ(headless::Log().back().detail, "none");
  EXPECT_EQ(headless::Alive().regions, 0);
}

TEST_F(HeadlessWindows, InjectedFaultsFailTheNextCalls) {
  HWND w = Cell("cell", 0, 0);
  // The argument is the number of calls to fail. Both calls in the loop use it up, and the third,
  // through Region, works again.
  headless::FailExtCreateRegion(2);
  const auto bytes = Record(kSprite0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(
        platform::ExtCreateRegion(&platform::kIdentityXform, 112, bytes.data()),
        nullptr);
  }
  // The length is noted even when the call fails, so a test can still see what was passed in.
  EXPECT_EQ(headless::LastRegionByteLength(), 112u);
  platform::HRGN ok = Region(kSprite0);
  ASSERT_NE(ok, nullptr);
  headless::FailSetWindowRgn();
  // The window takes the region also when the call fails.
  EXPECT_EQ(platform::SetWindowRgn(w, ok, 1), 0);
  // The failed call has freed the region without attaching it. The handle in ok is dead from here
  // on, which is why the retry builds a new one.
  EXPECT_EQ(headless::Alive().regions, 0);
  EXPECT_FALSE(Info(w).hasRegion);
  EXPECT_NE(platform::SetWindowRgn(w, Region(kSprite0), 1), 0);
  EXPECT_TRUE(Info(w).hasRegion);
}

TEST_F(HeadlessWindows, ZonesComeBeforeTheWindowAndAreClippedToIt) {
  HWND lower = Cell("lower", 0, 0);
  // In pixels, lower covers x from 0 to 99 and the window in front of it 0 to 79. The zone starts
  // at 900 / 15 = 60 and would run to 99, so the pixels 80 to 99 belong to lower.
  platform::SetWindowWidthTwips(lower, 1500);  // 100 pixels wide
  HWND w = Cell("window", 0, 0);
  platform::SetWindowWidthTwips(w, 1200);  // 80 x 12 pixels
  std::vector<std::string> events;
  // The zone reaches 20 pixels past the window's right edge.
  platform::CreateClickZone(
      w, 900, 0, 600, 180,
      platform::GetStandardCursor(platform::StandardCursor::Arrow),
      [&](int, int, double x, double y) {
        events.push_back("zone down " + std::to_string(int(x)) + "," +
                         std::to_string(int(y)));
      },
      [&] { events.push_back("zone click"); });
  platform::SetClickHandler(w, [&] { events.push_back("window click"); });
  // The clicks are queued and run in this order by the one DoEvents below. The zone gets points
  // relative to its own corner: 65 - 60 = 5 pixels are 75 twips, and later 70 - 60 = 10 are 150.
  headless::ClickAt(65, 3);  // in the zone
  headless::ClickAt(10, 3);  // outside it: the window's
  headless::ClickAt(85, 3);  // the zone's part outside the window: beneath
  headless::PressAt(70, 3, platform::kRightButton);  // no click for right
  platform::DoEvents();
  EXPECT_EQ(events,
            (std::vector<std::string>{"zone down 75,45", "zone click",
                                      "window click", "zone down 150,45"}));
  // The zone takes its presses for itself: neither the one at 65 nor the one at 70 reaches the
  // window's mouse-down handler. What remains is the press at 10 for the window and the one at 85
  // for lower.
  EXPECT_EQ(presses, (std::vector<std::string>{"window", "lower"}));
}

// A press on a disabled window reaches nothing, not the window beneath.
TEST_F(HeadlessWindows, DisabledWindowsSwallowPresses) {
  Cell("lower", 0, 0);
  HWND upper = Cell("upper", 0, 0);
  platform::EnableWindow(upper, false);
  Press(5, 5);
  // If a disabled window let presses through, "lower" would be noted here.
  EXPECT_TRUE(presses.empty());
}

TEST_F(HeadlessWindows, PressWindowUsesThePointRelativeToTheWindow) {
  HWND w = Cell("cell", 200, 300);
  ASSERT_NE(platform::SetWindowRgn(w, Region(kSprite0), 1), 0);
  // A press aimed at a window still respects its outline: (0, 0) is outside and is dropped, while
  // (6, 2) is in the first band. Only one of the two is noted.
  headless::PressWindow(w, 0, 0, platform::kLeftButton);  // cut away
  headless::PressWindow(w, 6, 2, platform::kLeftButton);
  platform::DoEvents();
  EXPECT_EQ(presses, std::vector<std::string>{"cell"});
  // A press scripted for a window destroyed before its tick is dropped.
  headless::ClickWindow(w, 6, 2);
  platform::DestroyWindow(w);
  platform::DoEvents();
  EXPECT_EQ(presses.size(), 1u);
  // The dropped click has also left the queue, so it cannot reach a later window.
  EXPECT_EQ(headless::PendingInput(), 0u);
}

// That a handler may destroy its own window is the contract's
// (tests/contract); here: the record is freed once the handler has run,
// and a later press at its place finds nothing.
TEST_F(HeadlessWindows, AWindowDestroyedByItsHandlerIsFreedAfterIt) {
  HWND w = Cell("cell", 0, 0);
  // The handle is captured by value, as the handler destroys the very window it belongs to. Inside
  // it the window is already uncounted and cannot be hit, yet the push_back after that still uses
  // the captures, so the handler itself must outlive the call.
  platform::SetMouseDownHandler(w, [&, w](int, int, double, double) {
    platform::DestroyWindow(w);
    EXPECT_EQ(headless::Alive().windows, 0);
    EXPECT_EQ(headless::WindowAt(5, 5), nullptr);
    presses.push_back("gone");
  });
  // Both clicks are queued while the window still exists. The target is looked up on delivery, so
  // the second finds nothing, and "gone" appears once.
  headless::ClickAt(5, 5);
  headless::ClickAt(5, 5);  // nothing there any more
  platform::DoEvents();
  EXPECT_EQ(presses, std::vector<std::string>{"gone"});
  EXPECT_EQ(headless::Windows().size(), 0u);
}

TEST_F(HeadlessWindows, ControlsDrawingAndPicturesAreRecorded) {
  HWND w = platform::CreateWindow(platform::WindowKind::Popup, "frmCtrl");
  const platform::Font font{"ＭＳ Ｐゴシック", 9, true};
  // At 15 twips per pixel, 150, 75, 300 and 180 become the 10, 5, 20 and 12 checked below.
  platform::HCTL label =
      platform::CreateLabel(w, 150, 75, 300, 180, "3", font, 0xFFFFFF);
  EXPECT_EQ(platform::GetControlText(label), "3");
  platform::SetControlText(label, "2");
  EXPECT_EQ(platform::GetControlText(label), "2");
  platform::HPICTURE pic =
      platform::CreatePicture(2, 1, {0xFF000000u, 0xFFFFFFFFu}, "Pic(3)");
  // The window and the image control share one picture, but the handle stays with the test, which
  // destroys it further down.
  platform::CreateImage(w, 0, 0, 30, 15, pic);
  platform::SetWindowPicture(w, pic);
  EXPECT_EQ(headless::Log().back().what, "picture");
  EXPECT_EQ(headless::Log().back().detail, "Pic(3)");
  platform::DrawTextTwips(w, 150, 30, "敵全滅", font, 0);
  // The end point is 1500 / 15 = 100 across and 22.5 / 15 = 1.5 down, which rounds to 2.
  platform::DrawLineTwips(w, 0, 0, 1500, 22.5, 0x123456, 1);
  // Info returns a snapshot, so it has to be taken again after ClearDrawing to show the change.
  auto info = Info(w);
  ASSERT_EQ(info.controls.size(), 2u);
  EXPECT_EQ(info.controls[0].kind, "label");
  EXPECT_EQ(info.controls[0].text, "2");
  EXPECT_EQ(info.controls[0].left, 10);
  EXPECT_EQ(info.controls[0].top, 5);
  EXPECT_EQ(info.controls[0].width, 20);
  EXPECT_EQ(info.controls[0].height, 12);
  EXPECT_EQ(info.controls[1].kind, "image");
  EXPECT_EQ(info.picture, "Pic(3)");
  ASSERT_EQ(info.texts.size(), 1u);
  EXPECT_EQ(info.texts[0].x, 10);
  EXPECT_EQ(info.texts[0].y, 2);
  EXPECT_EQ(info.texts[0].text, "敵全滅");
  ASSERT_EQ(info.lines.size(), 1u);
  EXPECT_EQ(info.lines[0].x2, 100);
  EXPECT_EQ(info.lines[0].y2, 2);
  EXPECT_EQ(info.lines[0].rgb, 0x123456u);
  platform::ClearDrawing(w);
  info = Info(w);
  EXPECT_TRUE(info.texts.empty());
  EXPECT_TRUE(info.lines.empty());
  // A destroyed picture leaves no dangling name behind.
  platform::DestroyPicture(pic);
  EXPECT_EQ(Info(w).picture, "");
  EXPECT_EQ(platform::GetWindowPicture(w), nullptr);
  platform::DestroyWindow(w);
  // Controls go with their window. The label's handle is dead now, and reading its text gives an
  // empty string instead of failing.
  EXPECT_EQ(platform::GetControlText(label), "");
}

// The size expected of a text in pixels; the test multiplies it by 15 to compare twips.
struct Measure {
  std::string text;
  double points;
  int widthPx, heightPx;
};
void PrintTo(const Measure& c, std::ostream* os) {
  *os << "\"" << c.text << "\" at " << c.points << " points";
}

class TextMetrics : public testing::TestWithParam<Measure> {};

TEST_P(TextMetrics, FollowTheFixedCellWidths) {
  // The fixture has no SetUp, so the default scale and twips per pixel are restored here.
  headless::Reset();
  const Measure& c = GetParam();
  const platform::Font font{"ＭＳ Ｐゴシック", c.points, false};
  EXPECT_DOUBLE_EQ(platform::TextWidthTwips(font, c.text), c.widthPx * 15.0);
  EXPECT_DOUBLE_EQ(platform::TextHeightTwips(font, c.text), c.heightPx * 15.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextMetrics,
    testing::Values(Measure{"", 8.25, 0, 11}, Measure{"ABC", 8.25, 18, 11},
                    Measure{"敵全滅", 8.25, 33, 11},
                    Measure{"ｱｲ", 8.25, 12, 11},      // half-width katakana
                    Measure{"爆弾を3発", 9, 55, 12},  // 50 * 9 / 8.25 = 54.5
                    Measure{"score=12", 16.5, 96, 22},
                    Measure{"ab\n敵全滅", 8.25, 33, 22},
                    Measure{"\xFF\xFE", 8.25, 22, 11}));  // not UTF-8

// Every call on a dead or null handle is harmless (tests/contract); the
// snapshot of one is empty.
TEST_F(HeadlessWindows, DeadAndNullHandlesHaveNoSnapshot) {
  HWND dead = platform::CreateWindow(platform::WindowKind::Popup, "dead");
  platform::DestroyWindow(dead);
  // The cast gives both list elements the type HWND; a bare nullptr would leave the list's type
  // undeducible.
  for (HWND w : {static_cast<HWND>(nullptr), dead}) {
    EXPECT_FALSE(headless::Info(w).handle);
    // -1 is also what a live window logs before it is given a tag, so handle is the field that
    // tells a dead window apart.
    EXPECT_EQ(headless::Info(w).tag, -1);
    EXPECT_FALSE(headless::HitTest(w, 0, 0));
  }
  EXPECT_EQ(headless::Alive().windows, 0);
}

TEST_F(HeadlessWindows, ResetDestroysEverythingAndMetricsFollowTheConfig) {
  HWND w = Cell("cell", 0, 0);
  platform::SetWindowRgn(w, Region(kSprite0), 1);
  Region(kSprite0);  // never handed over
  platform::HPICTURE pic = platform::CreatePicture(1, 1, {0xFF000000u}, "p");
  platform::CreateCursor(pic, 0, 0);
  platform::HMENU sub = platform::CreatePopupMenu();
  platform::AppendSubmenu(platform::CreatePopupMenu(), "sub", sub);
  const auto alive = headless::Alive();
  EXPECT_EQ(alive.windows, 1);
  EXPECT_EQ(alive.regions, 2);
  EXPECT_EQ(alive.pictures, 1);
  EXPECT_EQ(alive.cursors, 1);
  EXPECT_EQ(alive.menus, 2);
  headless::Config config;
  config.screenWidth = 1920;
  config.screenHeight = 1080;
  config.workAreaHeight = 1040;
  headless::Reset(config);
  const auto none = headless::Alive();
  EXPECT_EQ(
      none.windows + none.regions + none.pictures + none.cursors + none.menus,
      0);
  EXPECT_TRUE(headless::Log().empty());
  EXPECT_TRUE(headless::Windows().empty());
  EXPECT_EQ(platform::PrimaryMonitor(), (platform::Rect{0, 0, 1920, 1080}));
  EXPECT_EQ(platform::PrimaryWorkArea(), (platform::Rect{0, 0, 1920, 1040}));
  headless::SetWorkAreaHeight(1000);
  EXPECT_EQ(platform::PrimaryWorkArea(), (platform::Rect{0, 0, 1920, 1000}));
}

TEST_F(HeadlessWindows, TheLogNamesTickWindowAndTag) {
  // Every entry below carries this tick, as nothing here advances it.
  headless::SetTick(1300);
  HWND w = platform::CreateWindow(platform::WindowKind::Popup, "sfrmR");
  platform::SetWindowTag(w, 17);
  platform::ShowWindow(w, true);
  platform::ShowWindow(w, true);  // no change, no entry
  platform::MoveWindowTwips(w, 30, 45);
  platform::ShowWindow(w, false);
  platform::DestroyWindow(w);
  std::vector<std::string> lines;
  for (const auto& e : headless::Log()) {
    lines.push_back(std::to_string(e.tick) + " " + e.window + " " +
                    std::to_string(e.tag) + " " + e.what + " " + e.detail);
  }
  // Each entry keeps the tag the window had at that moment: -1 on creation, 17 once it is set. The
  // move is logged in pixels, 30 / 15 and 45 / 15. Entries without a detail end in the blank that
  // the loop adds.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "1300 sfrmR -1 create popup", "1300 sfrmR 17 show ",
                       "1300 sfrmR 17 move 2,3", "1300 sfrmR 17 hide ",
                       "1300 sfrmR 17 destroy "}));
}

}  // namespace
