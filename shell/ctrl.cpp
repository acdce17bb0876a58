// The counter panel between the boards: the intact ship middles of each
// side, and a right press for the popup menu.
#include <cassert>
#include <cstdio>
#include <string>
#include <utility>

#include "shapes/looks.h"
#include "shapes/pictures.h"
#include "shapes/shapes.h"
#include "shell/shell.h"

namespace pmk {

namespace {

frmCtrl* g_frmCtrl = nullptr;

constexpr std::uint32_t kWhite = 0xFFFFFF;
const platform::Font kCounterFont{"ＭＳ Ｐゴシック", 8.25, false};

// At least two digits, a leading zero below 10.
std::string TwoDigits(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

}  // namespace

// Each label sits on one of the picture's dark counter boxes.
frmCtrl::frmCtrl(Listener& listener) : listener_(listener) {
  hWnd = platform::CreateWindow(platform::WindowKind::Popup, "frmCtrl");
  platform::SetWindowPicture(hWnd, PictureOf(Look::ControlPanel));
  LBLL = platform::CreateLabel(hWnd, 60, 240, 225, 255, "00", kCounterFont,
                               kWhite);
  LBLR = platform::CreateLabel(hWnd, 855, 240, 225, 255, "00", kCounterFont,
                               kWhite);
  platform::SetMouseDownHandler(
      hWnd, [this](int button, int shift, double x, double y) {
        Form_MouseDown(button, shift, x, y);
      });
  Form_Load();
}

frmCtrl::~frmCtrl() { platform::DestroyWindow(hWnd); }

frmCtrl& frmCtrl::Instance(Listener& listener) {
  if (g_frmCtrl == nullptr) g_frmCtrl = new frmCtrl(listener);
  return *g_frmCtrl;
}

frmCtrl& frmCtrl::Instance() {
  assert(g_frmCtrl != nullptr);
  return *g_frmCtrl;
}

bool frmCtrl::Exists() { return g_frmCtrl != nullptr; }

void frmCtrl::Unload() { delete std::exchange(g_frmCtrl, nullptr); }

void frmCtrl::Form_Load() {
  SizeControlPanel(hWnd);
  ApplyOutline(Look::ControlPanel, hWnd);
}

void frmCtrl::Form_MouseDown(int button, int /*shift*/, double /*x*/,
                             double /*y*/) {
  if (button == platform::kRightButton && frmMenu::Instance().PopupMenu()) {
    listener_.Tell({Input::Kind::EndChosen});
  }
}

// Only a panel that a stage has opened is rewritten: outside a stage there
// is nothing to count, and a panel loaded here would stay hidden with no one
// to close it.
void ShowFleetCounters(const Middles& middles) {
  if (!frmCtrl::Exists()) return;
  const frmCtrl& panel = frmCtrl::Instance();
  platform::SetControlText(panel.LBLL, TwoDigits(middles.player));
  platform::SetControlText(panel.LBLR, TwoDigits(middles.enemy));
}

}  // namespace pmk
