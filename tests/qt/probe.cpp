// A tiny program on the Qt backend for tests that need a process of their
// own. Modes:
//   init           Init; prints "init ok" or "init failed", then the
//                  platform and scaling variables as Init left them; exits 0.
//   term           Init, shows a window, prints "ready", then idles in the
//                  event pump until a signal ends it.
//   exit <code>    Init, shows a window, ExitProcess(code).
//   fonts          Init, shows a window, then measures a text; prints
//                  whether the font faces had been chosen before and after.
//   pool           Init, waits until the idle work is done, destroys the
//                  window it showed first, says
//                  "pooled" and waits for "next0", then shows
//                  three Popups from the window pool as the game shows its
//                  cells, moves one, hides and shows another, printing
//                  each step and Qt's own view of the windows, and waiting
//                  after each for a file "next<n>" in its folder; then
//                  gives the shown window C new places and sizes, one a
//                  step, printing each and C's presses; then idles until
//                  a signal ends it.
//   compositor     Init, waits until the idle work is done, then shows
//                  pooled Popups while the test hands the compositing
//                  manager's selection around: "A" (made before any
//                  owner); after "next0", once it has heard of an owner,
//                  "B" and A destroyed; after "next1", once it has heard
//                  the owner go, "C" and B destroyed. Each is shown at once,
//                  before any idle work. Prints each window's id and each
//                  step ("step<n>") once the pool is full again, then
//                  idles.
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/qt/test_access.h"

namespace {

const char* Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "(unset)";
}

platform::HWND ShowAWindow() {
  platform::HWND w =
      platform::CreateWindow(platform::WindowKind::Popup, "probe");
  platform::SetWindowWidthTwips(w, 180);
  platform::SetWindowHeightTwips(w, 180);
  platform::ShowWindow(w, true);
  platform::DoEvents();
  return w;
}

// Pumps events until the test has looked: the file "next<step>" exists.
void AwaitNext(int step) {
  const std::string name = "next" + std::to_string(step);
  for (int i = 0; i < 20000; ++i) {
    if (FILE* f = std::fopen(name.c_str(), "r")) {
      std::fclose(f);
      return;
    }
    platform::WaitForEvents(10);
  }
}

// The size Qt has for the window, the widget's and its QWindow's. (The
// place is the backend's: a pooled window is placed without Qt.)
void PrintPlace(const char* name, platform::HWND w) {
  const QWidget* widget = qtb::WidgetOf(w);
  const QSize g = widget->size();
  const QSize n = widget->windowHandle()->geometry().size();
  std::printf("%s widget %dx%d native %dx%d\n", name, g.width(), g.height(),
              n.width(), n.height());
}

// `early` is a shown Popup made before the pool, as the start button is.
void ShowPooledWindows(platform::HWND early) {
  for (int round = 0; round < 1000 && qtb::IdleWorkPending(); ++round) {
    platform::WaitForEvents(platform::INFINITE);
  }
  const QWidget* earlyWidget = qtb::WidgetOf(early);
  platform::DestroyWindow(early);
  platform::DoEvents();
  const int pooled = qtb::PooledWindowCount();
  // The pool's native windows exist now, none of them mapped.
  std::printf("pooled\n");
  std::fflush(stdout);
  AwaitNext(0);
  struct Placement {
    const char* name;
    int x, y, width, height;
  };
  const Placement placements[] = {
      {"A", 40, 300, 12, 12}, {"B", 60, 300, 20, 10}, {"C", 100, 290, 73, 33}};
  std::vector<platform::HWND> windows;
  for (const Placement& place : placements) {
    platform::HWND w =
        platform::CreateWindow(platform::WindowKind::Popup, place.name);
    platform::SetWindowWidthTwips(w, place.width * platform::TwipsPerPixelX());
    platform::SetWindowHeightTwips(w,
                                   place.height * platform::TwipsPerPixelY());
    platform::MoveWindowTwips(w, place.x * platform::TwipsPerPixelX(),
                              place.y * platform::TwipsPerPixelY());
    if (windows.empty()) {
      // An outline: the left half only.
      const std::int32_t record[] = {32, 1, 1, 16, 0, 0, 12, 12, 0, 0, 6, 12};
      platform::SetWindowRgn(
          w,
          platform::ExtCreateRegion(&platform::kIdentityXform, sizeof record,
                                    record),
          1);
    }
    platform::ShowWindow(w, true);
    platform::SetWindowPos(w, platform::HWND_TOPMOST, 0, 0, 0, 0, 0x43);
    windows.push_back(w);
    platform::DoEvents();
  }
  std::printf("taken from the pool: %d\n", pooled - qtb::PooledWindowCount());
  int given = 0;
  for (platform::HWND w : windows) given += qtb::WidgetOf(w) == earlyWidget;
  std::printf("given the early window's widget: %d\n", given);
  // Whatever the server has to say of the windows comes in these waits.
  for (int i = 0; i < 20; ++i) platform::WaitForEvents(5);
  for (int i = 0; i < 3; ++i) PrintPlace(placements[i].name, windows[i]);
  std::printf("shown\n");
  std::fflush(stdout);
  AwaitNext(1);
  platform::MoveWindowTwips(windows[1], 200 * platform::TwipsPerPixelX(),
                            310 * platform::TwipsPerPixelY());
  for (int i = 0; i < 20; ++i) platform::WaitForEvents(5);
  PrintPlace("B", windows[1]);
  std::printf("moved\n");
  std::fflush(stdout);
  AwaitNext(2);
  platform::ShowWindow(windows[0], false);
  platform::DoEvents();
  platform::ShowWindow(windows[0], true);
  for (int i = 0; i < 20; ++i) platform::WaitForEvents(5);
  PrintPlace("A", windows[0]);
  std::printf("shown again\n");
  std::fflush(stdout);

  // C's presses, where they land in it (pixels).
  platform::SetMouseDownHandler(windows[2], [](int, int, double x, double y) {
    std::printf("C down at %d,%d\n",
                static_cast<int>(x / platform::TwipsPerPixelX()),
                static_cast<int>(y / platform::TwipsPerPixelY()));
    std::fflush(stdout);
  });
  // Grown where it stands (the panel when the boards come), moved and shrunk
  // (a balloon piece with a shorter text), moved back and widened alone.
  const Placement changes[] = {{"C", 100, 290, 120, 50},
                               {"C", 300, 200, 50, 20},
                               {"C", 100, 290, 90, 20}};
  int step = 3;
  for (const Placement& change : changes) {
    AwaitNext(step++);
    platform::MoveWindowTwips(windows[2], change.x * platform::TwipsPerPixelX(),
                              change.y * platform::TwipsPerPixelY());
    platform::SetWindowWidthTwips(windows[2],
                                  change.width * platform::TwipsPerPixelX());
    platform::SetWindowHeightTwips(windows[2],
                                   change.height * platform::TwipsPerPixelY());
    for (int i = 0; i < 20; ++i) platform::WaitForEvents(5);
    PrintPlace("C", windows[2]);
    std::printf("changed %dx%d\n", change.width, change.height);
    std::fflush(stdout);
  }
}

