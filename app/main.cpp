// pmk: a naval battle game along the bottom edge of the screen.
#include <cstdio>

#include "game/driver.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  if (!platform::Init(argc, argv)) {
    std::fputs("pmk: no X display to show the game on (is DISPLAY set?)\n",
               stderr);
    return 1;
  }
  pmk::Main();
  platform::Shutdown();
  return 0;
}
