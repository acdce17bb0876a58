// The lost game's high-score message box on the real screen: when the score
// is saved it says the rank in two lines; when it cannot be saved (a folder
// stands where PMK.ini should be, which binds root as well) a third line
// below them says so. Texts cannot be read off the screen, so the box's
// lines of text are counted and placed: rows of ink in the box's picture
// above its button, one band a line.
#include <filesystem>
#include <iostream>
#include <map>

#include "tests/e2e/play.h"

namespace e2e::game {
namespace {

namespace fs = std::filesystem;

// Rows [top, bottom) of a band of ink, and its columns [left, right).
struct Band {
  int top = 0, bottom = 0, left = 0, right = 0;
};

std::ostream& operator<<(std::ostream& out, const Band& b) {
  return out << "rows " << b.top << "-" << b.bottom - 1 << ", columns "
             << b.left << "-" << b.right - 1;
}

// The bands of rows, top to bottom, that hold a pixel of another colour
// than the box's own (its most common one).
std::vector<Band> InkBands(const Image& image) {
  std::map<std::uint32_t, int> counts;
  for (std::uint32_t c : image.rgb) ++counts[c];
  std::uint32_t background = 0;
  int most = -1;
  for (const auto& [colour, n] : counts) {
    if (n > most) most = n, background = colour;
  }
  std::vector<Band> bands;
  bool open = false;
  for (int y = 0; y < image.height; ++y) {
    int left = image.width, right = 0;
    for (int x = 0; x < image.width; ++x) {
      if (image.rgb[static_cast<std::size_t>(y * image.width + x)] !=
          background) {
        left = std::min(left, x);
        right = x + 1;
      }
    }
    if (right == 0) {
      open = false;
      continue;
    }
    if (!open) bands.push_back({y, y, left, right});
    Band& b = bands.back();
    b.bottom = y + 1;
    b.left = std::min(b.left, left);
    b.right = std::max(b.right, right);
    open = true;
  }
  return bands;
}

class ScoreBoxTest : public PlayTest {
 protected:
  // Plays a whole game and returns the bands of text in its high-score
  // box: every band but the last, which is the box's button.
  std::vector<Band> PlayAndReadTheBox(const std::string& what) {
    std::vector<Band> text;
    onMessageBox_ = [&](const TopWindow& box) {
      // Painted once two grabs in a row agree and show text and button.
      Image last;
      std::vector<Band> bands;
      const bool painted = WaitFor([&] {
        Image now = server().Grab(box);
        const bool same = now.rgb == last.rgb;
        last = std::move(now);
        bands = InkBands(last);
        return same && bands.size() >= 3;
      });
      last.SavePpm(folder_.File("box.ppm"));
      std::cout << what << ": the box is " << box.width << " x " << box.height
                << "; bands of ink:\n";
      for (const Band& b : bands) std::cout << "  " << b << "\n";
      ASSERT_TRUE(painted) << "the box never showed its text and button";
      text.assign(bands.begin(), bands.end() - 1);
    };
    SeedPlayer();
    GameLaunch launch;
    StartGame(launch);
    if (HasFatalFailure()) return {};
    GameRecord record;
    PlayWholeGame(&record);
    std::cout << what << ": " << record.turns << " turns, " << record.hits
              << " hits, " << record.Seconds() << " s\n";
    return text;
  }
};

TEST_F(ScoreBoxTest, ASavedScoreGetsTheRankInTwoLines) {
  const std::string ini = folder_.File("PMK.ini");
  const std::vector<Band> text = PlayAndReadTheBox("saved");
  ASSERT_FALSE(HasFailure());
  EXPECT_TRUE(fs::is_regular_file(ini)) << "the score was not saved";
  EXPECT_EQ(text.size(), 2u) << "lines of text in the box";
}

TEST_F(ScoreBoxTest, AScoreThatCannotBeSavedGetsALineOfItsOwnBelowTheRank) {
  const std::string ini = folder_.File("PMK.ini");
  ASSERT_TRUE(fs::create_directory(ini));
  const std::vector<Band> text = PlayAndReadTheBox("not saved");
  ASSERT_FALSE(HasFailure());
  EXPECT_TRUE(fs::is_directory(ini) && fs::is_empty(ini))
      << "the folder named PMK.ini was touched";
  ASSERT_EQ(text.size(), 3u) << "lines of text in the box";
  // The third line follows the second at the pitch of the first two (the
  // ink's top edge varies by a pixel or two with the glyphs), and it is the
  // longest, as it holds the file's path.
  EXPECT_NEAR(text[2].top - text[1].top, text[1].top - text[0].top, 2);
  EXPECT_GT(text[2].right - text[2].left, text[1].right - text[1].left);
  EXPECT_GT(text[2].right - text[2].left, text[0].right - text[0].left);
}

}  // namespace
}  // namespace e2e::game
