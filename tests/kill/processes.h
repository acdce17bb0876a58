// What the kill and race tests share to run their writers: the argument
// and environment lists of posix_spawn, a command run to its end, a fresh
// temporary folder, and a private Wine server in a copy of the run's
// prefix for the Windows writers.
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace killtest {

// posix_spawn's lists: the command, and this process's environment with
// `environment` added; they point into the strings they were made from.
struct SpawnLists {
  SpawnLists(const std::vector<std::string>& command,
             const std::vector<std::string>& environment) {
    for (const std::string& arg : command)
      args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
    for (const std::string& e : environment)
      env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
  }
  std::vector<char*> args, env;
};

// Runs a command to its end; whether it exited with status 0.
inline bool RunToEnd(const std::vector<std::string>& command,
                     const std::vector<std::string>& environment) {
  SpawnLists lists(command, environment);
  pid_t pid = -1;
  if (posix_spawnp(&pid, lists.args[0], nullptr, nullptr, lists.args.data(),
                   lists.env.data()) != 0)
    return false;
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// A new folder from a mkdtemp pattern under the temporary folder; "" when
// none can be made.
inline std::string MakeTempFolder(const char* name) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / name).string();
  return mkdtemp(pattern.data()) != nullptr ? pattern : "";
}

// A copy of the run's Wine prefix in a folder of its own, and its server
// kept up between the writers' starts, so a start costs no prefix set-up.
class WineServer {
 public:
  // The environment that points Wine at the copy; empty (with a failure
  // added) when it cannot be made.
  std::vector<std::string> Start(const std::string& templatePrefix) {
    folder_ = MakeTempFolder("pmk-writers-wine-XXXXXX");
    EXPECT_FALSE(folder_.empty());
    if (folder_.empty()) return {};
    const std::string prefix = folder_ + "/prefix";
    EXPECT_TRUE(std::filesystem::exists(templatePrefix + "/user.reg"))
        << "no Wine prefix at " << templatePrefix
        << " (made by the test wine_prefix: scripts/wine-test prefix DIR)";
    if (!RunToEnd({"cp", "-a", templatePrefix, prefix}, {})) {
      ADD_FAILURE() << "cannot copy the Wine prefix " << templatePrefix;
      return {};
    }
    environment_ = {"WINEPREFIX=" + prefix, "WINEDEBUG=-all",
                    "WINEDLLOVERRIDES=mscoree,mshtml="};
    EXPECT_TRUE(RunToEnd({"wineserver", "-p"}, environment_));
    return environment_;
  }

  void Stop() {
    if (folder_.empty()) return;
    RunToEnd({"wineserver", "-k"}, environment_);
    RunToEnd({"wineserver", "-w"}, environment_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
  }

 private:
  std::string folder_;
  std::vector<std::string> environment_;
};

}  // namespace killtest
