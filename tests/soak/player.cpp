#include "tests/soak/player.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "board/cells.h"
#include "core/game.h"
#include "core/screen.h"
#include "shell/shell.h"
#include "tests/support/fixture.h"

namespace soak {

namespace {

using pmktest::Side;

// The strip along the bottom of the screen where the game's windows stand,
// in pixels: the boards, the counter panel and the start button all lie in
// x 0-360 and within 60 pixels above the screen bottom.
struct Strip {
  int bottom;  // ScreenBottom in pixels
};
Strip CurrentStrip() {
  return {static_cast<int>(pmk::ScreenBottom() / platform::TwipsPerPixelY())};
}

// A left click on the start button's close mark ends the program, which
// the run must not do before its last game; the mark covers window x
// 55-78 of the button in the bottom-left corner, 21 pixels high.
bool OnCloseMark(int x, int y, const Strip& strip) {
  return x >= 50 && x < 84 && y >= strip.bottom - 25 && y < strip.bottom + 2;
}

// A pixel of the window's outline where the window itself takes a press
// (neighbouring cells overlap; their outlines keep them apart), nearest
// the middle first. The shared fixture's search looks at every pixel;
// this one stops at the first that works, which keeps a long run short.
bool PixelOnTop(platform::HWND window, int* x, int* y) {
  const headless::WindowInfo info = headless::Info(window);
  std::vector<platform::Rect> rects = info.region;
  if (!info.hasRegion) rects = {{0, 0, info.width, info.height}};
  std::vector<std::pair<int, int>> pixels;
  for (const platform::Rect& r : rects) {
    for (int py = r.top; py < r.bottom; ++py) {
      for (int px = r.left; px < r.right; ++px) pixels.push_back({px, py});
    }
  }
  const auto distance = [&](const std::pair<int, int>& p) {
    const int dx = 2 * p.first - info.width;
    const int dy = 2 * p.second - info.height;
    return dx * dx + dy * dy;
  };
  const auto nearer = [&](const auto& a, const auto& b) {
    return distance(a) < distance(b);
  };
  // Mostly the pixel nearest the middle takes it; sort only when not.
  const auto best = std::min_element(pixels.begin(), pixels.end(), nearer);
  if (best != pixels.end() &&
      headless::WindowAt(info.left + best->first, info.top + best->second) ==
          window) {
    *x = best->first;
    *y = best->second;
    return true;
  }
  std::stable_sort(pixels.begin(), pixels.end(), nearer);
  for (const auto& [px, py] : pixels) {
    if (headless::WindowAt(info.left + px, info.top + py) == window) {
      *x = px;
      *y = py;
      return true;
    }
  }
  return false;
}

// A click on the cell, if it exists when the click is queued; dispatched
// by the next pump.
void ClickCellNow(Side side, int position) {
  const platform::HWND cell = pmktest::Cell(side, position);
  int x = 0;
  int y = 0;
  if (cell == nullptr || !PixelOnTop(cell, &x, &y)) return;
  headless::ClickWindow(cell, x, y);
}

// A right press on the counter panel opens the popup menu; without a panel
// (between stages) there is nothing to press.
void PressPanelNow() {
  if (!pmk::frmCtrl::Exists()) return;
  const platform::HWND panel = pmk::frmCtrl::Instance().hWnd;
  int x = 0;
  int y = 0;
  if (!PixelOnTop(panel, &x, &y)) return;
  headless::PressWindow(panel, x, y, platform::kRightButton);
}

// Player positions where a ship still fits: column 0-6, four open cells.
std::vector<int> FreeShipPlaces() {
  std::vector<int> places;
  for (int p = 0; p < pmk::kBoardCells; ++p) {
    if (p % 10 > 6) continue;
    bool open = true;
    for (int k = 0; k < 4; ++k)
      open = open && pmktest::TestGame().PlayerBoard[p + k] == pmk::Cell::Water;
    if (open) places.push_back(p);
  }
  return places;
}

std::vector<int> AimableCells() {
  std::vector<int> cells;
  for (int p = 0; p < pmk::EnemyCells.Count(); ++p) {
    if (pmk::CanAim(pmktest::TestGame().EnemyBoard,
                    pmktest::TestGame().EnemyAimed, p)) {
      cells.push_back(p);
    }
  }
  return cells;
}

int Digit(const std::string& state) {
  const char last = state.empty() ? '?' : state.back();
  return last >= '0' && last <= '9' ? last - '0' : -1;
}

// Runs `input` after `depth` further pumps: each step re-queues itself for
// the next pump, as a handler that queues input for "now" does. Noise that
// the run has quieted does nothing.
template <typename Shared>
void Chain(std::shared_ptr<Shared> shared, int depth,
           std::function<void()> input) {
  if (!shared->live) return;
  if (depth <= 0) {
    shared->Landed();
    input();
    return;
  }
  headless::At(headless::kNow, [shared, depth, input = std::move(input)] {
    Chain(shared, depth - 1, input);
  });
}

}  // namespace

void Player::Shared::Landed() {
  const int cells = pmk::PlayerCells.Count();
  if (cells > 0 && cells < pmk::kBoardCells) ++tally.landedInBuild;
  if (InResolution()) ++tally.landedInResolution;
}

// The top pump of a pass runs at the pass's first tick; the resolution's
// first wait begins there too, and its later pumps come after.
bool Player::Shared::InResolution() const {
  return pmktest::TestGame().GameState == "FIRE" &&
         headless::Now() != passStart;
}

Player::Player(std::uint64_t seed)
    : rng_(seed), shared_(std::make_shared<Shared>()) {}

Player::~Player() { Quiet(); }

void Player::Quiet() { shared_->live = false; }

bool Player::Chance(double p) {
  return std::uniform_real_distribution<double>(0, 1)(rng_) < p;
}

int Player::Uniform(int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(rng_);
}

void Player::Later(std::uint32_t tick, int depth, std::function<void()> input) {
  ++shared_->tally.noise;
  std::shared_ptr<Shared> shared = shared_;
  headless::At(tick, [shared, depth, input = std::move(input)] {
    Chain(shared, depth, input);
  });
}

void Player::Act() {
  shared_->passStart = headless::Now();
  SensibleMove();
  if (Chance(0.25)) {
    for (int n = Uniform(1, 3); n > 0; --n) QueueNoise();
  }
  // Now and then the menu during a stage, at once or in the middle of
  // whatever the game does next (animations, timed messages).
  if (pmk::frmCtrl::Exists() && Chance(0.006)) {
    QueueMenuPress(headless::Now() + (Chance(0.5) ? 0 : Uniform(1, 4000)));
  }
}

void Player::SensibleMove() {
  const std::string& state = pmktest::TestGame().GameState.str();
  if (state == "start-dlg") {
    if (!pmk::frmStart::Exists()) return;
    if (Chance(0.05)) {
      pmktest::PressStartButton(platform::kRightButton);  // the menu
    } else if (Chance(0.9)) {
      pmktest::PressStartButton(Chance(0.8) ? platform::kLeftButton
                                            : platform::kMiddleButton);
      // Clicks meant for the cells being built: each lands after its
      // chain's number of pumps, one pump per pair of cells.
      for (int n = Chance(0.3) ? Uniform(1, 3) : 0; n > 0; --n) {
        const Side side = Chance(0.5) ? Side::Player : Side::Enemy;
        const int position = Uniform(0, 49);
        Later(headless::Now(), Uniform(1, 55),
              [side, position] { ClickCellNow(side, position); });
      }
    }
    return;
  }
  const int count = Digit(state);
  if (state.rfind("SET", 0) == 0 && count > 0) {
    const std::vector<int> places = FreeShipPlaces();
    if (!places.empty() && Chance(0.85)) {
      ClickCellNow(Side::Player,
                   places[Uniform(0, static_cast<int>(places.size()) - 1)]);
    } else if (Chance(0.6)) {
      ClickCellNow(Side::Player, Uniform(0, 49));
    }
  } else if (state.rfind("BOM", 0) == 0 && count > 0) {
    const std::vector<int> cells = AimableCells();
    if (!cells.empty() && Chance(0.85)) {
      ClickCellNow(Side::Enemy,
                   cells[Uniform(0, static_cast<int>(cells.size()) - 1)]);
    } else if (Chance(0.6)) {
      ClickCellNow(Chance(0.7) ? Side::Enemy : Side::Player, Uniform(0, 49));
    }
  }
}

void Player::QueueNoise() {
  const std::uint32_t tick =
      headless::Now() + (Chance(0.3) ? 0 : Uniform(1, 4000));
  const int depth = Chance(0.2) ? Uniform(1, 60) : 0;
  const int kind = Uniform(0, 99);
  if (kind < 65) {
    // A press or click at a screen point: mostly in the strip, sometimes
    // anywhere on the screen.
    const Strip strip = CurrentStrip();
    const bool anywhere = kind >= 50;
    const int x = anywhere ? Uniform(0, 1023) : Uniform(0, 360);
    const int y = anywhere ? Uniform(0, 767)
                           : Uniform(strip.bottom - 60, strip.bottom + 1);
    const int b = Uniform(0, 99);
    const int button = b < 70   ? platform::kLeftButton
                       : b < 85 ? platform::kRightButton
                                : platform::kMiddleButton;
    const bool click = Chance(0.5) && !(button == platform::kLeftButton &&
                                        OnCloseMark(x, y, strip));
    Later(tick, depth, [x, y, button, click] {
      if (click) {
        headless::ClickAt(x, y, button);
      } else {
        headless::PressAt(x, y, button);
      }
    });
  } else if (kind < 92) {
    const Side side = Chance(0.5) ? Side::Player : Side::Enemy;
    const int position = Uniform(0, 49);
    Later(tick, depth, [side, position] { ClickCellNow(side, position); });
  } else {
    QueueMenuPress(tick);
  }
}

void Player::QueueMenuPress(std::uint32_t tick) {
  Later(tick, 0, [] { PressPanelNow(); });
}

std::string Player::ChooseFromMenu(const headless::MenuInfo& /*menu*/) {
  PlayerTally& tally = shared_->tally;
  ++tally.menus;
  const int pick = Uniform(0, 99);
  if (pick < 22) {
    ++tally.quits;
    tally.quitsInResolution += shared_->InResolution();
    return "終了";
  }
  if (pick < 52) return "バージョン情報";
  if (pick < 65 && pmk::frmMenu::Exists()) {
    // A high-score item only closes the menu.
    return pmk::frmMenu::Instance().HiscoreCaption(Uniform(0, 4));
  }
  return "";
}

void Player::CloseVersionWindow(platform::HWND window) {
  ++shared_->tally.versionWindows;
  const auto close = [window](int how) {
    // Noise may have clicked its OK button first (it stands in the middle
    // of the screen); a window gone, or another one at the same handle
    // since, is left alone.
    if (!platform::IsWindow(window) ||
        headless::Info(window).name != "frm_Version") {
      return;
    }
    if (how == 0) {
      headless::PressEnter();
    } else if (how == 1) {
      headless::CloseBox(window);
    } else {
      headless::ClickButton(window, "OK");
    }
  };
  const int how = Uniform(0, 2);
  if (Chance(0.5)) {
    close(how);
    return;
  }
  // Later: the modal loop pumps on meanwhile, the clock runs, and the
  // game stands still until the window is gone.
  headless::At(headless::Now() + Uniform(1, 3000),
               [close, how] { close(how); });
}

}  // namespace soak
