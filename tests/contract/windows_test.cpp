// What platform.h promises of windows, on every backend: handles and their
// liveness, names and tags, geometry in twips over whole pixels, outlines
// and the ownership of their regions, SetWindowPos and its flags.
#include <chrono>
#include <climits>
#include <thread>

#include "tests/contract/fixture.h"

namespace contract {
namespace {

using platform::HWND;
using pmk_test::Bands;
using pmk_test::kSprite0;

class Windows : public Contract {};

TEST_F(Windows, AHandleDiesAtDestroyAndEveryCallOnItOrOnNullIsHarmless) {
  HWND dead = Popup("sfrmR");
  platform::SetWindowTag(dead, 17);
  EXPECT_TRUE(platform::IsWindow(dead));
  EXPECT_EQ(platform::GetWindowTag(dead), 17);
  EXPECT_EQ(platform::GetWindowName(dead), "sfrmR");
  platform::HCTL label = platform::CreateLabel(dead, 0, 0, 90, 90, "x", {}, 0);
  EXPECT_EQ(platform::GetControlText(label), "x");
  platform::ShowWindow(dead, true);
  platform::DestroyWindow(dead);
  for (HWND w : {static_cast<HWND>(nullptr), dead}) {
    SCOPED_TRACE(w ? "destroyed" : "null");
    platform::DestroyWindow(w);
    platform::MoveWindowTwips(w, 15, 15);
    platform::SetWindowWidthTwips(w, 30);
    platform::ShowWindow(w, true);
    platform::EnableWindow(w, false);
    platform::SetWindowPicture(w, nullptr);
    platform::SetWindowCaption(w, "x");
    platform::SetMouseDownHandler(w, nullptr);
    platform::ClearDrawing(w);
    platform::DrawTextTwips(w, 0, 0, "x", {}, 0);
    platform::DrawLineTwips(w, 0, 0, 15, 15, 0, 1);
    platform::ShowModal(w);  // returns at once
    EXPECT_FALSE(platform::IsWindow(w));
    EXPECT_FALSE(platform::IsWindowVisible(w));
    EXPECT_EQ(platform::GetWindowName(w), "");
    EXPECT_EQ(platform::GetWindowTag(w), -1);
    EXPECT_EQ(platform::WindowLeftTwips(w), 0.0);
    EXPECT_EQ(platform::WindowWidthTwips(w), 0.0);
    EXPECT_EQ(platform::WindowOuterHeightTwips(w), 0.0);
    EXPECT_EQ(platform::GetWindowPicture(w), nullptr);
    EXPECT_EQ(
        platform::SetWindowPos(w, platform::HWND_TOPMOST, 0, 0, 0, 0, 0x43), 0);
    EXPECT_EQ(platform::CreateLabel(w, 0, 0, 15, 15, "x", {}, 0), nullptr);
    EXPECT_EQ(platform::CreateClickZone(w, 0, 0, 15, 15, nullptr, {}, {}),
              nullptr);
  }
  // The window's controls died with it.
  EXPECT_EQ(platform::GetControlText(label), "");
  platform::SetControlText(label, "y");
  platform::SetControlText(nullptr, "y");
  EXPECT_EQ(platform::GetControlText(nullptr), "");
}

// Geometry asked for in twips lands on whole pixels and reads back as the
// pixels' twips; a Popup has no frame.
TEST_F(Windows, GeometryReadsBackAsWholePixelsInTwips) {
  const double tx = platform::TwipsPerPixelX(), ty = platform::TwipsPerPixelY();
  HWND w = platform::CreateWindow(platform::WindowKind::Popup, "frmCtrl");
  platform::MoveWindowTwips(w, 30.4 * tx, 41.6 * ty);
  platform::SetWindowWidthTwips(w, 80.5 * tx);  // halves go to the even one
  platform::SetWindowHeightTwips(w, 21 * ty);
  EXPECT_DOUBLE_EQ(platform::WindowLeftTwips(w), 30 * tx);
  EXPECT_DOUBLE_EQ(platform::WindowTopTwips(w), 42 * ty);
  EXPECT_DOUBLE_EQ(platform::WindowWidthTwips(w), 80 * tx);
  EXPECT_DOUBLE_EQ(platform::WindowHeightTwips(w), 21 * ty);
  EXPECT_DOUBLE_EQ(platform::WindowOuterWidthTwips(w), 80 * tx);
  EXPECT_DOUBLE_EQ(platform::WindowOuterHeightTwips(w), 21 * ty);
  platform::SetWindowWidthTwips(w, -5 * tx);  // no size below nothing
  EXPECT_DOUBLE_EQ(platform::WindowWidthTwips(w), 0.0);
  platform::DestroyWindow(w);
}

// Every screen the suite runs on has one monitor, the primary one, at the
// origin.
TEST_F(Windows, WithOneMonitorThePrimaryStandsAtTheOrigin) {
  const platform::Rect monitor = platform::PrimaryMonitor();
  EXPECT_EQ(monitor.left, 0);
  EXPECT_EQ(monitor.top, 0);
  EXPECT_GT(monitor.right, 0);
  EXPECT_GT(monitor.bottom, 0);
  // No panel at the top nor dock on the left: the work area starts at the
  // monitor's corner, and lies inside the monitor.
  const platform::Rect work = platform::PrimaryWorkArea();
  EXPECT_EQ(work.left, 0);
  EXPECT_EQ(work.top, 0);
  EXPECT_GT(work.right, work.left);
  EXPECT_GT(work.bottom, work.top);
  EXPECT_LE(work.right, monitor.right);
  EXPECT_LE(work.bottom, monitor.bottom);
}

TEST_F(Windows, ShowingAndHidingAreReadBack) {
  HWND w = Popup("frmL");
  EXPECT_FALSE(platform::IsWindowVisible(w));  // made hidden
  platform::ShowWindow(w, true);
  EXPECT_TRUE(platform::IsWindowVisible(w));
  platform::ShowWindow(w, true);  // again: no change
  EXPECT_TRUE(platform::IsWindowVisible(w));
  platform::ShowWindow(w, false);
  EXPECT_FALSE(platform::IsWindowVisible(w));
}

// What a player sees: a shown window is on the screen once the events have
// been pumped once, and a hidden one is off it as soon as the call returns,
// with no event pumped, whatever comes next. Popups and Dialogs, twice each
// (the second Popup is a recycled one where the backend pools them).
TEST_F(Windows, AHiddenWindowLeavesTheScreenAtOnceAShownOneWithTheNextPump) {
  for (const platform::WindowKind kind :
       {platform::WindowKind::Popup, platform::WindowKind::Dialog}) {
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(::testing::Message()
                   << (kind == platform::WindowKind::Popup ? "Popup" : "Dialog")
                   << ", round " << round);
      HWND w = platform::CreateWindow(kind, "shown");
      // The screen as another client sees it, asked until it is as wanted
      // (the server takes the game's requests after they are sent, in its
      // own time), with no event of the game's pumped meanwhile.
      const auto seen = [&](bool wanted) {
        for (int i = 0; i < 500; ++i) {
          if (contract::SeenOnScreen(w) == wanted) return wanted;
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return !wanted;
      };
      platform::SetWindowWidthTwips(w, 12 * platform::TwipsPerPixelX());
      platform::SetWindowHeightTwips(w, 12 * platform::TwipsPerPixelY());
      platform::MoveWindowTwips(w, 40 * platform::TwipsPerPixelX(),
                                60 * platform::TwipsPerPixelY());
      platform::ShowWindow(w, true);
      platform::DoEvents();
      EXPECT_TRUE(seen(true));
      platform::ShowWindow(w, false);
      EXPECT_FALSE(seen(false)) << "hidden";
      platform::ShowWindow(w, true);
      platform::DoEvents();
      EXPECT_TRUE(seen(true)) << "shown again";
      platform::DestroyWindow(w);
      contract::Settle();
    }
  }
}

TEST_F(Windows, ARegionBelongsToItsWindowFromSetWindowRgnOn) {
  HWND w = Shown("sfrmL");
  HWND other = Shown("sfrmR", 80);
  platform::HRGN first = Region(kSprite0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Bands(platform::RegionRects(first)), Bands(kSprite0));
  ASSERT_NE(platform::SetWindowRgn(w, first, 1), 0);
  // The window's now: it cannot be deleted or given to another window, and
  // giving it again to its own window keeps it.
  EXPECT_EQ(platform::DeleteObject(first), 0);
  EXPECT_EQ(platform::SetWindowRgn(other, first, 1), 0);
  EXPECT_NE(platform::SetWindowRgn(w, first, 1), 0);
  EXPECT_EQ(Bands(platform::RegionRects(first)), Bands(kSprite0));

  // A second outline replaces the first, which is released.
  platform::HRGN second = Region({{0, 0, 12, 6}});
  ASSERT_NE(platform::SetWindowRgn(w, second, 1), 0);
  EXPECT_TRUE(platform::RegionRects(first).empty());
  EXPECT_EQ(platform::SetWindowRgn(other, first, 1), 0);  // dead: refused

  // No window to take a region: refused, and the region is released.
  for (HWND nobody : {static_cast<HWND>(nullptr), Popup("gone")}) {
    platform::DestroyWindow(nobody);
    platform::HRGN orphan = Region(kSprite0);
    EXPECT_EQ(platform::SetWindowRgn(nobody, orphan, 1), 0);
    EXPECT_TRUE(platform::RegionRects(orphan).empty());
  }

  // A region never handed over is the caller's to delete, once.
  platform::HRGN loose = Region(kSprite0);
  EXPECT_EQ(platform::DeleteObject(loose), 1);
  EXPECT_EQ(platform::DeleteObject(loose), 0);
  EXPECT_EQ(platform::DeleteObject(nullptr), 0);
  EXPECT_TRUE(platform::RegionRects(nullptr).empty());

  // Destroying the window releases its region.
  platform::DestroyWindow(w);
  EXPECT_TRUE(platform::RegionRects(second).empty());
}

// Fails with a picture of the difference: '#' covered, '.' cut away.
void ExpectOutline(HWND w, const std::vector<platform::Rect>& rects) {
  std::string got, want;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      bool in = false;
      for (const platform::Rect& r : rects) {
        in |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      }
      want += in ? '#' : '.';
      got += Covers(w, x, y) ? '#' : '.';
    }
    want += '\n';
    got += '\n';
  }
  EXPECT_EQ(got, want);
}

