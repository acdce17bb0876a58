#include "tests/soak/invariants.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "balloon/balloon.h"
#include "board/cells.h"
#include "core/game.h"
#include "platform/headless/headless.h"
#include "shell/shell.h"
#include "tests/support/fixture.h"

namespace soak {

namespace {

bool IsShip(pmk::Cell cell) { return pmk::IsShipPart(cell); }

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// "SET"/"BOM" followed by one digit: the digit, else -1.
int CountIn(const std::string& state, const char* prefix) {
  if (state.size() != 4 || !StartsWith(state, prefix)) return -1;
  const char last = state.back();
  return last >= '0' && last <= '9' ? last - '0' : -1;
}

std::string TwoDigits(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

int CountAimed(bool enemy) {
  const pmk::Aimed& aimed =
      enemy ? pmktest::TestGame().EnemyAimed : pmktest::TestGame().PlayerAimed;
  return static_cast<int>(std::count(aimed.begin(), aimed.end(), true));
}

class Report {
 public:
  explicit Report(std::vector<std::string>& lines) : lines_(lines) {}
  // Notes `what` unless `ok`. In the checks of every cell `what` is a
  // callable, so the text is only made for a failure.
  template <typename What>
  void Expect(bool ok, What&& what) {
    if (ok) return;
    if constexpr (std::is_invocable_v<What>) {
      lines_.push_back(what());
    } else {
      lines_.push_back(std::string(what));
    }
  }

 private:
  std::vector<std::string>& lines_;
};

// A position aimed at still holds what the bomb will fall on: water or a
// ship part.
void CheckAimed(Report& r, const char* side, const pmk::Board& board,
                const pmk::Aimed& aimed, int position) {
  const pmk::Cell entry = board[position];
  r.Expect(!aimed[position] || pmk::IsAimable(entry), [&] {
    return std::string(side) + " cell " + std::to_string(position) +
           ": aimed at, board \"" + pmk::Marker(entry) + "\"";
  });
}

void CheckBoardsExist(Report& r) {
  for (int k = 1; k <= pmk::kBoardCells; ++k) {
    const auto& left = pmk::PlayerCells.Item(k);
    const auto& right = pmk::EnemyCells.Item(k);
    r.Expect(left->Index == k - 1 && right->Index == k - 1, [&] {
      return "cell item " + std::to_string(k) + " has Index " +
             std::to_string(left->Index) + "/" + std::to_string(right->Index);
    });
    r.Expect(
        platform::IsWindow(left->hWnd) && platform::IsWindow(right->hWnd),
        [&] { return "cell item " + std::to_string(k) + " has no window"; });
    CheckAimed(r, "player", pmktest::TestGame().PlayerBoard,
               pmktest::TestGame().PlayerAimed, k - 1);
    CheckAimed(r, "computer", pmktest::TestGame().EnemyBoard,
               pmktest::TestGame().EnemyAimed, k - 1);
  }
  r.Expect(pmk::frmCtrl::Exists(), "boards without the counter panel");
  r.Expect(!pmk::frmStart::Exists(), "start button during a stage");
}

void CheckNoBoards(Report& r) {
  r.Expect(headless::FindWindow("sfrmL") == nullptr &&
               headless::FindWindow("sfrmR") == nullptr,
           "a cell window outside a stage");
  r.Expect(!pmk::frmCtrl::Exists(), "counter panel outside a stage");
  const auto water = [](pmk::Cell m) { return m == pmk::Cell::Water; };
  r.Expect(std::all_of(pmktest::TestGame().PlayerBoard.begin(),
                       pmktest::TestGame().PlayerBoard.end(), water) &&
               std::all_of(pmktest::TestGame().EnemyBoard.begin(),
                           pmktest::TestGame().EnemyBoard.end(), water),
           "a board entry outside a stage");
  const auto none = [](bool aimed) { return !aimed; };
  r.Expect(std::all_of(pmktest::TestGame().PlayerAimed.begin(),
                       pmktest::TestGame().PlayerAimed.end(), none) &&
               std::all_of(pmktest::TestGame().EnemyAimed.begin(),
                           pmktest::TestGame().EnemyAimed.end(), none),
           "a position aimed at outside a stage");
}

// The counters are rewritten by ShowFleetCounters only: by the "MAIN"
// action, after the resolution, and by every cell click before the click
// itself changes anything. So:
// - From "MAIN" on, until the next resolution ("BOM<n>", "FIRE"), no board
//   entry changes (aiming writes captions only), so both counters equal the
//   "○" counts; right after a resolution too, whose last rewrite follows
//   its last bomb.
// - During placement ("SET<n>", and "MAIN" right after the "SET0" action)
//   the computer's board was empty at every rewrite, so its counter reads
//   "00" (the fleet placed by "SET0" shows only from "MAIN"'s rewrite on);
//   the player's counter shows the board as it was before the last click,
//   which placed at most one ship of two middles.
void CheckCounters(Report& r, const PassStart& before) {
  if (!pmk::frmCtrl::Exists()) return;
  const std::string left =
      platform::GetControlText(pmk::frmCtrl::Instance().LBLL);
  const std::string right =
      platform::GetControlText(pmk::frmCtrl::Instance().LBLR);
  const int player = pmk::CountMiddles(pmktest::TestGame().PlayerBoard);
  const int enemy = pmk::CountMiddles(pmktest::TestGame().EnemyBoard);
  const std::string shown = "counters " + left + "/" + right + " for " +
                            std::to_string(player) + "/" +
                            std::to_string(enemy) + " middles";
  const bool placing =
      CountIn(pmktest::TestGame().GameState.str(), "SET") >= 0 ||
      (pmktest::TestGame().GameState == "MAIN" && !Resolved(before));
  if (placing) {
    r.Expect(right == "00" &&
                 (left == TwoDigits(player) || left == TwoDigits(player - 2)),
             shown + " during placement");
  } else {
    r.Expect(left == TwoDigits(player) && right == TwoDigits(enemy), shown);
  }
}

// The bombs of the turn: aimed cells and collections go together.
void CheckBombs(Report& r) {
  r.Expect(
      pmktest::TestGame().PlayerBombCount >= 0 &&
          pmktest::TestGame().PlayerBombCount <= 50,
      "PlayerBombCount " + std::to_string(pmktest::TestGame().PlayerBombCount));
  r.Expect(
      pmktest::TestGame().EnemyBombCount >= 0 &&
          pmktest::TestGame().EnemyBombCount <= 50,
      "EnemyBombCount " + std::to_string(pmktest::TestGame().EnemyBombCount));
  if (pmk::PlayerCells.Empty()) return;
  const int playerMiddles = pmk::CountMiddles(pmktest::TestGame().PlayerBoard);
  const int enemyMiddles = pmk::CountMiddles(pmktest::TestGame().EnemyBoard);
  const bool aiming = CountIn(pmktest::TestGame().GameState.str(), "BOM") >= 0;
  const bool firing = pmktest::TestGame().GameState == "FIRE";
  const int onEnemy = CountAimed(true);
  const int onPlayer = CountAimed(false);
  r.Expect(onEnemy ==
               (aiming || firing ? pmktest::TestGame().PlayerBombs.Count() : 0),
           std::to_string(onEnemy) + " computer cells aimed at, " +
               std::to_string(pmktest::TestGame().PlayerBombs.Count()) +
               " player bombs");
  r.Expect(onPlayer == (firing ? pmktest::TestGame().EnemyBombs.Count() : 0),
           std::to_string(onPlayer) + " player cells aimed at, " +
               std::to_string(pmktest::TestGame().EnemyBombs.Count()) +
               " computer bombs");
  if (aiming) {
    const int left = CountIn(pmktest::TestGame().GameState.str(), "BOM");
    r.Expect(left + pmktest::TestGame().PlayerBombs.Count() == playerMiddles,
             pmktest::TestGame().GameState.str() + " after " +
                 std::to_string(pmktest::TestGame().PlayerBombs.Count()) +
                 " bombs with " + std::to_string(playerMiddles) + " middles");
  }
  if (firing) {
    r.Expect(pmktest::TestGame().PlayerBombs.Count() == playerMiddles ||
                 pmktest::TestGame().PlayerBombCount == 50,
             std::to_string(pmktest::TestGame().PlayerBombs.Count()) +
                 " player bombs to resolve for " +
                 std::to_string(playerMiddles) + " middles");
    r.Expect(pmktest::TestGame().EnemyBombs.Count() == enemyMiddles ||
                 pmktest::TestGame().EnemyBombCount == 50,
             std::to_string(pmktest::TestGame().EnemyBombs.Count()) +
                 " computer bombs to resolve for " +
                 std::to_string(enemyMiddles) + " middles");
  }
}

// Score and Stage change only in a resolution: Score by the player's hits,
// Stage by one for a won stage; a lost game puts them back to 0 and 1.
void CheckScore(Report& r, const PassStart& before) {
  const std::string now = " (Score " + std::to_string(before.score) + "->" +
                          std::to_string(pmktest::TestGame().Score) +
                          ", Stage " + std::to_string(before.stage) + "->" +
                          std::to_string(pmktest::TestGame().Stage) + ")";
  r.Expect(pmktest::TestGame().Score >= 0 && pmktest::TestGame().Stage >= 1,
           "out of range" + now);
  if (!Resolved(before)) {
    r.Expect(
        before.state != "FIRE" || pmktest::TestGame().GameState == "start-dlg",
        "\"FIRE\" left for " + pmktest::TestGame().GameState.str());
    r.Expect(pmktest::TestGame().Score == before.score &&
                 pmktest::TestGame().Stage == before.stage,
             "changed without a resolution" + now);
    return;
  }
  const int player = pmk::CountMiddles(before.playerAfter);
  const int enemy = pmk::CountMiddles(before.enemyAfter);
  const std::string outcome = player == 0  ? "game-over"
                              : enemy == 0 ? "game"
                                           : "MAIN";
  r.Expect(pmktest::TestGame().GameState == outcome,
           "resolution led to " + pmktest::TestGame().GameState.str() +
               ", expected " + outcome);
  r.Expect(pmktest::TestGame().PlayerBombs.Empty() &&
               pmktest::TestGame().EnemyBombs.Empty(),
           "bombs left after the resolution");
  if (outcome == "game-over") {
    r.Expect(pmktest::TestGame().Score == 0 && pmktest::TestGame().Stage == 1,
             "after a lost game" + now);
  } else {
    r.Expect(pmktest::TestGame().Score == before.score + before.hits,
             std::to_string(before.hits) + " hits" + now);
    r.Expect(
        pmktest::TestGame().Stage == before.stage + (outcome == "game" ? 1 : 0),
        outcome + now);
  }
  if (outcome != "game") {
    r.Expect(pmktest::TestGame().PlayerBoard == before.playerAfter &&
                 pmktest::TestGame().EnemyBoard == before.enemyAfter,
             "boards after the resolution differ from the bombs' effect");
  }
}

// Every live window is one the game holds. (Regions are counted between
// games, where none may be left.)
void CheckWindows(Report& r) {
  const int expected = pmk::frmMenu::Exists() + pmk::frmStart::Exists() +
                       pmk::frmCtrl::Exists() + pmk::frmL::Exists() +
                       pmk::frmC::Exists() + pmk::frmR::Exists() +
                       pmk::PlayerCells.Count() + pmk::EnemyCells.Count();
  const headless::Counts alive = headless::Alive();
  r.Expect(alive.windows == expected, std::to_string(alive.windows) +
                                          " windows alive, the game holds " +
                                          std::to_string(expected));
  r.Expect(headless::FindWindow("frm_Version") == nullptr,
           "the version window outlived its menu command");
}

// The balloon stands exactly while the player is to place ships or bombs,
// with the driver's first instruction or the count a click left.
void CheckBalloon(Report& r) {
  const bool left = pmk::frmL::Exists();
  const bool centre = pmk::frmC::Exists();
  const bool right = pmk::frmR::Exists();
  r.Expect(left == centre && centre == right, "a balloon in pieces");
  if (left) {
    const bool shown = platform::IsWindowVisible(pmk::frmL::Instance().hWnd);
    r.Expect(platform::IsWindowVisible(pmk::frmC::Instance().hWnd) == shown &&
                 platform::IsWindowVisible(pmk::frmR::Instance().hWnd) == shown,
             "a balloon shown in part");
  }
  const std::string text = pmktest::BalloonText();
  std::vector<std::string> expected;
  const int ships = CountIn(pmktest::TestGame().GameState.str(), "SET");
  const int bombs = CountIn(pmktest::TestGame().GameState.str(), "BOM");
  if (ships == 3) expected = {"船を3隻セットしてください"};
  if (ships == 1 || ships == 2) {
    expected = {"あと" + std::to_string(ships) + "隻セットしてください"};
  }
  if (bombs >= 1) {
    // The driver's instruction until the turn's first bomb is set.
    expected = {(pmktest::TestGame().PlayerBombs.Empty() ? "爆弾を" : "あと") +
                std::to_string(bombs) + "発セットしてください"};
  }
  if (expected.empty()) {
    r.Expect(!pmk::BalloonUp(), "balloon \"" + text + "\" in " +
                                    pmktest::TestGame().GameState.str());
  } else {
    r.Expect(
        std::find(expected.begin(), expected.end(), text) != expected.end(),
        "balloon \"" + text + "\" in " + pmktest::TestGame().GameState.str());
  }
}

}  // namespace

bool IsKnownState(const std::string& state) {
  static const char* const kStates[] = {
      "start-dlg", "game", "SET0", "SET1",      "SET2", "SET3",
      "MAIN",      "BOM0", "BOM1", "BOM2",      "BOM3", "BOM4",
      "BOM5",      "BOM6", "FIRE", "game-over", "end"};
  return std::find(std::begin(kStates), std::end(kStates), state) !=
         std::end(kStates);
}

PassStart Snapshot() {
  PassStart s;
  s.state = pmktest::TestGame().GameState.str();
  s.score = pmktest::TestGame().Score;
  s.stage = pmktest::TestGame().Stage;
  s.playerAfter = pmktest::TestGame().PlayerBoard;
  s.enemyAfter = pmktest::TestGame().EnemyBoard;
  if (s.state != "FIRE") return s;
  // Aiming never picks a hit or missed cell, and no cell twice a turn.
  for (int p : pmktest::TestGame().PlayerBombs) {
    if (p < 0 || p >= pmk::kBoardCells) continue;
    pmk::Cell& m = s.enemyAfter[p];
    if (IsShip(m)) {
      m = pmk::Cell::Hit;
      ++s.hits;
    } else if (m == pmk::Cell::Water) {
      m = pmk::Cell::Miss;
    }
  }
  for (int p : pmktest::TestGame().EnemyBombs) {
    if (p < 0 || p >= pmk::kBoardCells) continue;
    pmk::Cell& m = s.playerAfter[p];
    if (IsShip(m)) {
      m = pmk::Cell::Hit;
    } else if (m == pmk::Cell::Water) {
      m = pmk::Cell::Miss;
    }
  }
  return s;
}

bool Resolved(const PassStart& before) {
  return before.state == "FIRE" &&
         (pmktest::TestGame().GameState == "MAIN" ||
          pmktest::TestGame().GameState == "game" ||
          pmktest::TestGame().GameState == "game-over");
}

std::vector<std::string> CheckAfterPass(const PassStart& before) {
  std::vector<std::string> lines;
  Report r(lines);
  r.Expect(IsKnownState(pmktest::TestGame().GameState.str()),
           "unknown state \"" + pmktest::TestGame().GameState.str() + "\"");

  const int cells = pmk::PlayerCells.Count();
  r.Expect((cells == 0 || cells == pmk::kBoardCells) &&
               pmk::EnemyCells.Count() == cells,
           std::to_string(cells) + "/" +
               std::to_string(pmk::EnemyCells.Count()) + " cells");
  const bool inStage =
      CountIn(pmktest::TestGame().GameState.str(), "SET") >= 0 ||
      CountIn(pmktest::TestGame().GameState.str(), "BOM") >= 0 ||
      pmktest::TestGame().GameState == "MAIN" ||
      pmktest::TestGame().GameState == "FIRE" ||
      (pmktest::TestGame().GameState == "game-over" && Resolved(before));
  r.Expect(inStage == (cells > 0),
           pmktest::TestGame().GameState.str() +
               (cells > 0 ? " with boards" : " without boards"));
  if (cells == pmk::kBoardCells && pmk::EnemyCells.Count() == cells) {
    CheckBoardsExist(r);
  } else if (cells == 0) {
    CheckNoBoards(r);
  }
  r.Expect(
      !pmk::frmStart::Exists() || pmktest::TestGame().GameState == "start-dlg",
      "start button in " + pmktest::TestGame().GameState.str());

  CheckCounters(r, before);
  CheckBombs(r);
  CheckScore(r, before);
  CheckWindows(r);
  CheckBalloon(r);
  if (pmktest::TestGame().GameState == "MAIN" && !Resolved(before)) {
    // The fleet just placed is sized by the stage reached.
    const int middles = std::min(pmktest::TestGame().Stage + 5, 40);
    r.Expect(
        pmk::CountMiddles(pmktest::TestGame().EnemyBoard) == middles,
        "stage " + std::to_string(pmktest::TestGame().Stage) + " fleet with " +
            std::to_string(pmk::CountMiddles(pmktest::TestGame().EnemyBoard)) +
            " middles");
  }
  return lines;
}

}  // namespace soak
