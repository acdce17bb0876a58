// The counter panel between the boards: the intact ship middles of each
// side, and a right press for the popup menu.
#include <cstdio>
#include <string>
#include <utility>

#include "core/game.h"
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
frmCtrl::frmCtrl() {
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

frmCtrl& frmCtrl::Instance() {
  if (g_frmCtrl == nullptr) g_frmCtrl = new frmCtrl();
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
  if (button == platform::kRightButton) frmMenu::Instance().PopupMenu();
}

// Only a panel that a stage has opened is rewritten: outside a stage there
// is nothing to count, and a panel loaded here would stay hidden with no one
// to close it.
void ShowFleetCounters() {
  if (!frmCtrl::Exists()) return;
  const frmCtrl& panel = frmCtrl::Instance();
  platform::SetControlText(panel.LBLL, TwoDigits(CountMiddles(PlayerBoard)));
  platform::SetControlText(panel.LBLR, TwoDigits(CountMiddles(EnemyBoard)));
}

}  // namespace pmk