TEST_F(Windows, TheOutlineIsTheRegionReplacedByTheNextAndRemovedByNull) {
  HWND w = Shown("sfrmL");
  ExpectOutline(w, {{0, 0, 12, 12}});
  ASSERT_NE(platform::SetWindowRgn(w, Region(kSprite0), 1), 0);
  platform::DoEvents();
  ExpectOutline(w, kSprite0);
  // Overlapping, unsorted and far-reaching rectangles make their union,
  // clipped to the window.
  const std::vector<platform::Rect> blast = {
      {5, 5, INT_MAX, 12}, {INT_MIN, 0, 6, 6}, {3, 3, 8, 8}, {2, 9, 2, 11}};
  ASSERT_NE(platform::SetWindowRgn(w, Region(blast), 1), 0);
  platform::DoEvents();
  ExpectOutline(w, {{5, 5, 12, 12}, {0, 0, 6, 6}, {3, 3, 8, 8}});
  // A region of no pixels shows nothing of the window.
  ASSERT_NE(platform::SetWindowRgn(w, Region({}), 1), 0);
  platform::DoEvents();
  ExpectOutline(w, {});
  ASSERT_NE(platform::SetWindowRgn(w, nullptr, 1), 0);
  platform::DoEvents();
  ExpectOutline(w, {{0, 0, 12, 12}});
}

