// The game in the languages of its catalogs: English (LANGUAGE=en and
// LANG=en_US.UTF-8), Simplified Chinese and Korean by LANG alone, German by
// LC_ALL, each a locale that a fresh machine may not have generated, which
// must not matter; the build's catalogs beside the copied game. A whole
// game on Xvfb shows the language's texts in the balloon, the menu, the
// version window and the high-score box, while every place and outline is
// checked as in Japanese by the player. Texts cannot be read off the
// screen: what X gives is compared instead, the version window's name and
// the pixels of the balloon, the menu, the version window and the box
// against the same texts drawn by the game's own code and fonts (the faces
// of the language) on Qt's offscreen platform (e2e_render_texts).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "tests/e2e/play.h"

namespace e2e::game {
namespace {

namespace fs = std::filesystem;

Image ReadPpm(const std::string& path) {
  Image image;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maximum = 0;
  in >> magic >> image.width >> image.height >> maximum;
  in.get();
  if (magic != "P6" || maximum != 255 || image.width <= 0) return {};
  for (int i = 0; i < image.width * image.height; ++i) {
    unsigned char rgb[3];
    if (!in.read(reinterpret_cast<char*>(rgb), 3)) return {};
    image.rgb.push_back(std::uint32_t{rgb[0]} << 16 | rgb[1] << 8 | rgb[2]);
  }
  return image;
}

// Where two pictures of the same size differ, "" when they agree.
std::string Difference(const Image& screen, const Image& expected) {
  if (screen.width != expected.width || screen.height != expected.height) {
    return "size " + std::to_string(screen.width) + "x" +
           std::to_string(screen.height) + ", expected " +
           std::to_string(expected.width) + "x" +
           std::to_string(expected.height);
  }
  int differ = 0;
  for (std::size_t i = 0; i < screen.rgb.size(); ++i) {
    differ += screen.rgb[i] != expected.rgb[i];
  }
  return differ == 0 ? "" : std::to_string(differ) + " pixels differ";
}

// The bands of rows that hold a pixel of another colour than the picture's
// most common one, top to bottom, each cut to the columns its ink covers.
std::vector<Image> InkLines(const Image& image) {
  std::map<std::uint32_t, int> counts;
  for (std::uint32_t c : image.rgb) ++counts[c];
  std::uint32_t background = 0;
  int most = -1;
  for (const auto& [colour, n] : counts) {
    if (n > most) most = n, background = colour;
  }
  const auto at = [&](int x, int y) {
    return image.rgb[static_cast<std::size_t>(y * image.width + x)];
  };
  std::vector<Image> lines;
  int top = -1, left = image.width, right = 0;
  for (int y = 0; y <= image.height; ++y) {
    int l = image.width, r = 0;
    for (int x = 0; y < image.height && x < image.width; ++x) {
      if (at(x, y) != background) l = std::min(l, x), r = x + 1;
    }
    if (r > 0) {
      if (top < 0) top = y;
      left = std::min(left, l), right = std::max(right, r);
      continue;
    }
    if (top < 0) continue;
    Image line;
    line.width = right - left;
    line.height = y - top;
    for (int row = top; row < y; ++row) {
      for (int x = left; x < right; ++x) line.rgb.push_back(at(x, row));
    }
    lines.push_back(std::move(line));
    top = -1, left = image.width, right = 0;
  }
  return lines;
}

using Variables = std::map<std::string, std::optional<std::string>>;

// A language's game: how it is asked for, and the texts it shows.
struct Language {
  const char* name;  // of the test
  Variables variables;
  const char* placeShips;  // the balloon at the start of a stage
  const char* aimSix;      // and at the first turn
  const char* menu;        // the menu's three items, separated by commas
  const char* about;       // the version window's title
  const char* rank;        // the high-score box's two lines
};

const Language kLanguages[] = {
    {"en",
     {{"LANGUAGE", "en"},
      {"LANG", "en_US.UTF-8"},
      {"LC_ALL", std::nullopt},
      {"LC_MESSAGES", std::nullopt}},
     "Place 3 ships",
     "Aim 6 bombs",
     "High scores,About,End game",
     "About",
     "A new high score!\r\nYou are ranked number 1.\r\n"},
    {"zh_CN",
     {{"LANGUAGE", std::nullopt},
      {"LANG", "zh_CN.UTF-8"},
      {"LC_ALL", std::nullopt},
      {"LC_MESSAGES", std::nullopt}},
     "请放置3艘船",
     "请投放6枚炸弹",
     "高分榜,关于,结束游戏",
     "关于",
     "新的最高分！\r\n您的排名是第1名。\r\n"},
    {"ko",
     {{"LANGUAGE", std::nullopt},
      {"LANG", "ko_KR.UTF-8"},
      {"LC_ALL", std::nullopt},
      {"LC_MESSAGES", std::nullopt}},
     "배 3척을 배치하세요",
     "폭탄 6발을 설치하세요",
     "최고 기록,버전 정보,게임 종료",
     "버전 정보",
     "최고 기록을 세웠습니다!\r\n1위에 올랐습니다.\r\n"},
    {"de",
     {{"LANGUAGE", std::nullopt},
      {"LANG", "C.UTF-8"},
      {"LC_ALL", "de_DE.UTF-8"},
      {"LC_MESSAGES", std::nullopt}},
     "3 Schiffe setzen",
     "6 Bomben setzen",
     "Bestenliste,Über,Spiel beenden",
     "Über",
     "Neuer Highscore!\r\nDu bist auf Platz 1.\r\n"},
};

void PrintTo(const Language& language, std::ostream* out) {
  *out << language.name;
}

class LanguageGameTest : public PlayTest,
                         public ::testing::WithParamInterface<Language> {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    SeedPlayer();
    // The catalogs where a game run from its build tree finds them.
    std::error_code error;
    fs::copy(PMK_E2E_LOCALEDIR, folder_.File("locale"),
             fs::copy_options::recursive, error);
    ASSERT_FALSE(error) << "cannot copy the catalogs: " << error.message();
    GameLaunch launch;
    launch.env = GetParam().variables;
    StartGame(launch);
  }

