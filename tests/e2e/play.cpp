#include "tests/e2e/play.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace e2e::game {
namespace {

using Clock = std::chrono::steady_clock;

// The screen strip that holds both boards, the panel and the balloon: the
// 98 pixels at 96 dpi above the bottom, scaled.
int StripTop() { return ViewBottom() - 98 * ViewScale(); }

// The left counter (intact middles of the player's fleet) in the panel, in
// pixels at 96 dpi.
constexpr PixelRect kLeftCounter = {4, 16, 15, 17};

int Index(Board board) { return board == Board::Player ? 0 : 1; }

const int kWater = LookOf(0), kWreck = LookOf(1), kMiss = LookOf(2),
          kAimed = LookOf(3), kBow = LookOf(4), kFirstMiddle = LookOf(6),
          kSecondMiddle = LookOf(7), kStern = LookOf(8);

bool Lasting(int look) {
  return look == kWater || look == kWreck || look == kMiss || look == kBow ||
         look == kFirstMiddle || look == kSecondMiddle || look == kStern;
}

bool ShipLook(int look) {
  return look == kBow || look == kFirstMiddle || look == kSecondMiddle ||
         look == kStern;
}

std::string Name(Board board, int p) {
  return (board == Board::Player ? "player cell " : "computer cell ") +
         std::to_string(p);
}

std::string Names(const std::vector<int>& looks) {
  std::string s;
  for (int row = 0; row < 5; ++row) {
    s += "  row " + std::to_string(row) + ": " +
         LookNames(looks, row * 10, 10) + "\n";
  }
  return s;
}

std::optional<TopWindow> MessageBoxIn(const std::vector<TopWindow>& stack) {
  for (const TopWindow& w : stack) {
    if (!w.overrideRedirect &&
        (w.utf8Name == kGameTitle || w.name == kGameTitle)) {
      return w;
    }
  }
  return std::nullopt;
}

}  // namespace

int Sight::Count(Board board, int sprite) const {
  const auto& l = Of(board);
  return static_cast<int>(std::count(l.begin(), l.end(), LookOf(sprite)));
}

bool Sight::Settled() const {
  for (const auto& board : looks) {
    if (board.size() != 50) return false;
    for (int look : board) {
      if (!Lasting(look)) return false;
    }
  }
  return true;
}

std::string PanelDifference(const Sight& s) {
  if (!s.panel) return "no panel";
  const int k = ViewScale();
  const std::vector<PixelRect> counters = {{4 * k, 16 * k, 15 * k, 17 * k},
                                           {57 * k, 16 * k, 15 * k, 17 * k}};
  const std::string difference = CompareWithPicture(
      *s.panel, OutlineMask(pmk::Look::ControlPanel, kPanelWidth, kPanelHeight),
      pmk::ControlPanelGrid(), XServer::VisibleMask(*s.panel, s.stack), s.strip,
      counters);
  return difference.empty() ? "" : "the panel: " + difference;
}

