#include "tests/wine/wine_game.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace e2e::wine {
namespace {

std::string FromEnvironment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

// Runs a helper program to its end; true when it exited with status 0.
bool RunToEnd(const std::vector<std::string>& argv, const TempFolder& folder,
              const std::vector<std::string>& env, const std::string& log) {
  Process helper(argv, folder.path(), env, folder.File(log + ".out"),
                 folder.File(log + ".err"));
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
  XvfbTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string prefix = folder_.File("prefix");
  ASSERT_TRUE(std::filesystem::exists(TemplatePrefix() + "/user.reg"))
      << "no Wine prefix at " << TemplatePrefix()
      << " (made by the test wine_prefix: scripts/wine-test prefix DIR)";
  std::map<std::string, std::optional<std::string>> changes = {
      {"WINEPREFIX", prefix},
      {"WINEDEBUG", "-all"},
      {"WINEDLLOVERRIDES", "mscoree,mshtml="},
      {"DISPLAY", server().DisplayName()},
      {"WAYLAND_DISPLAY", std::nullopt}};
  // Wine refuses a HOME that is not its user's own.
  const char* home = std::getenv("HOME");
  struct stat facts {};
  if (home == nullptr || stat(home, &facts) != 0 || facts.st_uid != getuid()) {
    changes["HOME"] = folder_.path();
  }
  env_ = Environment(changes);
  ASSERT_TRUE(
      RunToEnd({"cp", "-a", TemplatePrefix(), prefix}, folder_, env_, "copy"))
      << "cannot copy the Wine prefix " << TemplatePrefix();
}

void WineGameTest::TearDown() {
  if (HasFailure() && game_) {
    const bool running = game_->Running();
    std::cerr << "pmk.exe " << (running ? "still running" : "ended")
              << (game_->status() ? ": " + game_->status()->Describe() : "")
              << "\n--- its standard error:\n"
              << game_->Stderr() << "---\n";
  }
  XvfbTest::TearDown();  // the screenshot, before Wine goes
  if (!env_.empty()) {
    // Ends the game and every other program of the test's Wine server.
    RunToEnd({"wineserver", "-k"}, folder_, env_, "wineserver");
    RunToEnd({"wineserver", "-w"}, folder_, env_, "wineserver");
  }
  game_.reset();
}

void WineGameTest::StartGame(const std::string& subfolder) {
  exeFolder_ = subfolder.empty() ? folder_.path() : folder_.File(subfolder);
  std::error_code error;
  std::filesystem::create_directories(exeFolder_, error);
  const std::string exe = exeFolder_ + "/pmk.exe";
  ASSERT_TRUE(CopyExecutable(WindowsBinary(), exe))
      << "cannot copy " << WindowsBinary();
  game_ = std::make_unique<Process>(
      std::vector<std::string>{"wine", exe}, folder_.path(), env_,
      folder_.File("pmk.out"), folder_.File("pmk.err"));
  ASSERT_TRUE(game_->started()) << "cannot start wine";
}

std::optional<TopWindow> WineGameTest::WaitForStartButton() {
  std::optional<TopWindow> button;
  WaitFor([&] {
    button = game::WindowAt(server().MappedWindows(), game::StartButtonPlace(),
                            game::kStartWidth, game::kStartHeight);
    return button.has_value() || !game_->Running();
  });
  if (!button) {
    ADD_FAILURE() << "no start button at (0, " << game::StartButtonPlace().y
                  << ") of 80 x 21; windows:\n"
                  << Listing();
  }
  return button;
}

std::string WineGameTest::WaitForPicture(const TopWindow& window,
                                         const Mask& outline,
                                         const pmk::PixelGrid& picture,
                                         const std::vector<PixelRect>& skip) {
  std::string difference = "the window is gone";
  WaitFor([&] {
    const auto stack = server().MappedWindows();
    auto self =
        std::find_if(stack.begin(), stack.end(),
                     [&](const TopWindow& t) { return t.id == window.id; });
    if (self == stack.end()) return false;
    difference = game::CompareWithPicture(*self, outline, picture,
                                          XServer::VisibleMask(*self, stack),
                                          server().Grab(*self), skip);
    return difference.empty();
  });
  return difference;
}

std::string WineGameTest::Ini() const {
  const std::string path = exeFolder_ + "/PMK.ini";
  return std::filesystem::exists(path) ? ReadFile(path) : std::string();
}

}  // namespace e2e::wine
