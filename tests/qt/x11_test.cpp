// The Qt backend on a real X server (a private Xvfb): windows from the
// window pool, whose native windows exist before the game places them, are
// placed, sized, cut and stacked on the server exactly as new ones, and Qt
// knows where they are; other clients hear of them only what the server did.
// And the pool follows a compositing manager that comes and goes while the
// windows exist. And a server that refuses the connection makes Init fail
// as no display does. Runs tests/qt/probe.cpp in its "pool", "compositor"
// and "init" modes.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/xharness.h"

// Last: Xlib's macros (None, Bool, Status) break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using e2e::TopWindow;

class QtX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::XServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server_.ok()) << server_.error();
  }

  // Starts the probe in `mode`.
  void StartProbe(const std::string& mode = "pool") {
    probe_ = std::make_unique<e2e::Process>(
        std::vector<std::string>{PMK_QT_PROBE, mode}, folder_.path(),
        e2e::Environment({{"DISPLAY", server_.DisplayName()},
                          {"QT_QPA_PLATFORM", std::nullopt},
                          {"WAYLAND_DISPLAY", std::nullopt}}),
        folder_.File("probe.out"), folder_.File("probe.err"));
    ASSERT_TRUE(probe_->started());
  }
  // Waits until the probe's output holds `line`.
  bool WaitForLine(const std::string& line) {
    return e2e::WaitFor([&] {
      return ("\n" + probe_->Stdout()).find("\n" + line + "\n") !=
             std::string::npos;
    });
  }
  // The probe's report of the size Qt has for a window: "<name> widget wxh
  // native wxh", the latest one.
  std::string Place(const std::string& name) const {
    std::istringstream out(probe_->Stdout());
    std::string line, last;
    while (std::getline(out, line)) {
      if (line.rfind(name + " widget ", 0) == 0) last = line;
    }
    return last;
  }
  std::optional<TopWindow> At(int x, int y, int width, int height) const {
    return server_.FindWindow([&](const TopWindow& w) {
      return w.x == x && w.y == y && w.width == width && w.height == height;
    });
  }
  // Lets the probe go on to its next step.
  void Next(int step) const {
    std::ofstream(folder_.File("next" + std::to_string(step))) << "\n";
  }
  std::string Listing() const {
    std::string listing = "mapped:\n";
    for (const TopWindow& w : server_.MappedWindows()) {
      listing += w.Describe() + "\n";
    }
    return listing;
  }
  // The window's place in the stack, bottom first; -1 when not mapped.
  int StackIndex(const TopWindow& window) const {
    const auto stack = server_.MappedWindows();
    for (std::size_t i = 0; i < stack.size(); ++i) {
      if (stack[i].id == window.id) return static_cast<int>(i);
    }
    return -1;
  }

  // The id the probe printed for a window: "<name> <id>".
  Window IdOf(const std::string& name) const {
    std::istringstream out(probe_->Stdout());
    std::string line;
    while (std::getline(out, line)) {
      if (line.rfind(name + " ", 0) == 0) {
        return std::stoul(line.substr(name.size() + 1));
      }
    }
    return 0;
  }
  int Depth(Window window) const {
    XWindowAttributes a;
    if (!XGetWindowAttributes(server_.display(), window, &a)) return 0;
    return a.depth;
  }
  // The depths of the mapped windows that lie wholly off the screen: the
  // pool's, which wait there mapped.
  std::vector<int> OffScreenDepths() const {
    Display* d = server_.display();
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<int> depths;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children,
                    &count)) {
      return depths;
    }
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d, children[i], &a) &&
          a.map_state == IsViewable &&
          (a.x + a.width <= 0 || a.y + a.height <= 0)) {
        depths.push_back(a.depth);
      }
    }
    if (children) XFree(children);
    return depths;
  }
  // The probe's window `name` is shown at (x, 100), 12 x 12, with `depth`
  // bits, and shows its back colour.
  void ExpectShown(const std::string& name, int x, std::uint32_t rgb,
                   int depth) const {
    SCOPED_TRACE("window " + name);
    const Window id = IdOf(name);
    ASSERT_NE(id, 0u) << probe_->Stdout();
    EXPECT_EQ(Depth(id), depth);
    const auto shown = At(x, 100, 12, 12);
    ASSERT_TRUE(shown) << Listing();
    EXPECT_EQ(shown->id, id);
    std::uint32_t seen = 0;
    EXPECT_TRUE(e2e::WaitFor([&] {
      const e2e::Image image = server_.Grab(x, 100, 12, 12);
      for (std::uint32_t pixel : image.rgb) {
        if (pixel != rgb) {
          seen = pixel;
          return false;
        }
      }
      return true;
    })) << "a pixel shows "
        << std::hex << seen << " instead of " << rgb;
  }
  // Every window waiting in the pool has `depth` bits, and there are enough
  // of them for a stage.
  void ExpectPoolOfDepth(int depth) const {
    const std::vector<int> depths = OffScreenDepths();
    EXPECT_GE(depths.size(), 100u) << probe_->Stdout();
    const auto other = std::count_if(depths.begin(), depths.end(),
                                     [&](int d) { return d != depth; });
    EXPECT_EQ(other, 0) << "pooled windows not of depth " << depth << " among "
                        << depths.size();
  }

  void TearDown() override {
    if (probe_) {
      probe_->Signal(SIGTERM);
      probe_->WaitExit();
    }
  }

  e2e::TempFolder folder_{"pmk-qt-x11"};
  e2e::XServer server_{640, 480};
  std::unique_ptr<e2e::Process> probe_;
};