// Waits, pumping events, until the backend has heard whether a compositing
// manager runs, as `active` says. Timed waits do no idle work, so the pool
// stays as it was.
bool AwaitCompositor(bool active) {
  for (int i = 0; i < 6000 && qtb::CompositorFollowed() != active; ++i) {
    platform::WaitForEvents(10);
  }
  return qtb::CompositorFollowed() == active;
}

void FinishIdleWork() {
  for (int round = 0; round < 1000 && qtb::IdleWorkPending(); ++round) {
    platform::WaitForEvents(platform::INFINITE);
  }
}

// A cell-sized Popup, taken from the pool, with a back colour, shown at
// (x, 100); prints "<name> <window id>".
platform::HWND ShowPooled(const char* name, int x, std::uint32_t rgb) {
  platform::HWND w = platform::CreateWindow(platform::WindowKind::Popup, name);
  platform::SetWindowWidthTwips(w, 12 * platform::TwipsPerPixelX());
  platform::SetWindowHeightTwips(w, 12 * platform::TwipsPerPixelY());
  platform::MoveWindowTwips(w, x * platform::TwipsPerPixelX(),
                            100 * platform::TwipsPerPixelY());
  platform::SetWindowBackColor(w, rgb);
  platform::ShowWindow(w, true);
  platform::SetWindowPos(w, platform::HWND_TOPMOST, 0, 0, 0, 0, 0x43);
  platform::DoEvents();
  std::printf("%s %lu\n", name,
              static_cast<unsigned long>(qtb::WidgetOf(w)->winId()));
  return w;
}

void Step(int n) {
  std::printf("pooled %d\nstep%d\n", qtb::PooledWindowCount(), n);
  std::fflush(stdout);
}

// Each window is shown as soon as the change is heard, before any idle
// work; the pool is filled again before the step is reported.
void FollowCompositor() {
  FinishIdleWork();
  platform::HWND a = ShowPooled("A", 40, 0xFF0000);
  Step(0);
  AwaitNext(0);
  std::printf("heard of an owner: %d\n", AwaitCompositor(true) ? 1 : 0);
  platform::HWND b = ShowPooled("B", 60, 0x00FF00);
  platform::DestroyWindow(a);
  platform::DoEvents();
  FinishIdleWork();
  Step(1);
  AwaitNext(1);
  std::printf("heard the owner go: %d\n", AwaitCompositor(false) ? 1 : 0);
  ShowPooled("C", 80, 0x0000FF);
  platform::DestroyWindow(b);
  platform::DoEvents();
  FinishIdleWork();
  Step(2);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "init";
  const bool ok = platform::Init(argc, argv);
  if (mode == "init") {
    std::printf("init %s\n", ok ? "ok" : "failed");
    std::printf("QT_QPA_PLATFORM=%s\n", Env("QT_QPA_PLATFORM"));
    std::printf("QT_ENABLE_HIGHDPI_SCALING=%s\n",
                Env("QT_ENABLE_HIGHDPI_SCALING"));
    std::printf("QT_SCALE_FACTOR=%s\n", Env("QT_SCALE_FACTOR"));
    if (ok) platform::Shutdown();
    return 0;
  }
  if (!ok) return 2;
  platform::HWND shown = ShowAWindow();
  if (mode == "term") {
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) platform::WaitForEvents(platform::INFINITE);
  }
  if (mode == "exit" && argc > 2) platform::ExitProcess(std::atoi(argv[2]));
  if (mode == "pool") {
    ShowPooledWindows(shown);
    for (;;) platform::WaitForEvents(platform::INFINITE);
  }
  if (mode == "compositor") {
    FollowCompositor();
    for (;;) platform::WaitForEvents(platform::INFINITE);
  }
  if (mode == "fonts") {
    std::printf("chosen after a window: %d\n", qtb::FontsChosen() ? 1 : 0);
    platform::TextWidthTwips({"ＭＳ Ｐゴシック", 9, false}, "爆弾");
    std::printf("chosen after a text: %d\n", qtb::FontsChosen() ? 1 : 0);
    platform::Shutdown();
    return 0;
  }
  return 3;
}