  // `text` drawn as the game draws it (see the file's comment), in the
  // faces of the language.
  Image Rendered(const std::string& what, const std::string& text) {
    const std::string out = folder_.File("expected-" + what + ".ppm");
    Variables variables = GetParam().variables;
    variables["DISPLAY"] = std::nullopt;
    variables["PMK_RENDER_CATALOGS"] = folder_.File("locale");
    Process render({PMK_E2E_RENDER, what, text, out}, folder_.path(),
                   Environment(variables), folder_.File("render.out"),
                   folder_.File("render.err"));
    const auto status = render.WaitExit();
    EXPECT_TRUE(status && status->exited && status->code == 0)
        << "e2e_render_texts " << what << " failed: " << render.Stderr();
    return ReadPpm(out);
  }

  // The balloon's centre piece as a picture, from Sight::centre.
  static Image Centre(const std::vector<std::uint32_t>& centre, int height) {
    Image image;
    if (centre.empty()) return image;
    image.width = static_cast<int>(centre[0]);
    image.height = height;
    image.rgb.assign(centre.begin() + 1, centre.end());
    return image;
  }

  void ExpectBalloon(const Sight& sight, const std::string& text) {
    ASSERT_EQ(sight.balloon.size(), 3u) << "no balloon for \"" << text << "\"";
    const Image screen = Centre(sight.centre, sight.balloon[1].height);
    const Image expected = Rendered("balloon", text);
    const std::string difference = Difference(screen, expected);
    if (!difference.empty()) screen.SavePpm(folder_.File("balloon.ppm"));
    EXPECT_EQ(difference, "") << "the balloon does not read \"" << text
                              << "\" (balloon.ppm, expected-balloon.ppm)";
  }

