// The table of every text the player reads. xgettext reads the source texts
// from this file alone (the N_ and NP_ marks; `cmake --build build --target
// pot` writes po/pmk.pot), with the TRANSLATORS comments above them.
#include "core/texts.h"

#include <cstddef>
#include <string>

#include "platform/platform.h"

// Marks for xgettext; they leave the text as it is.
#define N_(text) text, nullptr
#define NP_(one, many) one, many

namespace pmk {

namespace {

constexpr TextEntry kTexts[] = {
    // TRANSLATORS: The balloon above the boards grows with its text, on one
    // line. The player places three ships of four cells on the left board.
    {Text::PlaceShips, N_("船を3隻セットしてください")},
    // TRANSLATORS: After each ship placed: how many are still to place.
    {Text::ShipsLeft,
     NP_("あと%d隻セットしてください", "あと%d隻セットしてください")},
    // TRANSLATORS: At the start of a turn: how many bombs the player aims
    // at the computer's board, one click each.
    {Text::SetBombs,
     NP_("爆弾を%d発セットしてください", "爆弾を%d発セットしてください")},
    // TRANSLATORS: After each bomb aimed: how many are still to aim.
    {Text::BombsLeft,
     NP_("あと%d発セットしてください", "あと%d発セットしてください")},
    // TRANSLATORS: The player's fleet is destroyed and the game is over;
    // the number is the score (the player's hits).
    {Text::FleetLost, N_("味方全滅 score=%d")},
    // TRANSLATORS: The computer's fleet is destroyed; the next stage begins.
    {Text::EnemyDestroyed, N_("敵全滅")},
    // TRANSLATORS: The application's title, on every message box.
    {Text::Title, N_("PMK")},
    // TRANSLATORS: The first line of the message box of a score that enters
    // the five best.
    {Text::HighScore, N_("ハイスコアがでました！")},
    // TRANSLATORS: Its second line; the number is the rank, 1 to 5.
    {Text::RankTaken, N_("あなたは、%d位にランキングされました。")},
    // TRANSLATORS: A third line when the score could not be written to the
    // high-score file, whose path is given.
    {Text::ScoreNotSaved, N_("ただし、スコアを保存できませんでした。（%s）")},
    // TRANSLATORS: A third line when the score was kept in a high-score
    // file away from the game's own folder (which takes no file), whose
    // path is given.
    {Text::ScoreSavedAt, N_("スコアは次の場所に保存しました。（%s）")},
    // TRANSLATORS: A fatal message: a window's outline could not be read.
    {Text::RegionDataFailed, N_("リージョンデータの読み込みに失敗しました。")},
    // TRANSLATORS: A fatal message: a window could not be cut to its
    // outline.
    {Text::ShapingFailed, N_("ウィンドウの整形に失敗しました。")},
    // TRANSLATORS: The popup menu: the submenu of the five best scores.
    {Text::MenuHighScores, N_("ハイスコア")},
    // TRANSLATORS: The popup menu: opens the window with the version.
    {Text::MenuVersion, N_("バージョン情報")},
    // TRANSLATORS: The popup menu: ends the game under way and goes back to
    // the start button.
    {Text::MenuEnd, N_("終了")},
    // TRANSLATORS: The five high-score items begin with their rank, then
    // "(none)" or the date and the score.
    {Text::Rank1, N_("１位：")},
    {Text::Rank2, N_("２位：")},
    {Text::Rank3, N_("３位：")},
    {Text::Rank4, N_("４位：")},
    {Text::Rank5, N_("５位：")},
    // TRANSLATORS: A high-score item of an empty slot, after the rank.
    {Text::NoScore, N_("(なし)")},
    // TRANSLATORS: The date and time of a high score: year, month, day,
    // hour (00-23), minute, second. Positions (%3$02d) may reorder them.
    {Text::ScoreDate, N_("%04d年%02d月%02d日 %02d:%02d:%02d")},
    // TRANSLATORS: Between the date of a high score and the score; the two
    // spaces keep them apart.
    {Text::ScoreLabel, N_("  スコア:")},
    // TRANSLATORS: The title of the version window.
    {Text::VersionCaption, N_("ﾊﾞｰｼﾞｮﾝ情報")},
    // TRANSLATORS: The game's name in the version window, in 9.75-point
    // bold Mincho (a serif); its box is 159 x 19 pixels at 96 dpi.
    {Text::GameName, N_("ぺるもっく～")},
    // TRANSLATORS: The version in the version window, in 9.75-point bold
    // Times New Roman; its box is 101 x 19 pixels at 96 dpi.
    {Text::VersionLine, N_("Version %s")},
    // TRANSLATORS: The button that closes the version window, 53 x 23
    // pixels at 96 dpi.
    {Text::Ok, N_("OK")},
    // TRANSLATORS: The one-line notice of the version window, in 9-point
    // Gothic (a sans-serif); its box is 185 x 15 pixels at 96 dpi.
    {Text::MenuNotice, N_("右クリックでメニューが開きます")},
};

const TextEntry& Entry(Text id) { return kTexts[static_cast<std::size_t>(id)]; }

std::string Translated(Text id, unsigned long count) {
  const TextEntry& e = Entry(id);
  return platform::TranslateText(e.source, e.plural, count);
}

}  // namespace

static_assert(static_cast<int>(Text::MenuNotice) + 1 ==
                  static_cast<int>(sizeof kTexts / sizeof kTexts[0]),
              "one entry per Text, in its order");

const TextEntry* TextTable(int* count) {
  *count = static_cast<int>(sizeof kTexts / sizeof kTexts[0]);
  return kTexts;
}

std::string Tr(Text id) { return Translated(id, 1); }

std::string Tr(Text id, long count) {
  const std::string number = std::to_string(count);
  return FormatText(
      Translated(id, static_cast<unsigned long>(count < 0 ? -count : count)),
      {number});
}

std::string Tr(Text id, std::string_view arg) {
  return FormatText(Translated(id, 1), {arg});
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One conversion at `layout[at]` (just after its "%"): writes it to `out`
// and returns the index after it, or `at` when it is not one this reads.
std::size_t Convert(std::string_view layout, std::size_t at,
                    std::initializer_list<std::string_view> args,
                    std::size_t* next, std::string* out) {
  std::size_t i = at;
  // "%n$": the argument by its position.
  std::size_t position = 0;
  std::size_t j = i;
  while (j < layout.size() && IsDigit(layout[j])) {
    position = position * 10 + static_cast<std::size_t>(layout[j] - '0');
    if (position > args.size()) break;
    ++j;
  }
  const bool positional = j > i && j < layout.size() && layout[j] == '$';
  if (positional) i = j + 1;
  bool zeros = false, left = false;
  while (i < layout.size() && (layout[i] == '0' || layout[i] == '-')) {
    (layout[i] == '0' ? zeros : left) = true;
    ++i;
  }
  std::size_t width = 0;
  while (i < layout.size() && IsDigit(layout[i]) && width < 100) {
    width = width * 10 + static_cast<std::size_t>(layout[i] - '0');
    ++i;
  }
  if (i >= layout.size()) return at;
  // Length modifiers change nothing for a text argument.
  while (i < layout.size() && (layout[i] == 'l' || layout[i] == 'h')) ++i;
  if (i >= layout.size() || (layout[i] != 'd' && layout[i] != 's' &&
                             layout[i] != 'i' && layout[i] != 'u'))
    return at;
  const std::size_t index = positional ? position - 1 : (*next)++;
  if ((positional && position == 0) || index >= args.size()) return at;
  const std::string_view arg = *(args.begin() + index);
  const bool number = layout[i] != 's';
  std::string text(arg);
  if (text.size() < width) {
    const std::size_t pad = width - text.size();
    if (left) {
      text.append(pad, ' ');
    } else if (zeros && number) {
      const std::size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
      text.insert(sign, pad, '0');
    } else {
      text.insert(0, pad, ' ');
    }
  }
  *out += text;
  return i + 1;
}

}  // namespace

std::string FormatText(std::string_view layout,
                       std::initializer_list<std::string_view> args) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < layout.size();) {
    if (layout[i] != '%') {
      out += layout[i++];
      continue;
    }
    if (i + 1 < layout.size() && layout[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    const std::size_t after = Convert(layout, i + 1, args, &next, &out);
    if (after == i + 1) {
      out += '%';
      ++i;
    } else {
      i = after;
    }
  }
  return out;
}

}  // namespace pmk