std::string Unseen(const Sight& s) {
  std::ostringstream out;
  if (s.startButton) {
    const std::string d = CompareWithPicture(
        *s.startButton,
        OutlineMask(pmk::Look::StartButton, kStartWidth, kStartHeight),
        pmk::StartButtonGrid(), XServer::VisibleMask(*s.startButton, s.stack),
        s.strip);
    if (!d.empty()) out << "the start button: " << d << "\n";
  }
  if (s.panel) {
    const std::string d = PanelDifference(s);
    if (!d.empty()) out << d << "\n";
  }
  if (s.balloon.size() == 3) {
    // Each end shows one of its two pictures: with the tail or without.
    const auto end = [&](const TopWindow& piece, pmk::Look a, int ka,
                         pmk::Look b, int kb) {
      const int w = piece.width / ViewScale(), h = piece.height / ViewScale();
      const Mask visible = XServer::VisibleMask(piece, s.stack);
      const std::string first =
          CompareWithPicture(piece, OutlineMask(a, w, h),
                             pmk::BalloonEndGrid(ka), visible, s.strip);
      if (first.empty()) return first;
      const std::string second =
          CompareWithPicture(piece, OutlineMask(b, w, h),
                             pmk::BalloonEndGrid(kb), visible, s.strip);
      return second.empty() ? second : first;
    };
    const std::string left = end(s.balloon[0], pmk::Look::BalloonLeftTail, 0,
                                 pmk::Look::BalloonLeft, 2);
    const std::string right = end(s.balloon[2], pmk::Look::BalloonRight, 1,
                                  pmk::Look::BalloonRightTail, 3);
    if (!left.empty()) out << "the balloon's left end: " << left << "\n";
    if (!right.empty()) out << "the balloon's right end: " << right << "\n";
    if (s.centre.empty()) out << "the balloon's centre is not painted\n";
  } else if (!s.balloon.empty()) {
    out << s.balloon.size() << " balloon pieces\n";
  }
  for (Board board : {Board::Player, Board::Computer}) {
    const std::vector<int>& looks = s.Of(board);
    for (int p = 0; p < static_cast<int>(looks.size()); ++p) {
      if (looks[static_cast<std::size_t>(p)] == kNoLook) {
        out << Name(board, p) << " shows no look of a cell\n";
      }
    }
  }
  return out.str();
}

// Two colours alike but for a compositor's rounding: mutter draws the same
// window one step lighter or darker from one frame to the next.
bool Near(std::uint32_t a, std::uint32_t b) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) -
                  static_cast<int>((b >> shift) & 0xFF);
    if (d > 2 || d < -2) return false;
  }
  return true;
}

int NotYetDrawn(const Sight& s, const Image& beneath) {
  const Image& now = s.strip;
  if (beneath.x != now.x || beneath.y != now.y || beneath.width != now.width ||
      beneath.height != now.height) {
    return 0;
  }
  int count = 0;
  for (const TopWindow& w : s.stack) {
    if (!IsGameWindow(w)) continue;
    bool inStrip = false, drawn = false;
    for (int y = std::max(w.y, now.y);
         !drawn && y < std::min(w.y + w.height, now.y + now.height); ++y) {
      for (int x = std::max(w.x, now.x);
           x < std::min(w.x + w.width, now.x + now.width); ++x) {
        if (!w.Covers(x, y)) continue;
        inStrip = true;
        if (!Near(beneath.At(x, y), now.At(x, y))) {
          drawn = true;
          break;
        }
      }
    }
    if (inStrip && !drawn) ++count;
  }
  return count;
}

std::string BeneathDifference(const Sight& s, const Image& beneath) {
  const Image& now = s.strip;
  if (beneath.x != now.x || beneath.y != now.y || beneath.width != now.width ||
      beneath.height != now.height) {
    return "the grabs differ in place or size";
  }
  // Which pixels of the strip the game's windows cover.
  std::vector<bool> covered(static_cast<std::size_t>(now.width) * now.height);
  for (const TopWindow& w : s.stack) {
    if (!IsGameWindow(w)) continue;
    for (int y = std::max(w.y, now.y);
         y < std::min(w.y + w.height, now.y + now.height); ++y) {
      for (int x = std::max(w.x, now.x);
           x < std::min(w.x + w.width, now.x + now.width); ++x) {
        if (w.Covers(x, y)) {
          covered[static_cast<std::size_t>(y - now.y) * now.width +
                  (x - now.x)] = true;
        }
      }
    }
  }
  int changed = 0;
  std::ostringstream first;
  for (int y = now.y; y < now.y + now.height; ++y) {
    for (int x = now.x; x < now.x + now.width; ++x) {
      if (covered[static_cast<std::size_t>(y - now.y) * now.width +
                  (x - now.x)] ||
          Near(beneath.At(x, y), now.At(x, y))) {
        continue;
      }
      if (changed++ == 0) {
        first << " (the first at " << x << ", " << y << ": " << std::hex
              << beneath.At(x, y) << " beneath, " << now.At(x, y) << " now)";
      }
    }
  }
  return changed == 0 ? ""
                      : std::to_string(changed) +
                            " pixels outside the game's windows do not show "
                            "what lies beneath" +
                            first.str();
}