TEST_F(QtX11Test, PooledWindowsLandWhereAskedStackedInShowingOrder) {
  Next(0);
  ASSERT_NO_FATAL_FAILURE(StartProbe());
  ASSERT_TRUE(WaitForLine("shown")) << probe_->Stderr();
  EXPECT_NE(probe_->Stdout().find("taken from the pool: 3\n"),
            std::string::npos)
      << probe_->Stdout();
  // The probe's first window, made before the pool and destroyed since,
  // comes to none of them while pooled windows made for the purpose wait.
  EXPECT_NE(probe_->Stdout().find("given the early window's widget: 0\n"),
            std::string::npos)
      << probe_->Stdout();

  const auto a = At(40, 300, 12, 12);
  const auto b = At(60, 300, 20, 10);
  const auto c = At(100, 290, 73, 33);
  ASSERT_TRUE(a && b && c) << probe_->Stdout() << Listing();
  EXPECT_TRUE(a->overrideRedirect);
  // A's outline reached the server; the others have none.
  EXPECT_EQ(a->ShapeMask(), e2e::Mask::FromRects(12, 12, {{0, 0, 6, 12}}));
  EXPECT_EQ(b->ShapeMask(), e2e::Mask::FromRects(20, 10, {{0, 0, 20, 10}}));
  // Each window was lifted as it was shown: the last one lies on top.
  EXPECT_LT(StackIndex(*a), StackIndex(*b));
  EXPECT_LT(StackIndex(*b), StackIndex(*c));
  // And Qt's own record of each window's size agrees.
  EXPECT_EQ(Place("A"), "A widget 12x12 native 12x12");
  EXPECT_EQ(Place("B"), "B widget 20x10 native 20x10");
  EXPECT_EQ(Place("C"), "C widget 73x33 native 73x33");

  // A move of a shown window.
  Next(1);
  ASSERT_TRUE(WaitForLine("moved")) << probe_->Stderr();
  EXPECT_TRUE(e2e::WaitFor([&] { return At(200, 310, 20, 10).has_value(); }))
      << probe_->Stdout();
  EXPECT_EQ(Place("B"), "B widget 20x10 native 20x10");

  // Shown again, A comes to the top, where it was.
  Next(2);
  ASSERT_TRUE(WaitForLine("shown again")) << probe_->Stderr();
  std::optional<TopWindow> again;
  ASSERT_TRUE(e2e::WaitFor([&] {
    again = At(40, 300, 12, 12);
    return again.has_value();
  }));
  const auto top = At(100, 290, 73, 33);
  ASSERT_TRUE(top);
  EXPECT_GT(StackIndex(*again), StackIndex(*top));
  EXPECT_EQ(Place("A"), "A widget 12x12 native 12x12");
}

