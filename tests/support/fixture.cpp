#include "tests/support/fixture.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "balloon/balloon.h"
#include "board/cells.h"
#include "core/game.h"
#include "game/session.h"
#include "shapes/pictures.h"
#include "shapes/shapes.h"
#include "shell/shell.h"

namespace pmktest {

namespace {

std::unique_ptr<pmk::Session> g_session;

}  // namespace

pmk::Session& TestSession() {
  if (!g_session) g_session = std::make_unique<pmk::Session>();
  return *g_session;
}

pmk::Game& TestGame() { return TestSession().EditForTest(); }

pmk::State StateOf(const std::string& text) {
  const std::optional<pmk::State> state = pmk::ParseState(text);
  EXPECT_TRUE(state.has_value()) << "no state is \"" << text << "\"";
  return state.value_or(pmk::State());
}

void ResetGame() {
  pmk::ClearBoards();
  pmk::CloseBalloon();
  pmk::frmStart::Unload();
  pmk::frmCtrl::Unload();
  pmk::frmMenu::Unload();
  pmk::ReleasePictures();
  g_session = std::make_unique<pmk::Session>();
}

void GameFixture::SetUp() {
  // mkdtemp writes the folder's name over the X's, so this must be a writable array. If it fails,
  // the assertion leaves SetUp, the test body is skipped and TearDown still runs, with folder_
  // empty.
  char name[] = "/tmp/pmk-test-XXXXXX";
  const char* made = mkdtemp(name);
  ASSERT_NE(made, nullptr);
  folder_ = made;
  config.exeFolder = folder_;
  Restart();
}

void GameFixture::TearDown() {
  ResetGame();
  headless::Reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void GameFixture::Restart() {
  // The game's windows first, while their handles are still the backend's.
  ResetGame();
  // A test may have assigned a whole new config, so the temporary folder is put back each time.
  config.exeFolder = folder_;
  headless::Reset(config);
  pmk::LoadBalloonShapes();
  pmk::LoadShapes();
  // Seeded last, so that the random sequence a test sees does not depend on the steps before it.
  platform::SetRandomSeed(seed);
}

// Binary mode keeps the line ends as they are on disk. A missing file leaves the stream empty,
// which gives "".
std::string GameFixture::ReadIniFile() const {
  std::ifstream in(IniPath(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void GameFixture::WriteIniFile(const std::string& text) const {
  std::ofstream(IniPath(), std::ios::binary) << text;
}

bool RunUntil(const std::function<bool()>& done, int maxIterations) {
  for (int i = 0; i < maxIterations; ++i) {
    if (done()) return true;
    pmktest::TestSession().LoopIteration();
  }
  return done();
}

// Positions count from 0 but the collections from 1, so position 0 is Item(1), and a position
// equal to Count() already gives null.
platform::HWND Cell(Side side, int position) {
  if (position < 0) return nullptr;
  if (side == Side::Player) {
    return position < pmk::PlayerCells.Count()
               ? pmk::PlayerCells.Item(position + 1)->hWnd
               : nullptr;
  }
  return position < pmk::EnemyCells.Count()
             ? pmk::EnemyCells.Item(position + 1)->hWnd
             : nullptr;
}

std::string Caption(Side side, int position) {
  if (Cell(side, position) == nullptr) return "";
  const pmk::Game& game = TestGame();
  if (side == Side::Player) {
    return pmk::Reading(game.PlayerBoard, game.PlayerAimed, position);
  }
  return pmk::Reading(game.EnemyBoard, game.EnemyAimed, position);
}

namespace {

// The outline pixel nearest the middle of columns [minX, maxX], preferring
// one where the window is the topmost at that screen point.
bool FindPixel(platform::HWND window, int minX, int maxX, int* x, int* y) {
  // Regions are relative to the window, while WindowAt takes screen points, hence the added left
  // and top below. A window without a region counts as one full rectangle. When nothing is found,
  // *x and *y stay untouched.
  const headless::WindowInfo info = headless::Info(window);
  std::vector<platform::Rect> rects = info.region;
  if (!info.hasRegion) rects = {{0, 0, info.width, info.height}};
  const double midX = (minX + maxX) / 2.0;
  const double midY = info.height / 2.0;
  bool found = false;
  bool foundOnTop = false;
  double best = 0;
  for (const platform::Rect& r : rects) {
    for (int py = r.top; py < r.bottom; ++py) {
      for (int px = r.left; px < r.right; ++px) {
        if (px < minX || px > maxX) continue;
        const bool onTop =
            headless::WindowAt(info.left + px, info.top + py) == window;
        const double d = (px - midX) * (px - midX) + (py - midY) * (py - midY);
        // A pixel wins as the first found, as the first uncovered one, or as a nearer one of the
        // same kind. So an uncovered pixel at squared distance 100 replaces a covered one at 4,
        // and a covered one at 1 cannot win the place back. On a tie the earlier pixel stays.
        if (!found || (onTop && !foundOnTop) ||
            (onTop == foundOnTop && d < best)) {
          found = true;
          foundOnTop = onTop;
          best = d;
          *x = px;
          *y = py;
        }
      }
    }
  }
  return found;
}

}  // namespace

bool PixelInOutline(platform::HWND window, int* x, int* y) {
  // The bound lets every realistic column through but also puts the target column at 524288, so in
  // a window of ordinary size the rightmost uncovered column wins, and within it the row nearest
  // the middle.
  return FindPixel(window, 0, 1 << 20, x, y);
}

bool PanelEmblemPixel(int* x, int* y) {
  const platform::HWND panel = pmk::frmCtrl::Instance().hWnd;
  const std::vector<headless::ControlInfo> labels =
      headless::Info(panel).controls;
  if (labels.size() != 2) return false;
  // The gap runs from the first label's right edge to the column before the second label: with
  // labels at 0, 20 wide, and at 50, columns 20 to 49.
  return FindPixel(panel, labels[0].left + labels[0].width, labels[1].left - 1,
                   x, y);
}

// A failed assertion returns from this helper only. The calling test is marked as failed but runs
// on, without a click queued.
void ClickCell(Side side, int position, std::uint32_t tick) {
  const platform::HWND window = Cell(side, position);
  ASSERT_NE(window, nullptr) << "no cell at " << position;
  int x = 0;
  int y = 0;
  ASSERT_TRUE(PixelInOutline(window, &x, &y));
  headless::ClickWindow(window, x, y, tick);
}

// The start button's zones, in pixels at 15 twips per pixel: the warship
// below x 825 twips (55 px), the close mark from there to 1170 twips (78).
void PressStartButton(int button) {
  ASSERT_TRUE(pmk::frmStart::Exists());
  const platform::HWND window = pmk::frmStart::Instance().hWnd;
  int x = 0;
  int y = 0;
  ASSERT_TRUE(FindPixel(window, 2, 50, &x, &y));
  headless::PressWindow(window, x, y, button);
}

void ClickCloseMark() {
  ASSERT_TRUE(pmk::frmStart::Exists());
  const platform::HWND window = pmk::frmStart::Instance().hWnd;
  int x = 0;
  int y = 0;
  ASSERT_TRUE(FindPixel(window, 57, 76, &x, &y));
  headless::ClickWindow(window, x, y);
}

std::string SpriteName(int k) {
  return platform::PictureName(pmk::frmPic::Pic(k));
}

// Compares picture names, so if two sprites shared a name the lower k would be returned.
int SpriteOf(platform::HWND window) {
  const std::string name = headless::Info(window).picture;
  for (int k = 0; k <= 12; ++k) {
    if (name == SpriteName(k)) return k;
  }
  return -1;
}

std::string BalloonText() {
  if (!pmk::BalloonUp()) return "";
  std::string text;
  for (const auto& drawn : headless::Info(pmk::frmC::Instance().hWnd).texts) {
    text += drawn.text;
  }
  return text;
}

std::string PlayerCounter() {
  return pmk::frmCtrl::Exists()
             ? platform::GetControlText(pmk::frmCtrl::Instance().LBLL)
             : "";
}

std::string EnemyCounter() {
  return pmk::frmCtrl::Exists()
             ? platform::GetControlText(pmk::frmCtrl::Instance().LBLR)
             : "";
}

std::vector<headless::LogEntry> CellLog(const std::string& what) {
  std::vector<headless::LogEntry> entries;
  for (const auto& entry : headless::Log()) {
    if ((entry.window == "sfrmL" || entry.window == "sfrmR") &&
        entry.what == what) {
      entries.push_back(entry);
    }
  }
  return entries;
}

void PlaceShips(const std::vector<int>& bows) {
  for (int bow : bows) {
    ClickCell(Side::Player, bow);
    pmktest::TestSession().LoopIteration();
  }
}

namespace {

// Whether this process may write `probe`: into it when it is a folder, or
// open it for writing (without changing it) when it is anything else.
bool MayWrite(const std::string& probe) {
  struct stat info;
  if (::stat(probe.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    const std::string file = probe + "/.probe";
    // O_EXCL makes sure that the file is one created here, so the unlink below cannot remove
    // something that was there before.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(file.c_str());
    return true;
  }
  // Without O_CREAT a missing path fails to open and counts as not writable.
  const int fd = ::open(probe.c_str(), O_WRONLY);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// In the child: `folder` and its entries to `user`, then this process.
bool BecomeUser(const std::string& folder, const passwd& user) {
  // The order matters: giving files away and changing groups need root's rights, which setuid
  // gives up for good, so it comes last. lchown changes a symbolic link itself, not its target,
  // and only the folder's direct entries are handed over. A folder that cannot be listed counts as
  // failure.
  std::error_code ec;
  if (::lchown(folder.c_str(), user.pw_uid, user.pw_gid) != 0) return false;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (::lchown(entry.path().c_str(), user.pw_uid, user.pw_gid) != 0)
      return false;
  return !ec && ::setgroups(0, nullptr) == 0 && ::setgid(user.pw_gid) == 0 &&
         ::setuid(user.pw_uid) == 0 && ::getuid() == user.pw_uid;
}

}  // namespace

std::optional<std::string> AsOrdinaryUser(
    const std::string& folder, const std::string& probe,
    const std::function<std::string()>& run, std::string* why) {
  if (::geteuid() != 0) {
    if (MayWrite(probe)) {
      *why = "this user may write " + probe +
             " all the same (a capability that overrides permissions)";
      return std::nullopt;
    }
    return run();
  }
  const passwd* found = ::getpwnam("nobody");
  if (found == nullptr) {
    *why = "running as root, and there is no user nobody";
    return std::nullopt;
  }
  // Copied because a later lookup may overwrite getpwnam's static storage. Only the numeric ids
  // are used from it.
  const passwd nobody = *found;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) {
    *why = "no pipe";
    return std::nullopt;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    // 3: nobody could not be had; 4: nobody may write the probe.
    if (!BecomeUser(folder, nobody)) ::_exit(3);
    if (MayWrite(probe)) ::_exit(4);
    // The child has its own copy of memory, so whatever `run` changes there is lost to the test,
    // and only the returned text crosses the pipe. Leaving through _exit skips the exit handlers
    // and buffered output inherited from the parent.
    const std::string text = run();
    std::size_t done = 0;
    while (done < text.size()) {
      // write may take only part of the text: if 4096 of 10000 bytes go through, the next call
      // starts at offset 4096.
      const ssize_t put =
          ::write(pipeFds[1], text.data() + done, text.size() - done);
      if (put <= 0) ::_exit(5);
      done += static_cast<std::size_t>(put);
    }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string text;
  char chunk[4096];
  // Reading ends once every write end is closed, which is why the parent closed its own first. It
  // must come before waitpid, since a child with more text than the pipe holds would block in
  // write while the parent waited for it. After a failed fork it ends at once, and the check below
  // reports the failure.
  for (ssize_t got; (got = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;)
    text.append(chunk, static_cast<std::size_t>(got));
  ::close(pipeFds[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child ||
      !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // A child ended by a signal has no exit status, so -1 stands for it and leads to the general
    // message, as does status 5 from a failed write.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    *why = code == 3   ? "running as root, and cannot become the user nobody"
           : code == 4 ? "the user nobody may write " + probe + " all the same"
                       : "the child process running as nobody failed";
    return std::nullopt;
  }
  return text;
}

}  // namespace pmktest
