// What platform.h promises of events, on every backend: presses and clicks
// with their place in twips, click zones, handlers that destroy their own
// window or replace themselves, handlers that nest through a modal window,
// modal windows and their close box, and waits that never end early.
#include <memory>

#include "tests/contract/fixture.h"

namespace contract {
namespace {

using platform::HWND;

class Events : public Contract {
 protected:
  // A shown window whose handlers note what they get.
  HWND Recording(const std::string& name, int x, int y, int width = 12) {
    HWND w = Shown(name, x, y, width);
    platform::SetMouseDownHandler(
        w, [this, name](int button, int, double px, double py) {
          notes.push_back(name + " down " + std::to_string(button) + " " +
                          std::to_string(px) + "," + std::to_string(py));
        });
    platform::SetClickHandler(
        w, [this, name] { notes.push_back(name + " click"); });
    return w;
  }
  std::string Down(const std::string& name, int button, int x, int y) {
    return name + " down " + std::to_string(button) + " " +
           std::to_string(TwX(x)) + "," + std::to_string(TwY(y));
  }
  std::vector<std::string> notes;
};

TEST_F(Events, APressGivesButtonAndPlaceInTwipsAndTheLeftOneClicks) {
  HWND w = Recording("sfrmR", 100, 100);
  Click(w, 5, 7);
  Press(w, 3, 4, platform::kRightButton);  // no click for the right button
  EXPECT_EQ(notes,
            (std::vector<std::string>{Down("sfrmR", 1, 5, 7), "sfrmR click",
                                      Down("sfrmR", 2, 3, 4)}));
}

TEST_F(Events, AZoneTakesPressesOverItsRectangleBeforeItsWindow) {
  HWND w = Recording("frmStart", 100, 100, 80);
  platform::CreateClickZone(
      w, TwX(60), 0, TwX(20), TwY(12),
      platform::GetStandardCursor(platform::StandardCursor::Cross),
      [this](int button, int, double x, double y) {
        notes.push_back("zone down " + std::to_string(button) + " " +
                        std::to_string(x) + "," + std::to_string(y));
      },
      [this] { notes.push_back("zone click"); });
  platform::DoEvents();
  Click(w, 65, 3);
  Click(w, 10, 3);
  EXPECT_EQ(notes,
            (std::vector<std::string>{"zone down 1 " + std::to_string(TwX(5)) +
                                          "," + std::to_string(TwY(3)),
                                      "zone click", Down("frmStart", 1, 10, 3),
                                      "frmStart click"}));
}

TEST_F(Events, ADisabledWindowTakesNoInput) {
  HWND w = Recording("sfrmR", 100, 100);
  platform::EnableWindow(w, false);
  Click(w, 5, 5);
  EXPECT_TRUE(notes.empty());
  platform::EnableWindow(w, true);
  Click(w, 5, 5);
  EXPECT_EQ(notes.size(), 2u);
}

// The handler keeps using what it holds after its window has gone, and the
// window's click never comes.
TEST_F(Events, AHandlerMayDestroyItsOwnWindow) {
  HWND w = Recording("sfrmR", 100, 100);
  const auto held = std::make_shared<std::string>(40, 'x');
  bool aliveInHandler = true;
  platform::SetMouseDownHandler(w, [&, w, held](int, int, double, double) {
    platform::DestroyWindow(w);
    aliveInHandler = platform::IsWindow(w);
    notes.push_back(*held);
  });
  Click(w, 5, 5);
  EXPECT_FALSE(aliveInHandler);
  EXPECT_FALSE(platform::IsWindow(w));
  EXPECT_EQ(notes, std::vector<std::string>{*held});
  // From a click handler, twice, and from a click zone.
  HWND c = Recording("clicked", 140, 100);
  platform::SetClickHandler(c, [&, c] {
    platform::DestroyWindow(c);
    platform::DestroyWindow(c);
    notes.push_back("clicked gone");
  });
  HWND z = Shown("zoned", 180, 100);
  platform::CreateClickZone(
      z, 0, 0, TwX(12), TwY(12), nullptr,
      [z](int, int, double, double) { platform::DestroyWindow(z); },
      [&] { notes.push_back("zone click"); });
  Click(c, 5, 5);
  Click(z, 5, 5);
  EXPECT_FALSE(platform::IsWindow(c));
  EXPECT_FALSE(platform::IsWindow(z));
  EXPECT_EQ(notes.back(), "clicked gone");
  Settle();
}

TEST_F(Events, AHandlerMayReplaceItselfWhileItRuns) {
  HWND w = Recording("sfrmR", 100, 100);
  const auto held = std::make_shared<std::string>("first");
  platform::SetMouseDownHandler(w, [&, w, held](int, int, double, double) {
    platform::SetMouseDownHandler(
        w, [&](int, int, double, double) { notes.push_back("second"); });
    notes.push_back(*held);  // the running copy still holds its state
  });
  Click(w, 5, 5);
  Click(w, 5, 5);
  EXPECT_EQ(notes, (std::vector<std::string>{"first", "sfrmR click", "second",
                                             "sfrmR click"}));
}

// The version window's shape: a Dialog with a default OK button that hides
// it.
class Modal : public Contract {
 protected:
  HWND Dialog() {
    HWND w =
        Make(platform::WindowKind::Dialog, "frm_Version", 100, 100, 263, 75);
    platform::SetWindowCaption(w, "バージョン情報");
    platform::CreateButton(w, TwX(205), TwY(48), TwX(53), TwY(23), "OK",
                           {"ＭＳ Ｐゴシック", 9, false}, true, [this, w] {
                             notes.push_back("ok");
                             platform::ShowWindow(w, false);
                           });
    return w;
  }
  std::vector<std::string> notes;
};

TEST_F(Modal, TheCloseBoxRunsTheCloseHandlerHidesAndEndsShowModal) {
  for (int round = 0; round < 2; ++round) {  // and again the same way
    SCOPED_TRACE(round);
    HWND w = Dialog();
    bool visibleInside = false;
    platform::SetCloseHandler(w, [&] { notes.push_back("close"); });
    WhenModal([&, w] {
      visibleInside = platform::IsWindowVisible(w);
      CloseBox(w);
    });
    platform::ShowModal(w);
    EXPECT_TRUE(visibleInside);
    EXPECT_TRUE(platform::IsWindow(w));
    EXPECT_FALSE(platform::IsWindowVisible(w));
    platform::DestroyWindow(w);
  }
  EXPECT_EQ(notes, (std::vector<std::string>{"close", "close"}));
}

TEST_F(Modal, TheCloseHandlerMayDestroyTheWindow) {
  HWND w = Dialog();
  platform::SetCloseHandler(w, [w] { platform::DestroyWindow(w); });
  WhenModal([w] { CloseBox(w); });
  platform::ShowModal(w);
  EXPECT_FALSE(platform::IsWindow(w));
}

// A press handler opens the modal window; the close handler inside it
// destroys the pressed window. The outer handler goes on when ShowModal
// returns, its window dead, and nothing is freed under it.
TEST_F(Modal, HandlersNestThroughAModalWindow) {
  HWND pressed = Shown("frmMenu", 300, 100);
  HWND dialog = Dialog();
  const auto held = std::make_shared<std::string>("outer");
  platform::SetMouseDownHandler(pressed, [&, held](int, int, double, double) {
    notes.push_back("press");
    platform::ShowModal(dialog);
    notes.push_back(*held + (platform::IsWindow(pressed) ? " alive" : " dead"));
  });
  platform::SetCloseHandler(dialog, [&] {
    platform::DestroyWindow(pressed);
    notes.push_back("close");
  });
  WhenModal([&] { CloseBox(dialog); });
  Click(pressed, 5, 5);
  Settle();
  EXPECT_EQ(notes, (std::vector<std::string>{"press", "close", "outer dead"}));
}

class Waits : public Contract {};

// A wait as the game's Wait does it: pump, then sleep until an event or the
// rest of the time, until the time has passed. It never ends early, and it
// sleeps rather than spins.
TEST_F(Waits, AWaitLoopEndsOnTimeAndSleeps) {
  for (platform::DWORD ms : {1u, 30u, 60u}) {
    SCOPED_TRACE(ms);
    platform::DoEvents();
    const platform::DWORD start = platform::GetTickCount();
    int rounds = 0;
    for (;;) {
      platform::DoEvents();
      const platform::DWORD elapsed = platform::GetTickCount() - start;
      if (elapsed >= ms) break;
      platform::WaitForEvents(ms - elapsed);
      ASSERT_LT(++rounds, 200) << "WaitForEvents does not block";
    }
    EXPECT_GE(platform::GetTickCount() - start, ms);
  }
}

// News that the screen changed wakes the game's next wait even when a pump
// of its own handled it: a message stays queued for the wait, so the next
// pass of the loop reads the new screen.
TEST_F(Waits, NewsOfAScreenChangeLeavesAMessageForTheWait) {
  platform::DoEvents();
  ASSERT_FALSE(MessageQueued());
  if (!TellOfScreenChange()) {
    GTEST_SKIP() << Name() << " hears of screen changes by its own events";
  }
  EXPECT_TRUE(MessageQueued());
  platform::DoEvents();
  EXPECT_FALSE(MessageQueued());
}

}  // namespace
}  // namespace contract
