// What the contract tests need of a backend beyond platform.h: starting it,
// input as a player gives it, answers from inside blocking calls, and what
// the screen shows. One definition per backend (driver_*.cpp), chosen at
// link time like the backend itself; the tests use nothing else.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace contract {

// Starts the backend once per process; false when it cannot run here.
bool Start();
// Frees what the tests left behind (pumps the events that free destroyed
// windows).
void Settle();
// The backend's name, for messages.
std::string Name();

// A press and release of the left button at the pixel (x, y) relative to
// the window, dispatched before the call returns.
void Click(platform::HWND window, int x, int y);
// A press of `button` (kLeftButton, ...) and its release at (x, y).
void Press(platform::HWND window, int x, int y, int button);
// Uses the close box of a Dialog, as the player would.
void CloseBox(platform::HWND window);

// Runs `action` from inside the next blocking call (ShowModal), once its
// loop runs, as a player acts on a window once it is up.
void WhenModal(std::function<void()> action);
// Chooses an item of the next menu that TrackPopupMenu opens: its caption,
// after the captions of the submenus that lead to it. An empty path
// dismisses the menu.
void ChooseInNextMenu(platform::HMENU menu, std::vector<std::string> path);

// Whether the screen's stacking order can be read here, and whether
// `upper` stands nearer the viewer than `lower` (both shown).
bool KnowsStacking();
bool Above(platform::HWND upper, platform::HWND lower);
// Whether the window's outline covers the pixel (x, y) relative to it, as
// the toolkit or the server has it.
bool Covers(platform::HWND window, int x, int y);
// Whether another program sees the window on the screen now: shown, and at
// least partly inside the screen. On X it is asked over a connection of
// its own, so it tells what the backend has sent to the server, not what
// it still holds back; elsewhere the system's or the toolkit's record.
bool SeenOnScreen(platform::HWND window);

// Tells the backend's windows that the screen changed, as the system does
// on a new resolution or work area, and returns once they have been told.
// False when the backend hears of such changes otherwise (Qt's screen
// events wake a wait themselves) and nothing was told.
bool TellOfScreenChange();
// Whether a message is queued that the next WaitForEvents returns for at
// once.
bool MessageQueued();
// Another program's window that covers the primary monitor, the active one
// as a desktop marks it: fullscreen, no longer fullscreen (still active and
// in front), or gone. False when no such window can be made or told to
// the backend here (then the test has nothing to look at).
enum class Other { Fullscreen, Windowed, Gone };
bool OtherWindow(Other state);
// Whether the window's pixels can reach the screen: shown on it, and not
// beneath that other window.
bool CanBeSeen(platform::HWND window);

}  // namespace contract