// A shown pooled window given a new size (the counter panel when the
// boards come, a balloon piece with each new text), with or without a new
// place: the server has it where and as large as asked, Qt's own record
// of its size follows, and a press at its far corner reaches it there.
TEST_F(QtX11Test, PooledWindowResizedWhileShownKeepsQtsSizeAndItsClicks) {
  Next(0);
  ASSERT_NO_FATAL_FAILURE(StartProbe());
  ASSERT_TRUE(WaitForLine("shown")) << probe_->Stderr();
  Next(1);
  ASSERT_TRUE(WaitForLine("moved")) << probe_->Stderr();
  Next(2);
  ASSERT_TRUE(WaitForLine("shown again")) << probe_->Stderr();

  struct Change {
    const char* what;
    int x, y, width, height;
  };
  // As the probe makes them, in order.
  const Change changes[] = {{"grown in place", 100, 290, 120, 50},
                            {"moved and shrunk", 300, 200, 50, 20},
                            {"moved back, widened", 100, 290, 90, 20}};
  int step = 3;
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    const std::string size =
        std::to_string(c.width) + "x" + std::to_string(c.height);
    Next(step++);
    ASSERT_TRUE(WaitForLine("changed " + size)) << probe_->Stderr();
    EXPECT_TRUE(e2e::WaitFor([&] {
      return At(c.x, c.y, c.width, c.height).has_value();
    })) << "awaited C at "
        << c.x << "," << c.y << " as " << size << "\n"
        << probe_->Stdout() << Listing();
    EXPECT_EQ(Place("C"), "C widget " + size + " native " + size);
    server_.Click(c.x + c.width - 1, c.y + c.height - 1);
    EXPECT_TRUE(WaitForLine("C down at " + std::to_string(c.width - 1) + "," +
                            std::to_string(c.height - 1)))
        << "awaited C's press at its far corner\n"
        << probe_->Stdout();
  }
}

// A compositor that keeps its own stack (xfwm4's) listens for the
// structure events of every window and restacks a window on each
// ConfigureNotify it hears; one sent by the game with no sibling above
// would put a cell under the desktop. Such a client hears the server's own
// events of the pooled windows, and none sent by the game. And a
// compositor that shadows every window it does not exclude (picom's sample
// configuration) finds each one asking for no shadow.
TEST_F(QtX11Test, PooledWindowsSendOtherClientsNoStructureEventsNorShadows) {
  struct Close {
    void operator()(Display* d) const { XCloseDisplay(d); }
  };
  std::unique_ptr<Display, Close> listener(
      XOpenDisplay(server_.DisplayName().c_str()));
  ASSERT_TRUE(listener);
  Display* l = listener.get();
  ASSERT_NO_FATAL_FAILURE(StartProbe());
  ASSERT_TRUE(WaitForLine("pooled")) << probe_->Stderr();
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  ASSERT_TRUE(
      XQueryTree(l, DefaultRootWindow(l), &root, &parent, &children, &count));
  for (unsigned int i = 0; i < count; ++i) {
    XSelectInput(l, children[i], StructureNotifyMask);
  }
  if (children) XFree(children);
  XSync(l, False);
  Next(0);
  ASSERT_TRUE(WaitForLine("shown")) << probe_->Stderr();
  const auto a = At(40, 300, 12, 12);
  const auto c = At(100, 290, 73, 33);
  ASSERT_TRUE(a && c) << probe_->Stdout() << Listing();

  XSync(l, False);
  int mapped = 0, configured = 0, sent = 0;
  while (XPending(l) > 0) {
    XEvent e;
    XNextEvent(l, &e);
    if (e.xany.send_event) {
      ++sent;
    } else if (e.type == MapNotify) {
      ++mapped;
    } else if (e.type == ConfigureNotify) {
      ++configured;
    }
  }
  // The three windows were placed and raised on the server (mapped while
  // pooled, off screen, or mapped now).
  EXPECT_GE(mapped + configured, 3);
  EXPECT_EQ(sent, 0) << "events sent by the game reached another client";

  // Nor do compositors shadow them: each asks for no shadow.
  for (const TopWindow& w : {*a, *c}) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(l, w.id, XInternAtom(l, "_COMPTON_SHADOW", 0),
                                 0, 1, False, XA_CARDINAL, &type, &format,
                                 &count, &after, &data),
              Success);
    ASSERT_TRUE(data != nullptr && format == 32 && count == 1)
        << w.Describe() << " has no _COMPTON_SHADOW";
    EXPECT_EQ(*reinterpret_cast<unsigned long*>(data), 0u) << w.Describe();
    XFree(data);
  }
}

