// The start button in the bottom-left corner between games: the warship
// starts a game, the close mark quits, a right press opens the menu.
#include <cassert>
#include <utility>

#include "shapes/looks.h"
#include "shapes/pictures.h"
#include "shapes/shapes.h"
#include "shell/shell.h"

namespace pmk {

namespace {

frmStart* g_frmStart = nullptr;

constexpr std::uint32_t kWhite = 0xFFFFFF;

}  // namespace

// Two transparent zones split the window: the warship left of 825 twips,
// the close mark from 825 to 1170. The rightmost 30 twips belong to the
// window itself, which handles nothing.
frmStart::frmStart(Listener& listener) : listener_(listener) {
  hWnd = platform::CreateWindow(platform::WindowKind::Popup, "frmStart");
  platform::SetWindowBackColor(hWnd, kWhite);
  platform::SetWindowPicture(hWnd, PictureOf(Look::StartButton));
  Label1_0 = platform::CreateClickZone(
      hWnd, -75, -15, 900, 420, HandCursor(),
      [this](int button, int shift, double x, double y) {
        Label1_MouseDown(0, button, shift, x, y);
      },
      nullptr);
  Label2 = platform::CreateClickZone(hWnd, 825, -15, 345, 420, HandCursor(),
                                     nullptr, [this] { Label2_Click(); });
  Form_Load();
}

frmStart::~frmStart() { platform::DestroyWindow(hWnd); }

frmStart& frmStart::Instance(Listener& listener) {
  if (g_frmStart == nullptr) g_frmStart = new frmStart(listener);
  return *g_frmStart;
}

frmStart& frmStart::Instance() {
  assert(g_frmStart != nullptr);
  return *g_frmStart;
}

bool frmStart::Exists() { return g_frmStart != nullptr; }

void frmStart::Unload() { delete std::exchange(g_frmStart, nullptr); }

void frmStart::Form_Load() {
  SizeStartButton(hWnd);
  ApplyOutline(Look::StartButton, hWnd);
}

// A game starts on the press, with any button but the right one.
void frmStart::Label1_MouseDown(int /*index*/, int button, int /*shift*/,
                                double /*x*/, double /*y*/) {
  if (button == platform::kRightButton) {
    if (frmMenu::Instance().PopupMenu()) {
      listener_.Tell({Input::Kind::EndChosen});
    }
  } else {
    listener_.Tell({Input::Kind::Start});
  }
}

void frmStart::Label2_Click() { listener_.Tell({Input::Kind::Close}); }

}  // namespace pmk
