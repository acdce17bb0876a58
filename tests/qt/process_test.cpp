// The Qt backend as a process sees it: Init without a display fails
// cleanly (Qt itself would abort), SIGTERM ends the program with status 0,
// ExitProcess ends it with its code. Each case runs tests/qt/probe.cpp.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Child {
  pid_t pid = -1;
  int out = -1;  // the child's stdout
};

// Starts the probe with `args` and this process's environment changed by
// `env` (an empty value unsets the variable); with `andStderr` its standard
// error comes through the same pipe. Everything the child needs is made
// before the fork, which then only execs.
Child Start(const std::vector<std::string>& args,
            const std::map<std::string, std::string>& env,
            bool andStderr = false) {
  std::vector<std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string var = *e;
    if (!env.count(var.substr(0, var.find('=')))) vars.push_back(var);
  }
  for (const auto& [name, value] : env) {
    if (!value.empty()) vars.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  for (std::string& var : vars) envp.push_back(var.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings{PMK_QT_PROBE};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    if (andStderr) dup2(pipeFds[1], STDERR_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    execve(PMK_QT_PROBE, argv.data(), envp.data());
    _exit(127);
  }
  close(pipeFds[1]);
  return {pid, pipeFds[0]};
}

// Reads the child's output up to `until` (or its end).
std::string ReadUntil(int fd, const std::string& until = "") {
  std::string out;
  char buffer[256];
  for (;;) {
    if (!until.empty() && out.find(until) != std::string::npos) break;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

// The child's wait status, killing it after a generous limit.
int Finish(const Child& child) {
  int status = 0;
  const auto limit =
      std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (waitpid(child.pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > limit) {
      kill(child.pid, SIGKILL);
      waitpid(child.pid, &status, 0);
      ADD_FAILURE() << "the probe did not end";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  close(child.out);
  return status;
}

TEST(QtProcessTest, NoDisplayMakesInitFailInsteadOfAborting) {
  const std::map<std::string, std::string> envs[] = {
      {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
      {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":987"}},
      // A Wayland session asks for XWayland, which is not there either.
      {{"QT_QPA_PLATFORM", ""},
       {"DISPLAY", ""},
       {"WAYLAND_DISPLAY", "wayland-pmk-test"}},
  };
  for (const auto& env : envs) {
    Child child = Start({"init"}, env);
    ASSERT_GT(child.pid, 0);
    const std::string out = ReadUntil(child.out);
    const int status = Finish(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find("init failed"), std::string::npos) << out;
  }
}

TEST(QtProcessTest, InitTurnsScalingOffAndPrefersXcbOnWayland) {
  Child child = Start({"init"}, {{"QT_QPA_PLATFORM", ""},
                                 {"DISPLAY", ""},
                                 {"WAYLAND_DISPLAY", "wayland-pmk-test"},
                                 {"QT_SCALE_FACTOR", "2"},
                                 {"QT_ENABLE_HIGHDPI_SCALING", "1"}});
  ASSERT_GT(child.pid, 0);
  const std::string out = ReadUntil(child.out);
  Finish(child);
  EXPECT_NE(out.find("QT_QPA_PLATFORM=xcb\n"), std::string::npos) << out;
  EXPECT_NE(out.find("QT_ENABLE_HIGHDPI_SCALING=0\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("QT_SCALE_FACTOR=(unset)\n"), std::string::npos) << out;
}

// The game needs X: a Wayland platform asked for alone or first gives way
// to xcb, said in one line when there is an X display to run on (here one
// that is named but not there, so Init fails after the line); platforms
// asked for otherwise stay as asked.
TEST(QtProcessTest, AWaylandPlatformAskedForFirstGivesWayToXcb) {
  const struct {
    const char* asked;
    const char* display;
    const char* after;  // QT_QPA_PLATFORM after Init
    bool said;          // the line on standard error
  } cases[] = {
      {"wayland", ":987", "xcb", true},
      {"wayland;xcb", ":987", "xcb", true},
      {" wayland-egl:dummy ; xcb", ":987", "xcb", true},
      {"wayland", "", "xcb", false},  // nothing to run on: Init fails
      {"xcb;wayland", ":987", "xcb;wayland", false},
      {"offscreen", "", "offscreen", false},
      {"minimal", "", "minimal", false},
  };
  const std::string line = "asks for Wayland; the game needs X11";
  for (const auto& c : cases) {
    Child child = Start({"init"},
                        {{"QT_QPA_PLATFORM", c.asked},
                         {"DISPLAY", c.display},
                         {"WAYLAND_DISPLAY", "wayland-pmk-test"}},
                        true);
    ASSERT_GT(child.pid, 0);
    const std::string out = ReadUntil(child.out);
    const int status = Finish(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find("QT_QPA_PLATFORM=" + std::string(c.after) + "\n"),
              std::string::npos)
        << c.asked << ":\n"
        << out;
    const std::size_t at = out.find(line);
    EXPECT_EQ(at != std::string::npos, c.said) << c.asked << ":\n" << out;
    if (at != std::string::npos) {
      EXPECT_EQ(out.find(line, at + 1), std::string::npos) << out;
    }
    const bool runs = std::string(c.after) == "offscreen" ||
                      std::string(c.after) == "minimal";
    EXPECT_NE(out.find(runs ? "init ok" : "init failed"), std::string::npos)
        << c.asked << ":\n"
        << out;
  }
}

TEST(QtProcessTest, OffscreenNeedsNoDisplay) {
  Child child =
      Start({"init"}, {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ""}});
  ASSERT_GT(child.pid, 0);
  const std::string out = ReadUntil(child.out);
  const int status = Finish(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(out.find("init ok"), std::string::npos) << out;
}

// Start-up shows the start button, which has no text: reading the font
// database waits for the first text.
TEST(QtProcessTest, FontFacesAreChosenAtTheFirstText) {
  Child child = Start({"fonts"}, {{"QT_QPA_PLATFORM", "offscreen"}});
  ASSERT_GT(child.pid, 0);
  const std::string out = ReadUntil(child.out);
  const int status = Finish(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_EQ(out, "chosen after a window: 0\nchosen after a text: 1\n");
}

TEST(QtProcessTest, SigtermEndsTheProgramCleanly) {
  Child child = Start({"term"}, {{"QT_QPA_PLATFORM", "offscreen"}});
  ASSERT_GT(child.pid, 0);
  ASSERT_NE(ReadUntil(child.out, "ready\n").find("ready"), std::string::npos);
  kill(child.pid, SIGTERM);
  const int status = Finish(child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(QtProcessTest, ExitProcessEndsWithItsCode) {
  Child child = Start({"exit", "7"}, {{"QT_QPA_PLATFORM", "offscreen"}});
  ASSERT_GT(child.pid, 0);
  const int status = Finish(child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

}  // namespace
