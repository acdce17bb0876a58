// The speech balloon: a left end piece frmL, a centre piece frmC with the
// text and a right end piece frmR, side by side above the boards.
#include "balloon/balloon.h"

#include <utility>

#include "core/screen.h"
#include "shapes/looks.h"
#include "shapes/shapes.h"

namespace pmk {

bool BalloonShapesLoaded = false;
const platform::Font kBalloonFont{"ＭＳ Ｐゴシック", 8.25, false};

namespace {

frmL* g_frmL = nullptr;
frmC* g_frmC = nullptr;
frmR* g_frmR = nullptr;

constexpr std::uint32_t kWhite = 0xFFFFFF;
// The system's window-text colour, for the text and the two lines.
constexpr std::uint32_t kWindowText = 0x000000;

// The end pictures are 18 pixels high; their body spans rows 1 to 15, with
// the border in rows 1 and 15 at the seams. The centre piece therefore
// starts one picture row below the end pieces and is 15 rows high, and its
// lines on its rows 0 and 14 continue the border rows. At 15 twips per pixel
// this is the 10-twip drop and the 220-twip height the balloon is designed
// with; it is kept in picture rows of platform::Scale() device pixels each,
// so the pieces meet at every number of twips per pixel.
constexpr int kBodyTopRow = 1;
constexpr int kBodyRows = 15;
// A new end piece is 150 twips high, and the balloon stands on the anchor
// less that height, whether or not one is up already.
constexpr double kNewPieceHeight = 150;
// Where the text stands on the centre piece, in twips.
constexpr double kTextTop = 40;

// The end pieces' looks for one direction (see shapes/looks.h). A piece is
// as large as its picture in pixels: 270 twips high and 120 (8 px) or 105
// (7 px) twips wide at 15 twips per pixel.
struct EndLooks {
  Look left;   // frmL
  Look right;  // frmR
};
// Direction 0: the tail at the lower left; direction 1: at the lower right.
constexpr EndLooks kEndLooks[2] = {{Look::BalloonLeftTail, Look::BalloonRight},
                                   {Look::BalloonLeft, Look::BalloonRightTail}};

double PixelsToTwipsX(int pixels) {
  return pixels * platform::TwipsPerPixelX();
}
double PixelsToTwipsY(int pixels) {
  return pixels * platform::TwipsPerPixelY();
}
int WidthPixels(platform::HWND window) {
  return platform::TwipsToPixelsX(platform::WindowWidthTwips(window));
}
int HeightPixels(platform::HWND window) {
  return platform::TwipsToPixelsY(platform::WindowHeightTwips(window));
}

void GiveEndLook(platform::HWND piece, Look look) {
  const platform::HPICTURE picture = PictureOf(look);
  const int s = platform::Scale();
  platform::SetWindowPicture(piece, picture);
  platform::SetWindowHeightTwips(
      piece, PixelsToTwipsY(s * platform::PictureHeight(picture)));
  platform::SetWindowWidthTwips(
      piece, PixelsToTwipsX(s * platform::PictureWidth(picture)));
  ApplyOutline(look, piece);
}

// The end pieces as a forms toolkit creates them: borderless, disabled so
// that clicks and keys pass them by.
platform::HWND CreatePiece(const char* name, const char* caption) {
  const platform::HWND window =
      platform::CreateWindow(platform::WindowKind::Popup, name);
  platform::SetWindowCaption(window, caption);
  platform::EnableWindow(window, false);
  return window;
}

// A new end piece: its first picture, as wide as it, 150 twips high.
platform::HWND CreateEndPiece(const char* name, const char* caption,
                              Look look) {
  const platform::HWND window = CreatePiece(name, caption);
  const platform::HPICTURE picture = PictureOf(look);
  platform::SetWindowPicture(window, picture);
  platform::SetWindowWidthTwips(
      window,
      PixelsToTwipsX(platform::Scale() * platform::PictureWidth(picture)));
  platform::SetWindowHeightTwips(window, kNewPieceHeight);
  return window;
}

}  // namespace

frmL::frmL() { hWnd = CreateEndPiece("frmL", "LEFT", Look::BalloonLeftTail); }
frmL::~frmL() { platform::DestroyWindow(hWnd); }
frmL& frmL::Instance() {
  if (g_frmL == nullptr) g_frmL = new frmL();
  return *g_frmL;
}
bool frmL::Exists() { return g_frmL != nullptr; }
void frmL::Unload() { delete std::exchange(g_frmL, nullptr); }

frmC::frmC() {
  hWnd = CreatePiece("frmC", "CENTER");
  platform::SetWindowBackColor(hWnd, kWhite);
}
frmC::~frmC() { platform::DestroyWindow(hWnd); }
frmC& frmC::Instance() {
  if (g_frmC == nullptr) g_frmC = new frmC();
  return *g_frmC;
}
bool frmC::Exists() { return g_frmC != nullptr; }
void frmC::Unload() { delete std::exchange(g_frmC, nullptr); }

frmR::frmR() { hWnd = CreateEndPiece("frmR", "RIGHT", Look::BalloonRight); }
frmR::~frmR() { platform::DestroyWindow(hWnd); }
frmR& frmR::Instance() {
  if (g_frmR == nullptr) g_frmR = new frmR();
  return *g_frmR;
}
bool frmR::Exists() { return g_frmR != nullptr; }
void frmR::Unload() { delete std::exchange(g_frmR, nullptr); }

namespace {

// The end looks the pieces have (0 or 1), or -1 while they keep their first
// pictures; a balloon of the same direction gives them nothing again.
int g_endDirection = -1;

// Each change is made only where it changes something, so a new message
// costs the text, the pieces that move and their lift to top-most.
void SizePiece(platform::HWND piece, int widthPx, int heightPx) {
  if (WidthPixels(piece) != widthPx) {
    platform::SetWindowWidthTwips(piece, PixelsToTwipsX(widthPx));
  }
  if (HeightPixels(piece) != heightPx) {
    platform::SetWindowHeightTwips(piece, PixelsToTwipsY(heightPx));
  }
}
void MovePiece(platform::HWND piece, int x, int y) {
  if (platform::TwipsToPixelsX(platform::WindowLeftTwips(piece)) != x ||
      platform::TwipsToPixelsY(platform::WindowTopTwips(piece)) != y) {
    platform::MoveWindowTwips(piece, PixelsToTwipsX(x), PixelsToTwipsY(y));
  }
  SetTopmost(piece);
}

}  // namespace

void ShowBalloon(const std::string& text, double x, double y, int direction) {
  // 1. A clean centre piece.
  const platform::HWND centre = frmC::Instance().hWnd;
  platform::ClearDrawing(centre);

  // 2. The end pieces' outlines, once.
  if (!BalloonShapesLoaded) {
    LoadBalloonShapes();
    BalloonShapesLoaded = true;
  }

  // 3. The balloon stands on the anchor by a new end piece's height, in the
  // whole pixels the platform gives it.
  const platform::HWND left = frmL::Instance().hWnd;
  y -= PixelsToTwipsY(platform::TwipsToPixelsY(kNewPieceHeight));

  // 4. The centre piece exactly as wide as its text.
  const int s = platform::Scale();
  SizePiece(
      centre,
      platform::TwipsToPixelsX(platform::TextWidthTwips(kBalloonFont, text)),
      s * kBodyRows);
  platform::DrawTextTwips(centre, 0, kTextTop, text, kBalloonFont, kWindowText);

  // 5. The end pieces for the direction; any other value keeps them as
  // they are.
  const platform::HWND right = frmR::Instance().hWnd;
  if ((direction == 0 || direction == 1) && direction != g_endDirection) {
    GiveEndLook(left, kEndLooks[direction].left);
    GiveEndLook(right, kEndLooks[direction].right);
    g_endDirection = direction;
  }

  // Places are worked out in whole pixels from the sizes the windows have,
  // so the pieces touch and the lines meet the border rows however the
  // anchor's twips round.
  const int leftWidth = WidthPixels(left);
  const int centreWidth = WidthPixels(centre);
  int xPx = platform::TwipsToPixelsX(x);
  const int yPx = platform::TwipsToPixelsY(y);

  // 6. Direction 1 puts the right piece at the anchor.
  if (direction == 1) xPx -= leftWidth + centreWidth;

  // 7. The top border and the bottom border of the centre piece, one
  // picture row each: a line grows down from its row.
  const double centreWidthTwips = platform::WindowWidthTwips(centre);
  const double bottomRow = PixelsToTwipsY(HeightPixels(centre) - s);
  platform::DrawLineTwips(centre, 0, 0, centreWidthTwips, 0, kWindowText, s);
  platform::DrawLineTwips(centre, 0, bottomRow, centreWidthTwips, bottomRow,
                          kWindowText, s);

  // 8-10. Side by side, each lifted to top-most (which shows it).
  MovePiece(left, xPx, yPx);
  MovePiece(centre, xPx + leftWidth, yPx + s * kBodyTopRow);
  MovePiece(right, xPx + leftWidth + centreWidth, yPx);
}

void HideBalloon() {
  if (frmL::Exists()) platform::ShowWindow(frmL::Instance().hWnd, false);
  if (frmC::Exists()) platform::ShowWindow(frmC::Instance().hWnd, false);
  if (frmR::Exists()) platform::ShowWindow(frmR::Instance().hWnd, false);
}

bool BalloonUp() {
  return frmC::Exists() && platform::IsWindowVisible(frmC::Instance().hWnd);
}

void CloseBalloon() {
  frmL::Unload();
  frmC::Unload();
  frmR::Unload();
  g_endDirection = -1;
}

void MoveBalloonBy(int dxPixels, int dyPixels) {
  if (dxPixels == 0 && dyPixels == 0) return;
  const auto move = [&](platform::HWND piece) {
    const int x = platform::TwipsToPixelsX(platform::WindowLeftTwips(piece));
    const int y = platform::TwipsToPixelsY(platform::WindowTopTwips(piece));
    platform::MoveWindowTwips(piece, PixelsToTwipsX(x + dxPixels),
                              PixelsToTwipsY(y + dyPixels));
  };
  if (frmL::Exists()) move(frmL::Instance().hWnd);
  if (frmC::Exists()) move(frmC::Instance().hWnd);
  if (frmR::Exists()) move(frmR::Instance().hWnd);
}

void ShowTimedMessage(const std::string& text, std::int32_t ms,
                      const std::optional<BalloonAnchor>& anchor) {
  if (anchor) ShowBalloon(text, anchor->x, anchor->y, 0);
  Wait(ms);
  HideBalloon();
}

}  // namespace pmk