// A record of picture pixels made with a whole-number scale as its
// transform is the outline of that picture drawn at the scale: every
// rectangle's coordinates multiplied, on the window as in RegionRects.
TEST_F(Windows, ARegionMadeWithAScaleIsItsRecordScaled) {
  HWND w = Shown("sfrmL");
  const std::vector<platform::Rect> record = {
      {1, 0, 4, 1}, {0, 1, 6, 3}, {2, 3, 5, 6}};
  const std::vector<platform::Rect> doubled = {
      {2, 0, 8, 2}, {0, 2, 12, 6}, {4, 6, 10, 12}};
  const std::vector<unsigned char> bytes = pmk_test::Record(record);
  const platform::XFORM two{2, 0, 0, 2, 0, 0};
  platform::HRGN region = platform::ExtCreateRegion(
      &two, static_cast<platform::DWORD>(bytes.size()), bytes.data());
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(Bands(platform::RegionRects(region)), Bands(doubled));
  ASSERT_NE(platform::SetWindowRgn(w, region, 1), 0);
  platform::DoEvents();
  ExpectOutline(w, doubled);
}

struct PosCase {
  const char* what;
  unsigned flags;
  int x, y, cx, cy;
  bool visible;
  int left, top, width, height;  // pixels after the call
};
void PrintTo(const PosCase& c, std::ostream* os) { *os << c.what; }

class WindowPosFlags : public Contract,
                       public ::testing::WithParamInterface<PosCase> {};

// Each case starts from a hidden 12 x 12 window at (20, 30).
TEST_P(WindowPosFlags, MoveSizeShowAndHideAsTheFlagsSay) {
  const PosCase& c = GetParam();
  HWND w = Popup("sfrmR", 20, 30);
  if (c.flags & 0x80) platform::ShowWindow(w, true);
  EXPECT_NE(platform::SetWindowPos(w, platform::HWND_TOPMOST, c.x, c.y, c.cx,
                                   c.cy, c.flags),
            0);
  platform::DoEvents();
  EXPECT_EQ(platform::IsWindowVisible(w), c.visible);
  EXPECT_DOUBLE_EQ(platform::WindowLeftTwips(w), TwX(c.left));
  EXPECT_DOUBLE_EQ(platform::WindowTopTwips(w), TwY(c.top));
  EXPECT_DOUBLE_EQ(platform::WindowWidthTwips(w), TwX(c.width));
  EXPECT_DOUBLE_EQ(platform::WindowHeightTwips(w), TwY(c.height));
}

