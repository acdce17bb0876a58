#include "tests/wine/wine_game.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace e2e::wine {
namespace {

std::string FromEnvironment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

// Runs a helper program to its end; true when it exited with status 0.
bool RunToEnd(const std::vector<std::string>& argv, const TempFolder& folder,
              const std::map<std::string, std::optional<std::string>>& env,
              const std::string& log) {
  Process helper(argv, folder.path(), Environment(env),
                 folder.File(log + ".out"), folder.File(log + ".err"));
  if (!helper.started()) return false;
  const auto status = helper.WaitExit(kPatience * 3);
  return status && status->exited && status->code == 0;
}

}  // namespace

std::string WindowsBinary() {
  return FromEnvironment("PMK_WINE_EXE", PMK_WINE_EXE);
}
std::string TemplatePrefix() {
  return FromEnvironment("PMK_WINE_PREFIX", PMK_WINE_PREFIX);
}

void WineGameTest::SetUp() {
  GameTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string prefix = folder_.File("prefix");
  ASSERT_TRUE(std::filesystem::exists(TemplatePrefix() + "/user.reg"))
      << "no Wine prefix at " << TemplatePrefix()
      << " (made by the test wine_prefix: scripts/wine-test prefix DIR)";
  wine_ = {{"WINEPREFIX", prefix},
           {"WINEDEBUG", "-all"},
           {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
  // Wine refuses a HOME that is not its user's own.
  const char* home = std::getenv("HOME");
  struct stat facts {};
  if (home == nullptr || stat(home, &facts) != 0 || facts.st_uid != getuid()) {
    wine_["HOME"] = folder_.path();
  }
  ASSERT_TRUE(
      RunToEnd({"cp", "-a", TemplatePrefix(), prefix}, folder_, wine_, "copy"))
      << "cannot copy the Wine prefix " << TemplatePrefix();
  if (asPlayer_ && getuid() == 0) {
    // The prefix and a home become nobody's, the test's folder open to
    // them; the prefix forgets the server of the user who made it.
    const std::string player = "65534";
    const std::string playerHome = folder_.File("home");
    std::filesystem::create_directories(playerHome);
    ASSERT_TRUE(
        RunToEnd({"chown", "-R", player + ":" + player, prefix, playerHome},
                 folder_, wine_, "chown"));
    std::filesystem::remove(prefix + "/wineserver");
    chmod(folder_.path().c_str(), 0755);
    wine_["HOME"] = playerHome;
    as_ = {"setpriv", "--reuid=" + player, "--regid=" + player,
           "--clear-groups"};
  }
  if (dpi_ != 96) {
    // Wine takes the system DPI from LogPixels, the user's setting first,
    // then the machine's; both are set, as the Screen Resolution setting
    // of winecfg does.
    // The Wine server that reg starts stays for the game, so it must see
    // the test's display as the game does.
    const std::string dpi = std::to_string(dpi_);
    auto env = wine_;
    env["DISPLAY"] = server().DisplayName();
    for (const char* key :
         {"HKCU\\Control Panel\\Desktop", "HKCC\\Software\\Fonts"}) {
      ASSERT_TRUE(
          RunToEnd(AsPlayer({"wine", "reg", "add", key, "/v", "LogPixels", "/t",
                             "REG_DWORD", "/d", dpi, "/f"}),
                   folder_, env, "reg"))
          << "cannot set LogPixels in " << key;
    }
  }
}

void WineGameTest::TearDown() {
  GameTest::TearDown();  // the report and the screenshot, before Wine goes
  if (!wine_.empty()) {
    // Ends the game and every other program of the test's Wine server.
    RunToEnd(AsPlayer({"wineserver", "-k"}), folder_, wine_, "wineserver");
    RunToEnd(AsPlayer({"wineserver", "-w"}), folder_, wine_, "wineserver");
  }
  // The folder goes with the test; its owner may empty it again.
  if (!exeFolder_.empty()) chmod(exeFolder_.c_str(), 0755);
}

std::vector<std::string> WineGameTest::AsPlayer(
    std::vector<std::string> argv) const {
  argv.insert(argv.begin(), as_.begin(), as_.end());
  return argv;
}

std::string WineGameTest::RoamingAppData() const {
  const passwd* user = getpwuid(as_.empty() ? getuid() : 65534);
  return folder_.File("prefix") + "/drive_c/users/" +
         (user != nullptr ? user->pw_name : "") + "/AppData/Roaming";
}

void WineGameTest::StartGame(const std::string& subfolder, bool readOnly) {
  exeFolder_ = subfolder.empty() ? folder_.path() : folder_.File(subfolder);
  std::error_code error;
  std::filesystem::create_directories(exeFolder_, error);
  const std::string exe = exeFolder_ + "/pmk.exe";
  ASSERT_TRUE(CopyExecutable(WindowsBinary(), exe))
      << "cannot copy " << WindowsBinary();
  if (readOnly) chmod(exeFolder_.c_str(), 0555);
  game::GameLaunch launch;
  launch.binary = exe;
  launch.copy = false;
  launch.launcher = AsPlayer({"wine"});
  launch.env = wine_;
  for (const auto& [name, value] : gameEnv_) launch.env[name] = value;
  GameTest::StartGame(launch);
}

bool WineGameTest::RunWine(const std::vector<std::string>& args,
                           std::string* output) {
  std::vector<std::string> argv = AsPlayer({"wine"});
  argv.insert(argv.end(), args.begin(), args.end());
  auto env = wine_;
  env["DISPLAY"] = server().DisplayName();
  const bool ok = RunToEnd(argv, folder_, env, "wine-tool");
  if (output) *output = ReadFile(folder_.File("wine-tool.out"));
  return ok;
}

std::unique_ptr<Process> WineGameTest::StartWine(
    const std::vector<std::string>& args, const std::string& name) {
  std::vector<std::string> argv = AsPlayer({"wine"});
  argv.insert(argv.end(), args.begin(), args.end());
  auto env = wine_;
  env["DISPLAY"] = server().DisplayName();
  return std::make_unique<Process>(argv, folder_.path(), Environment(env),
                                   folder_.File(name + ".out"),
                                   folder_.File(name + ".err"));
}

std::string WineGameTest::Ini() const {
  const std::string path = exeFolder_ + "/PMK.ini";
  return std::filesystem::exists(path) ? ReadFile(path) : std::string();
}

}  // namespace e2e::wine