void PlayTest::SeedPlayer() {
  const char* given = std::getenv("PMK_E2E_SEED");
  const unsigned seed =
      given && *given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10))
                      : std::random_device{}();
  std::cout << "player seed " << seed << " (PMK_E2E_SEED=" << seed
            << " replays the player's choices)\n";
  random_.seed(seed);
}

// The centre piece's width and pixels if it is painted: its border lines
// at rows 1 and 15 of the left piece's picture, white between them.
std::vector<std::uint32_t> PaintedCentre(const std::vector<TopWindow>& pieces,
                                         const Image& strip) {
  const TopWindow& left = pieces[0];
  const TopWindow& centre = pieces[1];
  const std::uint32_t border = pmk::BalloonEndGrid(0).At(7, 1) & 0xFFFFFF;
  std::vector<std::uint32_t> pixels = {
      static_cast<std::uint32_t>(centre.width)};
  bool lines = centre.width > 0, white = false;
  const int s = ViewScale();
  for (int y = centre.y; y < centre.y + centre.height; ++y) {
    const int row = (y - left.y) / s;  // of the left piece's picture
    for (int x = centre.x; x < centre.x + centre.width; ++x) {
      const std::uint32_t c = strip.At(x, y);
      pixels.push_back(c);
      if (row == 1 || row == 15) {
        lines = lines && c == border;
      } else if (row > 1 && row < 15 && c == 0xFFFFFF) {
        white = true;
      }
    }
  }
  if (!lines || !white) pixels.clear();
  return pixels;
}

Sight PlayTest::Look() {
  Sight s;
  s.stack = server().MappedWindows();
  s.strip = server().Grab(0, StripTop(), kScreenWidth * ViewScale(),
                          ViewBottom() - StripTop());
  for (Board board : {Board::Player, Board::Computer}) {
    s.looks[Index(board)] = ReadBoard(s.stack, s.strip, board);
  }
  s.balloon = BalloonPieces(s.stack);
  if (s.balloon.size() == 3) {
    s.balloonX = (s.balloon[0].x - ViewLeft()) / ViewScale();
    s.centre = PaintedCentre(s.balloon, s.strip);
  }
  s.panel = WindowAt(s.stack, PanelPlace(), kPanelWidth, kPanelHeight);
  s.startButton =
      WindowAt(s.stack, StartButtonPlace(), kStartWidth, kStartHeight);
  s.messageBox = MessageBoxIn(s.stack);
  if (!s.messageBox) s.messageBox = FramedMessageBox();
  return s;
}

Sight PlayTest::WaitForSettled(const std::string& what,
                               const std::function<bool(const Sight&)>& also) {
  Sight s;
  const bool settled = WaitFor([&] {
    s = Look();
    return (s.Settled() && (!also || also(s))) || !game().Running();
  });
  EXPECT_TRUE(settled && game().Running())
      << "the boards never settled at " << what << "; player board:\n"
      << Names(s.Of(Board::Player)) << "computer board:\n"
      << Names(s.Of(Board::Computer)) << OwnLooks(s);
  return s;
}

// For each cell the screen shows no look on: the look its window's own
// pixels hold. A cell that holds a look the screen does not show was
// painted, and the compositor shows an older picture.
std::string PlayTest::OwnLooks(const Sight& s) {
  std::string out;
  for (Board board : {Board::Player, Board::Computer}) {
    const auto& looks = s.Of(board);
    for (int p = 0; p < static_cast<int>(looks.size()); ++p) {
      if (looks[static_cast<std::size_t>(p)] != kNoLook) continue;
      const auto cell = CellWindow(s.stack, board, p);
      if (!cell) continue;
      const Image own = server().GrabOwn(*cell);
      const int look =
          own.width > 0 ? ClassifyCell(*cell, {*cell}, own) : kNoLook;
      out += Name(board, p) + ": its window holds " + LookNames({look}, 0, 1) +
             "\n";
    }
  }
  return out;
}

