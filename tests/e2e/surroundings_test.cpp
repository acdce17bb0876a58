// The game in bad surroundings: a folder it may not write to, and a system
// without a Japanese font. (Without a display at all: see startup_test.)
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "tests/e2e/play.h"

namespace e2e::game {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs a program to its end; its exit status, or nullopt when it did not
// end in time.
std::optional<ExitStatus> RunToEnd(const std::vector<std::string>& argv,
                                   const TempFolder& folder,
                                   const std::vector<std::string>& env,
                                   const std::string& name) {
  Process p(argv, folder.path(), env, folder.File(name + ".out"),
            folder.File(name + ".err"));
  if (!p.started()) return std::nullopt;
  return p.WaitExit();
}

class SurroundingsTest : public PlayTest {
 protected:
  void TearDown() override {
    // Give the folder back to its owner, so that it can be removed.
    if (!gameFolder_.empty()) {
      std::error_code ec;
      fs::permissions(gameFolder_, fs::perms::owner_all, fs::perm_options::add,
                      ec);
    }
    PlayTest::TearDown();
  }

  std::string gameFolder_;
};

// The game's folder may not be written to: as root, where permissions do
// not bind, the game runs as the user nobody out of a folder of root's;
// otherwise the folder loses its write permission. The game plays a whole
// game and shows the rank all the same; nothing is written and nothing
// crashes.
TEST_F(SurroundingsTest, AnUnwritableFolderPlaysAWholeGameAndWritesNothing) {
  gameFolder_ = folder_.File("game");
  ASSERT_TRUE(fs::create_directory(gameFolder_));
  const std::string binary = gameFolder_ + "/pmk";
  ASSERT_TRUE(CopyExecutable(GameBinary(), binary));

  GameLaunch launch;
  launch.binary = binary;
  launch.copy = false;
  std::string runsAs;
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "running as root, and there is no user nobody";
    const std::string uid = std::to_string(nobody->pw_uid);
    const std::string gid = std::to_string(nobody->pw_gid);
    launch.launcher = {"setpriv", "--reuid=" + uid, "--regid=" + gid,
                       "--clear-groups"};
    // nobody may enter and read the folders of root, not write them.
    fs::permissions(folder_.path(), fs::perms(0755));
    fs::permissions(gameFolder_, fs::perms(0755));
    // The premise, checked as the game will meet it: a program runs as
    // nobody, and cannot write there.
    std::vector<std::string> run = launch.launcher;
    run.push_back("true");
    const auto ran = RunToEnd(run, folder_, Environment({}), "probe");
    if (!ran || !ran->exited || ran->code != 0) {
      GTEST_SKIP() << "running as root, and setpriv (util-linux) cannot run a "
                      "program as nobody: "
                   << ReadFile(folder_.File("probe.err"));
    }
    std::vector<std::string> touch = launch.launcher;
    touch.insert(touch.end(), {"touch", gameFolder_ + "/probe"});
    const auto touched = RunToEnd(touch, folder_, Environment({}), "probe");
    ASSERT_TRUE(touched && !(touched->exited && touched->code == 0) &&
                !fs::exists(gameFolder_ + "/probe"))
        << "nobody can write into a folder of root's of mode 0755";
    runsAs = uid;
  } else {
    fs::permissions(gameFolder_, fs::perms(0555));
    if (access(gameFolder_.c_str(), W_OK) == 0) {
      GTEST_SKIP() << "this user may write into a folder of mode 0555 (a "
                      "capability that overrides permissions)";
    }
  }
  // Qt's runtime folder belongs to the user, so none is named.
  launch.env = {{"XAUTHORITY", std::nullopt},
                {"XDG_RUNTIME_DIR", std::nullopt}};

  SeedPlayer();
  ASSERT_NO_FATAL_FAILURE(StartGame(launch));
  if (!runsAs.empty()) {
    // It runs as nobody: its real and effective user ids.
    std::string uids;
    WaitFor([&] {
      std::ifstream status("/proc/" + std::to_string(game().pid()) + "/status");
      for (std::string line; std::getline(status, line);) {
        if (line.rfind("Uid:", 0) == 0) uids = line;
      }
      return uids.find("\t" + runsAs + "\t" + runsAs + "\t") !=
             std::string::npos;
    });
    EXPECT_NE(uids.find("\t" + runsAs + "\t" + runsAs + "\t"),
              std::string::npos)
        << uids;
  }
  GameRecord record;
  PlayWholeGame(&record);
  std::cout << "unwritable folder: " << record.turns << " turns, "
            << record.hits << " hits, " << record.Seconds() << " s\n";
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(FilesIn(gameFolder_), std::vector<std::string>{"pmk"})
      << "the game wrote into a folder it may not write to";