// A compositing manager that starts while the windows exist, and one that
// goes while they are shown, as another client that takes and leaves the
// screen's _NET_WM_CM_S0: the next window shown, at once after the change
// is heard, and the pool's windows, made again, have the visual that serves
// what runs now (32 bits with alpha under a compositor, the screen's own
// without); a window made under the other one does not come back to the
// pool when it is destroyed; and each window shows its pixels.
TEST_F(QtX11Test, ThePoolFollowsACompositorThatComesAndGoes) {
  Display* d = server_.display();
  const int screenDepth = DefaultDepth(d, DefaultScreen(d));
  ASSERT_NO_FATAL_FAILURE(StartProbe("compositor"));
  ASSERT_TRUE(WaitForLine("step0")) << probe_->Stderr();
  ASSERT_NO_FATAL_FAILURE(ExpectShown("A", 40, 0xFF0000, screenDepth));
  ExpectPoolOfDepth(screenDepth);

  // A compositor starts: its connection owns the selection.
  Display* owner = XOpenDisplay(server_.DisplayName().c_str());
  ASSERT_TRUE(owner);
  const Atom selection = XInternAtom(owner, "_NET_WM_CM_S0", False);
  const Window ownerWindow =
      XCreateSimpleWindow(owner, DefaultRootWindow(owner), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(owner, selection, ownerWindow, CurrentTime);
  XSync(owner, False);
  ASSERT_EQ(XGetSelectionOwner(d, selection), ownerWindow);
  Next(0);
  ASSERT_TRUE(WaitForLine("step1")) << probe_->Stderr();
  EXPECT_NE(probe_->Stdout().find("heard of an owner: 1\n"), std::string::npos)
      << probe_->Stdout();
  ASSERT_NO_FATAL_FAILURE(ExpectShown("B", 60, 0x00FF00, 32));
  // A, made before, went when it was destroyed.
  ExpectPoolOfDepth(32);

  // The compositor ends: its connection closes, and the selection has no
  // owner.
  XCloseDisplay(owner);
  ASSERT_TRUE(
      e2e::WaitFor([&] { return XGetSelectionOwner(d, selection) == 0; }));
  Next(1);
  ASSERT_TRUE(WaitForLine("step2")) << probe_->Stderr();
  EXPECT_NE(probe_->Stdout().find("heard the owner go: 1\n"), std::string::npos)
      << probe_->Stdout();
  ASSERT_NO_FATAL_FAILURE(ExpectShown("C", 80, 0x0000FF, screenDepth));
  ExpectPoolOfDepth(screenDepth);
}

// A server that refuses the connection: no local client may connect any
// more, and the probe has no authorisation to show. Init fails as it does
// without a display (Qt never starts), and standard error holds the
// server's reason, which libxcb prints, and nothing from Qt.
TEST_F(QtX11Test, ARefusedConnectionMakesInitFailWithTheServersReasonAlone) {
  // The family of "non-network local connections" (xhost's "local:"),
  // which X.h does not name.
  constexpr int kFamilyLocalHost = 252;
  XHostAddress local{};
  local.family = kFamilyLocalHost;
  local.length = 0;
  local.address = const_cast<char*>("");
  XRemoveHost(server_.display(), &local);
  XSync(server_.display(), False);
  ASSERT_NO_FATAL_FAILURE(StartProbe("init"));
  const auto status = probe_->WaitExit();
  ASSERT_TRUE(status) << "the probe still runs";
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
  EXPECT_NE(probe_->Stdout().find("init failed\n"), std::string::npos)
      << probe_->Stdout();
  const std::string err = probe_->Stderr();
  EXPECT_NE(err.find("Authorization required"), std::string::npos) << err;
  EXPECT_EQ(err.find("qt."), std::string::npos) << err;
  EXPECT_EQ(err.find("Qt"), std::string::npos) << err;
}

}  // namespace