void PlayTest::ClickCell(const Sight& sight, Board board, int position) {
  const auto cell = CellWindow(sight.stack, board, position);
  ASSERT_TRUE(cell) << Name(board, position) << " is not on screen";
  const Mask visible = XServer::VisibleMask(*cell, sight.stack);
  int bx = -1, by = -1, best = 1 << 30;
  const int middle = 6 * ViewScale();
  for (int y = 0; y < cell->height; ++y) {
    for (int x = 0; x < cell->width; ++x) {
      const int d = (x - middle) * (x - middle) + (y - middle) * (y - middle);
      if (visible.At(x, y) && d < best) best = d, bx = x, by = y;
    }
  }
  ASSERT_GE(bx, 0) << Name(board, position) << " shows no pixel to click";
  server().Click(cell->x + bx, cell->y + by);
}

void PlayTest::PressWarship() {
  const auto button = WaitForPaintedStartButton();
  ASSERT_TRUE(button);
  // (25, 11) lies on the warship, inside the outline.
  const int x = button->x + 25 * ViewScale(), y = button->y + 11 * ViewScale();
  ASSERT_TRUE(button->Covers(x, y));
  server().Click(x, y);
}

void PlayTest::WaitForStage() {
  std::string missing;
  Sight s;
  const bool up = WaitFor([&] {
    s = Look();
    std::ostringstream out;
    for (Board board : {Board::Player, Board::Computer}) {
      for (int p = 0; p < 50; ++p) {
        if (s.Of(board)[p] != kWater) {
          out << Name(board, p) << ": " << LookNames(s.Of(board), p, 1) << "; ";
        }
      }
    }
    // The panel seen: its picture inside its outline on the screen.
    if (const std::string d = PanelDifference(s); !d.empty()) out << d << "; ";
    if (!s.BalloonAt(kPlayerAnchorX)) {
      out << "no balloon over the player's board; ";
    }
    missing = out.str();
    return missing.empty() || !game().Running();
  });
  ASSERT_TRUE(up && game().Running()) << "no fresh stage: " << missing << "\n"
                                      << Listing();
  EXPECT_FALSE(s.startButton) << "the start button stays during a stage";
  ++stage_;
  stageHits_ = 0;
  ships_.clear();
  wreckedMiddles_.clear();
  lastCentre_ = s.centre;
  expected_[0] = s.Of(Board::Player);
  expected_[1] = s.Of(Board::Computer);
}

void PlayTest::PlaceShips() {
  std::vector<bool> taken(50, false);
  for (int ship = 0; ship < 3; ++ship) {
    std::vector<int> free;
    for (int p = 0; p < 50; ++p) {
      if (p % 10 <= 6 && !taken[p] && !taken[p + 1] && !taken[p + 2] &&
          !taken[p + 3]) {
        free.push_back(p);
      }
    }
    ASSERT_FALSE(free.empty());
    const int p = free[std::uniform_int_distribution<std::size_t>(
        0, free.size() - 1)(random_)];
    ASSERT_NO_FATAL_FAILURE(ClickCell(Look(), Board::Player, p));
    // The ship's four looks, and the next balloon: a new text over the
    // player's board (the ships still to place), or after the third ship
    // the first turn's bomb instruction over the computer's board.
    const int next = ship < 2 ? kPlayerAnchorX : kComputerAnchorX;
    bool balloon = false;
    std::string looks;
    const std::string want = "bow, first middle, second middle, stern";
    const bool placed = WaitFor([&] {
      const Sight s = Look();
      looks = LookNames(s.Of(Board::Player), p, 4);
      balloon = s.BalloonAt(next) && s.centre != lastCentre_;
      if (looks == want && balloon) lastCentre_ = s.centre;
      return (looks == want && balloon) || !game().Running();
    });
    ASSERT_TRUE(placed && game().Running())
        << "ship " << ship + 1 << " at player cell " << p << ": cells show "
        << looks << (balloon ? "" : "; no new balloon at x ")
        << (balloon ? "" : std::to_string(next));
    for (int c = p; c < p + 4; ++c) taken[c] = true;
    ships_.push_back(p);
    expected_[0][p] = kBow;
    expected_[0][p + 1] = kFirstMiddle;
    expected_[0][p + 2] = kSecondMiddle;
    expected_[0][p + 3] = kStern;
  }
}