  const auto button = WaitForPaintedStartButton();
  ASSERT_TRUE(button);
  server().Click(button->x + 66, button->y + 10);
  const auto status = game().WaitExit();
  ASSERT_TRUE(status) << "pmk still runs after a click on the close mark";
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
}

// A fontconfig configuration that knows only `dirs` and keeps its cache in
// `folder`.
std::string FontConfig(const TempFolder& folder,
                       const std::vector<std::string>& dirs) {
  const std::string path = folder.File("fonts.conf");
  std::ofstream out(path);
  out << "<?xml version=\"1.0\"?>\n"
         "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
         "<fontconfig>\n";
  for (const std::string& dir : dirs) out << "  <dir>" << dir << "</dir>\n";
  out << "  <cachedir>" << folder.File("fontcache") << "</cachedir>\n"
      << "</fontconfig>\n";
  return path;
}

// The colours inside the balloon's centre piece, between its two border
// lines (rows 1 and 15).
std::set<std::uint32_t> CentreColours(const XServer& server,
                                      const TopWindow& centre) {
  const Image image = server.Grab(centre);
  std::set<std::uint32_t> colours;
  for (int y = 3; y < std::min(14, image.height); ++y) {
    for (int x = 0; x < image.width; ++x) {
      colours.insert(image.rgb[static_cast<std::size_t>(y * image.width + x)]);
    }
  }
  return colours;
}

// With no Japanese font the game starts, its balloon still shows its text
// (as boxes, or in whatever face stands in), a stage begins and ships are
// placed; the game says once, on its standard error, what is missing.
TEST_F(SurroundingsTest, WithoutAJapaneseFontTheGameStillPlays) {
  std::vector<std::string> dirs;
  for (const char* dir : {"/usr/share/fonts/truetype/dejavu",
                          "/usr/share/fonts/truetype/liberation"}) {
    if (fs::is_directory(dir)) dirs.push_back(dir);
  }
  if (dirs.empty()) {
    GTEST_SKIP() << "no DejaVu or Liberation fonts (Debian package "
                    "fonts-dejavu-core) to stand in for the Japanese ones";
  }
  const std::string config = FontConfig(folder_, dirs);
  const auto env = Environment({{"FONTCONFIG_FILE", config}});
  Process list({"fc-list", ":lang=ja", "family"}, folder_.path(), env,
               folder_.File("fc-list.out"), folder_.File("fc-list.err"));
  const auto listed = list.WaitExit();
  if (!listed || !listed->exited || listed->code == 127) {
    GTEST_SKIP() << "fc-list (Debian package fontconfig) is missing; it "
                    "shows which fonts remain";
  }
  ASSERT_EQ(listed->code, 0) << list.Stderr();
  ASSERT_EQ(list.Stdout(), "")
      << "Japanese fonts left under " << config << ":\n"
      << list.Stdout();

  const std::string runtime = folder_.File("runtime");
  ASSERT_TRUE(fs::create_directory(runtime));
  fs::permissions(runtime, fs::perms::owner_all);
  GameLaunch launch;
  launch.env = {{"FONTCONFIG_FILE", config}, {"XDG_RUNTIME_DIR", runtime}};
  SeedPlayer();
  ASSERT_NO_FATAL_FAILURE(StartGame(launch));
  ASSERT_NO_FATAL_FAILURE(PressWarship());
  ASSERT_NO_FATAL_FAILURE(WaitForStage());

  const auto pieces = BalloonPieces(server().MappedWindows());
  ASSERT_EQ(pieces.size(), 3u) << Listing();
  EXPECT_GT(pieces[1].width, 20) << "the balloon's text takes no room";
  std::set<std::uint32_t> colours;
  EXPECT_TRUE(WaitFor([&] {
    colours = CentreColours(server(), pieces[1]);
    return colours.size() >= 2;
  })) << "the balloon's centre piece shows no text, one colour all over";

  ASSERT_NO_FATAL_FAILURE(PlaceShips());

  // The panel's menu draws too, and its last item ends the stage.
  ASSERT_NO_FATAL_FAILURE(
      ChooseLastMenuItem(PanelPlace().x + 36, PanelPlace().y + 20));
  const auto button = WaitForPaintedStartButton();
  ASSERT_TRUE(button);
  server().Click(button->x + 66, button->y + 10);
  const auto status = game().WaitExit();
  ASSERT_TRUE(status) << "pmk still runs after a click on the close mark";
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();

  EXPECT_EQ(game().Stderr(),
            "pmk: no Japanese font found; texts may show as boxes (install "
            "fonts-ipafont-gothic)\n");
}

}  // namespace
}  // namespace e2e::game
