// The version window: the game's name and version, opened modally from the
// menu and centred on the screen at every opening.
#include "version.h"

#include "core/texts.h"
#include "shapes/looks.h"
#include "shapes/pictures.h"
#include "shell/shell.h"

namespace pmk {

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
// The system's window-text colour, for the labels and the dark rule.
constexpr std::uint32_t kWindowText = 0x000000;

const platform::Font kTitleFont{"ＭＳ Ｐ明朝", 9.75, true};
const platform::Font kVersionFont{"Times New Roman", 9.75, true};
const platform::Font kDialogFont{"ＭＳ Ｐゴシック", 9, false};

// The window as loaded: client area 3945 x 1125 twips, its controls in
// twips relative to the client area.
platform::HWND CreateVersionWindow() {
  const platform::HWND window =
      platform::CreateWindow(platform::WindowKind::Dialog, "frm_Version");
  platform::SetWindowCaption(window, Tr(Text::VersionCaption));
  platform::SetWindowIcon(window, PictureOf(Look::Icon));
  platform::SetWindowWidthTwips(window, 3945);
  platform::SetWindowHeightTwips(window, 1125);

  platform::CreateImage(window, 105, 195, 480, 480,
                        PictureOf(Look::Icon));  // Image1
  platform::CreateLabel(window, 645, 150, 2385, 285, Tr(Text::GameName),
                        kTitleFont, kWindowText);  // Label2(0)
  platform::CreateLabel(window, 1515, 525, 1515, 285,
                        Tr(Text::VersionLine, kVersion), kVersionFont,
                        kWindowText);  // Label2(1)
  // Command1, the default button: Enter closes the window as well. Unloading
  // ends the modal loop.
  platform::CreateButton(window, 3075, 120, 795, 345, Tr(Text::Ok), kDialogFont,
                         true, [window] { platform::DestroyWindow(window); });
  // The engraved rule under the version line: white lines with a 2-pixel
  // dark line 15 twips below them, running past both edges; the widths are
  // pixels at 96 dpi, so they grow with the scale.
  const int s = platform::Scale();
  platform::DrawLineTwips(window, -135, 870, 10330, 870, kWhite,
                          s);                                        // Line1(2)
  platform::DrawLineTwips(window, -60, 870, 10330, 870, kWhite, s);  // Line1(4)
  platform::DrawLineTwips(window, -45, 885, 10330, 885, kWindowText,
                          2 * s);  // Line1(3)
  // Both the start button and the counter panel open the menu this way.
  platform::CreateLabel(window, 780, 930, 2775, 225, Tr(Text::MenuNotice),
                        kDialogFont, kWindowText);  // Label1
  return window;
}

// The whole screen, not the work area, with the window's outer size: the
// primary monitor, where the strip stands, whose corner may lie anywhere on
// a desktop of several monitors.
void CentreOnScreen(platform::HWND window) {
  const platform::Rect screen = platform::PrimaryMonitor();
  const double screenWidth =
      (screen.right - screen.left) * platform::TwipsPerPixelX();
  const double screenHeight =
      (screen.bottom - screen.top) * platform::TwipsPerPixelY();
  platform::MoveWindowTwips(
      window,
      screen.left * platform::TwipsPerPixelX() +
          (screenWidth - platform::WindowOuterWidthTwips(window)) / 2,
      screen.top * platform::TwipsPerPixelY() +
          (screenHeight - platform::WindowOuterHeightTwips(window)) / 2);
}

}  // namespace

void frm_Version::ShowModal() {
  const platform::HWND window = CreateVersionWindow();
  CentreOnScreen(window);
  // The close box does what OK does.
  platform::SetCloseHandler(window,
                            [window] { platform::DestroyWindow(window); });
  platform::ShowModal(window);
  // However it closed, nothing of it stays behind.
  if (platform::IsWindow(window)) platform::DestroyWindow(window);
}

}  // namespace pmk