void PlayTest::CheckCounter(int middles) {
  const Place at = PanelPlace();
  const int s = ViewScale();
  auto grab = [&] {
    return server()
        .Grab(at.x + s * kLeftCounter.x, at.y + s * kLeftCounter.y,
              s * kLeftCounter.width, s * kLeftCounter.height)
        .rgb;
  };
  auto known = std::find_if(counterLooks_.begin(), counterLooks_.end(),
                            [&](const auto& e) { return e.first == middles; });
  if (known != counterLooks_.end()) {
    EXPECT_TRUE(WaitFor([&] { return grab() == known->second; }))
        << "with " << middles << " intact middles the left counter shows "
        << "other pixels than before with as many";
    return;
  }
  // A count not seen yet: the counter must look unlike every other count,
  // and stay so over a few polls (it has been written by then).
  std::vector<std::uint32_t> now, before;
  int still = 0;
  const bool distinct = WaitFor([&] {
    now = grab();
    still = now == before ? still + 1 : 0;
    before = now;
    for (const auto& [count, pixels] : counterLooks_) {
      if (pixels == now) return false;
    }
    return still >= 3;
  });
  EXPECT_TRUE(distinct) << "with " << middles << " intact middles the left "
                        << "counter looks as it did with another count";
  counterLooks_.emplace_back(middles, now);
}

