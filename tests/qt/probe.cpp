// A tiny program on the Qt backend for tests that need a process of their
// own. Modes:
//   init           Init; prints "init ok" or "init failed", then the
//                  platform and scaling variables as Init left them; exits 0.
//   term           Init, shows a window, prints "ready", then idles in the
//                  event pump until a signal ends it.
//   exit <code>    Init, shows a window, ExitProcess(code).
//   fonts          Init, shows a window, then measures a text; prints
//                  whether the font faces had been chosen before and after.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/qt/test_access.h"

namespace {

const char* Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "(unset)";
}

void ShowAWindow() {
  platform::HWND w =
      platform::CreateWindow(platform::WindowKind::Popup, "probe");
  platform::SetWindowWidthTwips(w, 180);
  platform::SetWindowHeightTwips(w, 180);
  platform::ShowWindow(w, true);
  platform::DoEvents();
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
  ShowAWindow();
  if (mode == "term") {
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) platform::WaitForEvents(platform::INFINITE);
  }
  if (mode == "exit" && argc > 2) platform::ExitProcess(std::atoi(argv[2]));
  if (mode == "fonts") {
    std::printf("chosen after a window: %d\n", qtb::FontsChosen() ? 1 : 0);
    platform::TextWidthTwips({"ＭＳ Ｐゴシック", 9, false}, "爆弾");
    std::printf("chosen after a text: %d\n", qtb::FontsChosen() ? 1 : 0);
    platform::Shutdown();
    return 0;
  }
  return 3;
}