  void ExpectMenu() {
    const Language& language = GetParam();
    const auto button = WaitForStartButton();
    ASSERT_TRUE(button);
    auto menu = PopupMenu::Open(server(), button->x + 20, button->y + 10);
    ASSERT_TRUE(menu);
    const Image screen = server().Grab(menu->window());
    const Image expected = Rendered("menu", language.menu);
    const std::string difference = Difference(screen, expected);
    if (!difference.empty()) screen.SavePpm(folder_.File("menu.ppm"));
    EXPECT_EQ(difference, "") << "the menu does not read " << language.menu
                              << " (menu.ppm, expected-menu.ppm)";
    // Its second item opens the version window, titled in the language.
    using Band = PopupMenu::Band;
    const Band first = menu->Press("Down", [](const Band&) { return true; });
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(
        menu->Press("Down",
                    [&](const Band& b) { return b.top >= first.bottom; })
            .empty());
    ASSERT_TRUE(menu->PressToClose("Return"));
    std::optional<TopWindow> version;
    ASSERT_TRUE(WaitFor([&] {
      version = server().FindWindow(
          [&](const TopWindow& w) { return w.utf8Name == language.about; });
      return version.has_value();
    })) << "no window named "
        << language.about << "\n"
        << Listing();
    EXPECT_NEAR(version->x, (kScreenWidth - version->width) / 2, 1);
    EXPECT_NEAR(version->y, (kScreenHeight - version->height) / 2, 1);
    ASSERT_TRUE(
        WaitFor([&] { return server().FocusedWindow() == version->id; }));
    // Its labels: the name, the version and the notice, each line as the
    // game's code draws it (the button is left out: it shows its focus on
    // the screen only).
    Image last, now;
    ASSERT_TRUE(WaitFor([&] {
      now = server().Grab(*version);
      const bool same = now.rgb == last.rgb && !now.rgb.empty();
      last = now;
      return same;
    }));
    const std::vector<Image> lines = InkLines(now),
                             want = InkLines(Rendered("version", "-"));
    ASSERT_GE(want.size(), 3u) << "no labels offscreen";
    ASSERT_EQ(lines.size(), want.size()) << "the version window's lines";
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string difference = Difference(lines[i], want[i]);
      if (!difference.empty()) now.SavePpm(folder_.File("version.ppm"));
      EXPECT_EQ(difference, "") << "line " << i + 1
                                << " of the version window (version.ppm, "
                                   "expected-version.ppm)";
    }
    server().TapKey("Return");
    ASSERT_TRUE(WaitFor([&] {
      return !server().FindWindow(
          [&](const TopWindow& w) { return w.id == version->id; });
    })) << "Return did not close the version window";
  }
};

TEST_P(LanguageGameTest, AWholeGameShowsTheTextsOfItsCatalog) {
  const Language& language = GetParam();
  ASSERT_NO_FATAL_FAILURE(ExpectMenu());

  // The first score always takes rank 1: the box's two lines of text,
  // each as the game's code draws it (the box's frame and button may be
  // laid out a pixel apart offscreen).
  onMessageBox_ = [&](const TopWindow& box) {
    Image last, now;
    ASSERT_TRUE(WaitFor([&] {
      now = server().Grab(box);
      const bool same = now.rgb == last.rgb && !now.rgb.empty();
      last = now;
      return same;
    }));
    const Image expected = Rendered("box", language.rank);
    const std::vector<Image> lines = InkLines(now), want = InkLines(expected);
    ASSERT_GE(want.size(), 3u) << "two lines and the button offscreen";
    ASSERT_GE(lines.size(), 3u) << "two lines and the button on the screen";
    for (int i = 0; i < 2; ++i) {
      const std::string difference = Difference(lines[i], want[i]);
      if (!difference.empty()) now.SavePpm(folder_.File("box.ppm"));
      EXPECT_EQ(difference, "")
          << "line " << i + 1 << " of the box (box.ppm, expected-box.ppm)";
    }
  };

  GameRecord record;
  record.start = std::chrono::steady_clock::now();
  ASSERT_NO_FATAL_FAILURE(PressWarship());
  for (bool first = true;; first = false) {
    ASSERT_NO_FATAL_FAILURE(WaitForStage());
    ++record.stages;
    if (first) {
      ASSERT_NO_FATAL_FAILURE(ExpectBalloon(Look(), language.placeShips));
    }
    ASSERT_NO_FATAL_FAILURE(PlaceShips());
    if (first) {
      // Three ships of two middles each: six bombs in the first turn.
      const Sight s = Look();
      ASSERT_NO_FATAL_FAILURE(ExpectBalloon(s, language.aimSix));
    }
    Outcome outcome = Outcome::NextTurn;
    while (outcome == Outcome::NextTurn) {
      ASSERT_LT(std::chrono::steady_clock::now() - record.start, kGameLimit);
      ASSERT_NO_FATAL_FAILURE(PlayTurn(&record, &outcome));
    }
    if (outcome == Outcome::GameLost) break;
  }
  ASSERT_NO_FATAL_FAILURE(CloseMessageBox());
  std::cout << "a game in " << language.name << " of " << record.stages
            << " stages and " << record.turns << " turns\n";
}

INSTANTIATE_TEST_SUITE_P(Catalogs, LanguageGameTest,
                         ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace e2e::game