void PlayTest::PlayTurn(GameRecord* record, Outcome* outcome) {
  // The turn's bomb balloon is up (seen by the caller) and stays while the
  // player aims.
  const Sight start = WaitForSettled("the start of a turn", [](const Sight& s) {
    return s.BalloonAt(kComputerAnchorX);
  });
  ASSERT_TRUE(start.Settled() && start.BalloonAt(kComputerAnchorX))
      << "no balloon over the computer's board at the start of a turn";
  lastCentre_ = start.centre;
  // Between turns nothing changes on the boards.
  EXPECT_EQ(start.Of(Board::Player), expected_[0])
      << "the player's board changed between turns; now:\n"
      << Names(start.Of(Board::Player)) << "before:\n"
      << Names(expected_[0]);
  EXPECT_EQ(start.Of(Board::Computer), expected_[1])
      << "the computer's board changed between turns; now:\n"
      << Names(start.Of(Board::Computer)) << "before:\n"
      << Names(expected_[1]);

  // As many bombs as intact middles show on the player's board.
  const int middles =
      start.Count(Board::Player, 6) + start.Count(Board::Player, 7);
  EXPECT_EQ(middles, 2 * static_cast<int>(ships_.size()) -
                         static_cast<int>(wreckedMiddles_.size()));
  ASSERT_GT(middles, 0) << "a turn began with no intact middle";
  CheckCounter(middles);

  std::vector<int> targets;
  for (int p = 0; p < 50; ++p) {
    if (start.Of(Board::Computer)[p] == kWater) targets.push_back(p);
  }
  std::shuffle(targets.begin(), targets.end(), random_);
  targets.resize(
      std::min<std::size_t>(targets.size(), static_cast<std::size_t>(middles)));
  ASSERT_FALSE(targets.empty()) << "no computer cell left to aim at";
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const int p = targets[i];
    const bool last = i + 1 == targets.size();
    ASSERT_NO_FATAL_FAILURE(ClickCell(Look(), Board::Computer, p));
    // The cell shows the bomb, and but for the last a new balloon text
    // counts the bombs still due. The last bomb may fall at once (when it
    // is the only one): then the cell shows it falling, or what it did.
    // Once the last shows, its click has hidden the balloon.
    bool aimed = false, balloon = false;
    const bool done = WaitFor([&] {
      const Sight s = Look();
      const int look = s.Of(Board::Computer)[p];
      aimed = aimed || look == kAimed ||
              (last && look >= 0 && look != kWater && !ShipLook(look));
      if (!last && !balloon && s.BalloonAt(kComputerAnchorX) &&
          s.centre != lastCentre_) {
        balloon = true;
        lastCentre_ = s.centre;
      }
      return (aimed && (last || balloon)) || !game().Running();
    });
    ASSERT_TRUE(done && game().Running())
        << "bomb " << i + 1 << " of " << targets.size() << " at computer cell "
        << p << (aimed ? "" : ": no aimed look")
        << (last || balloon ? "" : ": no new balloon");
  }
  record->playerBombs += static_cast<int>(targets.size());
  if (afterLastBomb_) afterLastBomb_();

  // Follow the resolution to its end: no balloon stands while the bombs
  // fall; then the next turn's bomb balloon, or an outcome message over the
  // player's board (or the message box after it).
  std::set<int> seenFalling;  // player cells seen aimed at, blasting, splashing
  std::optional<int> anchor;
  Sight end;
  const bool ended = WaitFor(
      [&] {
        const Sight s = Look();
        if (!game().Running()) return true;
        for (int p = 0; p < 50; ++p) {
          const int look = s.Of(Board::Player)[p];
          if (look >= 0 && !Lasting(look)) seenFalling.insert(p);
        }
        if (s.balloonX >= 0) anchor = s.balloonX;
        if (anchor || s.messageBox || s.startButton) {
          end = s;
          return true;
        }
        return false;
      },
      kTurnLimit);
  ASSERT_TRUE(ended && game().Running())
      << "the turn did not end within " << kTurnLimit.count() << " s\n"
      << Listing();
  ASSERT_FALSE(end.startButton && !end.messageBox)
      << "the game went back to the start button without a high-score "
         "message box";
  if (anchor) {
    ASSERT_TRUE(*anchor == kComputerAnchorX || *anchor == kPlayerAnchorX)
        << "a balloon at x " << *anchor;
  }
  const Sight final = end.Settled() ? end : WaitForSettled("the end of a turn");
  ASSERT_TRUE(final.Settled());
  const auto& player = final.Of(Board::Player);
  const auto& computer = final.Of(Board::Computer);

  // The player's bombs: each aimed cell ends wreck or miss; no other cell
  // of the computer's board changes. Wrecks are the player's hits.
  int hits = 0;
  for (int p = 0; p < 50; ++p) {
    const bool bombed =
        std::find(targets.begin(), targets.end(), p) != targets.end();
    if (bombed) {
      EXPECT_TRUE(computer[p] == kWreck || computer[p] == kMiss)
          << Name(Board::Computer, p) << " was bombed and shows "
          << LookNames(computer, p, 1);
      hits += computer[p] == kWreck;
    } else {
      EXPECT_EQ(computer[p], start.Of(Board::Computer)[p])
          << Name(Board::Computer, p)
          << " changed without a bomb: " << LookNames(computer, p, 1);
    }
  }

  // The computer's bombs: the player's cells that changed. Each ends as a
  // wreck where a ship was and a miss where there was water; every cell
  // seen aimed at (or blasting, splashing) is among them.
  std::set<int> changed;
  for (int p = 0; p < 50; ++p) {
    if (player[p] == start.Of(Board::Player)[p]) continue;
    changed.insert(p);
    const int was = start.Of(Board::Player)[p];
    EXPECT_TRUE(was == kWater || ShipLook(was))
        << Name(Board::Player, p) << " was bombed again: it showed "
        << LookNames(start.Of(Board::Player), p, 1);
    EXPECT_EQ(player[p], ShipLook(was) ? kWreck : kMiss)
        << Name(Board::Player, p) << " showed "
        << LookNames(start.Of(Board::Player), p, 1) << ", was bombed and "
        << "shows " << LookNames(player, p, 1);
    if (player[p] == kWreck && (was == kFirstMiddle || was == kSecondMiddle)) {
      wreckedMiddles_.insert(p);
    }
  }
  for (int p : seenFalling) {
    EXPECT_TRUE(changed.count(p))
        << Name(Board::Player, p) << " was aimed at and ends as "
        << LookNames(player, p, 1);
  }
  // The computer aims one bomb per intact middle of its fleet: at least
  // one (else the turn would not have begun), at most its whole fleet.
  EXPECT_GE(changed.size(), 1u) << "the computer set no bomb";
  EXPECT_LE(static_cast<int>(changed.size()), stage_ + 5)
      << "more computer bombs than its stage-" << stage_ << " fleet has "
      << "middles";

  record->turns += 1;
  record->hits += hits;
  record->computerBombs += static_cast<int>(changed.size());
  stageHits_ += hits;
  expected_[0] = player;
  expected_[1] = computer;

  const int left =
      final.Count(Board::Player, 6) + final.Count(Board::Player, 7);
  if (anchor && *anchor == kComputerAnchorX) {
    EXPECT_GT(left, 0) << "a next turn with the player's fleet destroyed";
    *outcome = Outcome::NextTurn;
  } else if (left == 0) {
    *outcome = Outcome::GameLost;
  } else {
    // The computer's fleet is gone: every middle of it was hit, so at
    // least as many hits as it had middles.
    EXPECT_GE(stageHits_, stage_ + 5)
        << "stage " << stage_ << " won with only " << stageHits_ << " hits";
    EXPECT_FALSE(final.messageBox) << "a message box after a won stage";
    *outcome = Outcome::StageWon;
  }
}

