// Every text the player reads, in one table (texts.cpp): the Japanese source
// text of each, marked for translation, and the calls that give it in the
// player's language. The catalogs (po/*.po) translate the source texts;
// where none matches the player's language, the Japanese text itself shows.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace pmk {

enum class Text {
  // The balloon.
  PlaceShips,      // the ship instruction at the start of a stage
  ShipsLeft,       // %d: ships still to place
  SetBombs,        // %d: the bombs of the turn
  BombsLeft,       // %d: bombs still to set
  FleetLost,       // %d: the score; the game is lost
  EnemyDestroyed,  // the stage is won
  // The high-score message box and the fatal messages.
  Title,             // the application's title, on every message box
  HighScore,         // the first line
  RankTaken,         // %d: the rank taken, the second line
  ScoreNotSaved,     // %s: the high-score file's path
  ScoreSavedAt,      // %s: the high-score file's path, away from the game
  RegionDataFailed,  // a window outline could not be read
  ShapingFailed,     // a window could not be cut to its outline
  // The popup menu and its high-score captions.
  MenuHighScores,
  MenuVersion,
  MenuEnd,
  Rank1,
  Rank2,
  Rank3,
  Rank4,
  Rank5,
  NoScore,     // an empty slot
  ScoreDate,   // %04d/%02d x 5: year, month, day, hour, minute, second
  ScoreLabel,  // between the date and the score
  // The version window.
  VersionCaption,
  GameName,
  VersionLine,  // %s: the version number
  Ok,
  MenuNotice,
};

// One entry of the table: the source text and, for a text with a count,
// its plural (the same in Japanese, which has one form).
struct TextEntry {
  Text id;
  const char* source;
  const char* plural;  // null for a text without a count
};

// The whole table, in the order of Text.
const TextEntry* TextTable(int* count);

// A text in the player's language.
std::string Tr(Text id);
// A text with a count: the plural form the count asks for in the player's
// language, its "%d" replaced by the count.
std::string Tr(Text id, long count);
// A text with its "%s" replaced by `arg`.
std::string Tr(Text id, std::string_view arg);

// Replaces the conversions of a printf-like `layout` by `args` in turn:
// %d, %s and their variants with flags and a width ("%02d") take the next
// argument, "%n$d" takes argument n, "%%" is a percent sign. A number
// argument is padded with zeros to a "0" width; an unknown conversion or a
// missing argument stays as written. A catalog is outside input, so no
// layout it holds can read past `args`.
std::string FormatText(std::string_view layout,
                       std::initializer_list<std::string_view> args);

}  // namespace pmk