INSTANTIATE_TEST_SUITE_P(
    Contract, WindowPosFlags,
    ::testing::Values(
        PosCase{"topmost", 0x43, 500, 600, 70, 80, true, 20, 30, 12, 12},
        PosCase{"move", 0x41, 50, 60, 70, 80, true, 50, 60, 12, 12},
        PosCase{"size", 0x42, 50, 60, 70, 80, true, 20, 30, 70, 80},
        PosCase{"quiet", 0x03, 50, 60, 70, 80, false, 20, 30, 12, 12},
        PosCase{"hide", 0x83, 50, 60, 70, 80, false, 20, 30, 12, 12}),
    [](const auto& info) { return std::string(info.param.what); });

// HWND_TOPMOST lifts the window above every other one, the latest so
// lifted on top.
TEST_F(Windows, TopmostLiftsTheWindowAboveTheOthers) {
  if (!KnowsStacking()) {
    GTEST_SKIP() << "the stacking order cannot be read on " << Name();
  }
  HWND a = Shown("a", 20, 30);
  HWND b = Shown("b", 20, 30);
  ASSERT_TRUE(Above(b, a));  // the last shown is on top
  ASSERT_NE(platform::SetWindowPos(a, platform::HWND_TOPMOST, 0, 0, 0, 0, 0x43),
            0);
  platform::DoEvents();
  EXPECT_TRUE(Above(a, b));
  ASSERT_NE(platform::SetWindowPos(b, platform::HWND_TOPMOST, 0, 0, 0, 0, 0x43),
            0);
  platform::DoEvents();
  EXPECT_TRUE(Above(b, a));
  // A hidden window lifted so is shown on top.
  HWND c = Popup("c", 20, 30);
  ASSERT_NE(platform::SetWindowPos(c, platform::HWND_TOPMOST, 0, 0, 0, 0, 0x43),
            0);
  platform::DoEvents();
  EXPECT_TRUE(Above(c, b));
}

// Another program's window, active and fullscreen on the primary monitor,
// is not covered by the game's Popups: none of them can be seen while it
// is, nor one lifted or shown meanwhile; when it leaves fullscreen they can
// all be seen again, over it, in the order they were lifted in.
TEST_F(Windows, AnActiveFullscreenWindowIsNotCoveredUntilItLeaves) {
  HWND a = Shown("a", 20, 30);
  HWND b = Shown("b", 40, 30);
  if (!OtherWindow(Other::Fullscreen)) {
    GTEST_SKIP() << "no other program's window can be made on " << Name();
  }
  const auto until = [](const std::function<bool()>& done) {
    const platform::DWORD start = platform::GetTickCount();
    while (!done()) {
      if (platform::GetTickCount() - start > 30000) return false;
      platform::DoEvents();
      platform::WaitForEvents(50);
    }
    return true;
  };
  EXPECT_TRUE(until([&] { return !CanBeSeen(a) && !CanBeSeen(b); }));
  ASSERT_NE(platform::SetWindowPos(a, platform::HWND_TOPMOST, 0, 0, 0, 0, 0x43),
            0);
  HWND c = Popup("c", 60, 30);
  ASSERT_NE(platform::SetWindowPos(c, platform::HWND_TOPMOST, 0, 0, 0, 0, 0x43),
            0);
  platform::DoEvents();
  EXPECT_FALSE(CanBeSeen(a));
  EXPECT_FALSE(CanBeSeen(c));
  EXPECT_TRUE(platform::IsWindowVisible(c));

  ASSERT_TRUE(OtherWindow(Other::Windowed));
  EXPECT_TRUE(
      until([&] { return CanBeSeen(a) && CanBeSeen(b) && CanBeSeen(c); }));
  EXPECT_TRUE(Above(a, b));
  EXPECT_TRUE(Above(c, a));
  OtherWindow(Other::Gone);
}

TEST_F(Windows, SetWindowPosFailsOnDeadHandlesUnlessTheOrderStays) {
  HWND w = Popup("sfrmR", 20, 30);
  HWND dead = Popup("dead");
  platform::DestroyWindow(dead);
  EXPECT_EQ(platform::SetWindowPos(w, dead, 0, 0, 0, 0, 0x43), 0);
  EXPECT_FALSE(platform::IsWindowVisible(w));
  // SWP_NOZORDER (0x04): insertAfter is not looked at.
  EXPECT_NE(platform::SetWindowPos(w, dead, 0, 0, 0, 0, 0x47), 0);
  EXPECT_TRUE(platform::IsWindowVisible(w));
}

}  // namespace
}  // namespace contract