void PlayTest::CloseMessageBox() {
  std::optional<TopWindow> box;
  ASSERT_TRUE(WaitFor([&] {
                box = Look().messageBox;
                return box.has_value() || !game().Running();
              }) &&
              box)
      << "no high-score message box titled " << kGameTitle
      << " after the lost game\n"
      << Listing();
  // Return presses the box's only button once the box has the keyboard
  // focus; with no window manager the toolkit gives it the focus itself.
  // Should it not, a click on the box (away from its button) asks for it.
  if (!WaitFor([&] { return server().FocusedWindow() == box->id; })) {
    server().Click(box->x + 4, box->y + 4);
    ASSERT_TRUE(WaitFor([&] { return server().FocusedWindow() == box->id; }))
        << "the message box never got the keyboard focus";
  }
  if (onMessageBox_) onMessageBox_(*box);
  server().TapKey("Return");
  EXPECT_TRUE(WaitFor([&] { return !Look().messageBox; }))
      << "the message box stays after Return\n"
      << Listing();
  // The boards go, the start button comes back, and nothing else stays.
  std::string left;
  const bool clear = WaitFor([&] {
    const Sight s = Look();
    left.clear();
    for (const TopWindow& w : s.stack) {
      if (!OfAnotherProgram(w) &&
          !WindowAt({w}, StartButtonPlace(), kStartWidth, kStartHeight)) {
        left += "  " + w.Describe() + "\n";
      }
    }
    return s.startButton && left.empty();
  });
  EXPECT_TRUE(clear) << "after the lost game, windows besides the start "
                        "button:\n"
                     << left;
}

void PlayTest::PlayWholeGame(GameRecord* record) {
  record->start = Clock::now();
  record->end = record->start;
  ASSERT_NO_FATAL_FAILURE(PressWarship());
  for (;;) {
    ASSERT_NO_FATAL_FAILURE(WaitForStage());
    record->stages += 1;
    ASSERT_NO_FATAL_FAILURE(PlaceShips());
    Outcome outcome = Outcome::NextTurn;
    while (outcome == Outcome::NextTurn) {
      ASSERT_LT(Clock::now() - record->start, kGameLimit)
          << "the game goes on after " << record->turns << " turns";
      ASSERT_NO_FATAL_FAILURE(PlayTurn(record, &outcome));
      record->end = Clock::now();
    }
    std::cout << "stage " << stage_ << " "
              << (outcome == Outcome::StageWon ? "won" : "lost") << " after "
              << record->turns << " turns in all, " << record->hits
              << " hits so far\n";
    if (outcome == Outcome::GameLost) break;
  }
  ASSERT_NO_FATAL_FAILURE(CloseMessageBox());
  record->end = Clock::now();
}

}  // namespace e2e::game
