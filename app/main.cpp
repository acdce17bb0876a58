// pmk: a naval battle game along the bottom edge of the screen.
#include <cstdio>
#include <cstring>

#include "game/session.h"
#include "platform/platform.h"
#include "version.h"

namespace {

// Printed whole by main for --help, on standard output; an unknown option gets only a one-line
// hint on standard error.
constexpr const char* kUsage =
    "Usage: pmk [--help | --version]\n"
    "A naval battle game along the bottom edge of the screen, on X11.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Without options the game starts: press the warship of the start button\n"
    "in the bottom-left corner. The five best scores are kept in PMK.ini.\n"
    "\n"
    "On a high-density screen the game draws every pixel as a square of\n"
    "2, 3 or more, the whole number nearest the screen's DPI / 96 (Xft.dpi);\n"
    "PMK_SCALE=1 to 4 in the environment chooses the scale instead.\n"
    "\n"
    "The texts are Japanese, or English where the locale asks for it\n"
    "(LANGUAGE=en, LANG=en_US.UTF-8); see pmk(6).\n";

}  // namespace

int main(int argc, char** argv) {
  // The game itself takes no arguments; these two answer without a display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 ||
        std::strcmp(argv[i], "--version") == 0)
      continue;
    std::fprintf(stderr, "pmk: unknown option '%s' (try 'pmk --help')\n",
                 argv[i]);
    return 2;
  }
  if (argc > 1) {
    if (std::strcmp(argv[1], "--version") == 0)
      std::printf("pmk %s\n", pmk::kVersion);
    else
      std::fputs(kUsage, stdout);
    return 0;
  }
  if (!platform::Init(argc, argv)) {
    std::fputs(
        "pmk: no X display to show the game on: the game needs X11 or "
        "XWayland (is DISPLAY set?)\n",
        stderr);
    return 1;
  }
  // A second start on the same display: the running game comes forward
  // instead of a second strip over the first.
  if (!platform::ClaimDesktop()) {
    std::fputs(
        "pmk: the game is already running on this display; it has been "
        "brought to the front\n",
        stderr);
    platform::Shutdown();
    return 0;
  }
  pmk::Main();
  platform::Shutdown();
  return 0;
}
