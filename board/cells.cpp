// The cell windows of both boards: their creation, looks and places, and the
// building and tearing down of a stage's boards with the counter panel.
#include "board/cells.h"

#include "balloon/balloon.h"
#include "core/screen.h"
#include "shapes/pictures.h"
#include "shapes/shapes.h"
#include "shell/shell.h"

namespace pmk {

Collection<std::unique_ptr<sfrmL>> PlayerCells;
Collection<std::unique_ptr<sfrmR>> EnemyCells;

namespace {

// The screen's anchor that the boards and the panel stand on, from
// BuildBoards until FollowScreen moves them.
StripAnchor g_boardsAnchor;

// A cell window as both classes create it: borderless, a cross-hair pointer,
// its Click forwarded to the cell.
platform::HWND CreateCellWindow(const char* name,
                                platform::ClickHandler onClick) {
  const platform::HWND window =
      platform::CreateWindow(platform::WindowKind::Popup, name);
  platform::SetWindowCursor(
      window, platform::GetStandardCursor(platform::StandardCursor::Cross));
  platform::SetClickHandler(window, std::move(onClick));
  return window;
}

// Placing one new cell: its Index (also the window's tag, so logs name the
// position), place, water look, shown on top.
void PlaceCell(platform::HWND window, std::int32_t& index, int position,
               double left, std::int32_t top) {
  index = position;
  platform::SetWindowTag(window, position);
  platform::MoveWindowTwips(window, left, top);
  GiveLook(window, Look::Water);
  platform::ShowWindow(window, true);
  SetTopmost(window);
}

}  // namespace

sfrmL::sfrmL(Listener& listener) : listener_(listener) {
  hWnd = CreateCellWindow("sfrmL", [this] { Form_Click(); });
  Form_Load();
}

sfrmL::~sfrmL() { platform::DestroyWindow(hWnd); }

void sfrmL::Form_Load() { SizeCell(hWnd); }

sfrmR::sfrmR(Listener& listener) : listener_(listener) {
  hWnd = CreateCellWindow("sfrmR", [this] { Form_Click(); });
  Form_Load();
}

sfrmR::~sfrmR() { platform::DestroyWindow(hWnd); }

void sfrmR::Form_Load() { SizeCell(hWnd); }

// Columns are 150 twips apart; each row lies half a cell to the left of the
// row above it. The left edge is floating point, the top integer.
double PlayerCellLeft(int position) {
  const int row = position / 10;
  const int column = position % 10;
  return kCellWidth * (9 - row) / 2 + 150.0 * column;
}

double EnemyCellLeft(int position) {
  return 16 * kCellWidth + PlayerCellLeft(position);
}

std::int32_t CellTop(std::int32_t screenBottom, int position) {
  return screenBottom - 775 + 152 * (position / 10);
}

namespace {

// The counter panel between the boards, its bottom on the line.
void PlacePanel(platform::HWND panel, const StripAnchor& anchor) {
  platform::MoveWindowTwips(panel, anchor.left + 12 * kCellWidth,
                            anchor.bottom - platform::WindowHeightTwips(panel));
}

// The screen pixel of a window's corner.
int LeftPixels(platform::HWND window) {
  return platform::TwipsToPixelsX(platform::WindowLeftTwips(window));
}
int TopPixels(platform::HWND window) {
  return platform::TwipsToPixelsY(platform::WindowTopTwips(window));
}

}  // namespace

void BuildBoards(Listener& listener) {
  g_boardsAnchor = ScreenAnchor();
  const std::int32_t bottom = g_boardsAnchor.bottom;
  const std::int32_t screenLeft = g_boardsAnchor.left;
  for (int i = 1; i <= kBoardCells; ++i) {
    const int p = i - 1;
    const std::int32_t top = CellTop(bottom, p);

    auto left = std::make_unique<sfrmL>(listener);
    sfrmL& playerCell = *left;
    PlayerCells.Add(std::move(left));
    PlaceCell(playerCell.hWnd, playerCell.Index, p,
              screenLeft + PlayerCellLeft(p), top);

    auto right = std::make_unique<sfrmR>(listener);
    sfrmR& enemyCell = *right;
    EnemyCells.Add(std::move(right));
    PlaceCell(enemyCell.hWnd, enemyCell.Index, p, screenLeft + EnemyCellLeft(p),
              top);

    // The boards appear pair by pair; clicks pumped here meet the state
    // "game", which the rules refuse.
    platform::DoEvents();
  }

  const platform::HWND panel = frmCtrl::Instance(listener).hWnd;
  PlacePanel(panel, g_boardsAnchor);
  platform::ShowWindow(panel, true);
  SetTopmost(panel);
}

void FollowScreen() {
  if (PlayerCells.Empty() && EnemyCells.Empty()) return;
  const StripAnchor anchor = ScreenAnchor();
  if (anchor == g_boardsAnchor) return;
  g_boardsAnchor = anchor;

  // The balloon stands on the first cell of a board: it moves by as many
  // pixels as that cell does.
  const platform::HWND first = PlayerCells.Empty() ? EnemyCells.Item(1)->hWnd
                                                   : PlayerCells.Item(1)->hWnd;
  const int firstX = LeftPixels(first), firstY = TopPixels(first);

  // Each window goes where a stage built on the new anchor puts it: the
  // same offset in twips for all, the rows rounded to pixels as they were.
  for (int i = 1; i <= PlayerCells.Count(); ++i) {
    const int p = PlayerCells.Item(i)->Index;
    platform::MoveWindowTwips(PlayerCells.Item(i)->hWnd,
                              anchor.left + PlayerCellLeft(p),
                              CellTop(anchor.bottom, p));
  }
  for (int i = 1; i <= EnemyCells.Count(); ++i) {
    const int p = EnemyCells.Item(i)->Index;
    platform::MoveWindowTwips(EnemyCells.Item(i)->hWnd,
                              anchor.left + EnemyCellLeft(p),
                              CellTop(anchor.bottom, p));
  }
  if (frmCtrl::Exists()) PlacePanel(frmCtrl::Instance().hWnd, anchor);
  MoveBalloonBy(LeftPixels(first) - firstX, TopPixels(first) - firstY);
}

platform::HWND CellWindow(Side side, int position) {
  if (side == Side::Enemy) {
    return EnemyCells.Empty() ? nullptr : EnemyCells.Item(position + 1)->hWnd;
  }
  return PlayerCells.Empty() ? nullptr : PlayerCells.Item(position + 1)->hWnd;
}

void ShowLook(Side side, int position, Look look) {
  const platform::HWND window = CellWindow(side, position);
  if (window != nullptr) GiveLook(window, look);
}

void ClearBoards() {
  // Unloaded pair by pair, the computer's cell first. Cells that do not
  // exist (no boards, or a partial set) are skipped, so the teardown also
  // serves a game that never built its boards.
  for (int p = 0; p < kBoardCells; ++p) {
    if (p < EnemyCells.Count()) EnemyCells.Item(p + 1).reset();
    if (p < PlayerCells.Count()) PlayerCells.Item(p + 1).reset();
  }
  EnemyCells.Clear();
  PlayerCells.Clear();
  frmCtrl::Unload();
}

}  // namespace pmk
