// The five captions of the popup menu's high-score submenu, rebuilt whole
// from the file on every refresh.
#include <optional>
#include <string>
#include <string_view>

#include "core/texts.h"
#include "scores/entry.h"
#include "scores/scores.h"
#include "shell/shell.h"

namespace pmk {
namespace {

using scores_detail::DateText;
using scores_detail::kSection;
using scores_detail::kSlots;
using scores_detail::ScoreText;
using scores_detail::SlotKey;

// The ranks, "１位：" to "５位：".
constexpr Text kRanks[kSlots] = {Text::Rank1, Text::Rank2, Text::Rank3,
                                 Text::Rank4, Text::Rank5};

struct Stamp {
  int year, month, day, hour, minute, second;
};

bool ReadNumber(std::string_view text, std::size_t at, std::size_t width,
                int* value) {
  *value = 0;
  for (std::size_t i = at; i < at + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    *value = *value * 10 + (text[i] - '0');
  }
  return true;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30,
                                    31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Exactly "yyyy/mm/dd hh:mm:ss" naming a real date and time of day, or
// nothing.
std::optional<Stamp> ParseStamp(std::string_view text) {
  if (text.size() != 19 || text[4] != '/' || text[7] != '/' ||
      text[10] != ' ' || text[13] != ':' || text[16] != ':')
    return std::nullopt;
  Stamp s{};
  if (!ReadNumber(text, 0, 4, &s.year) || !ReadNumber(text, 5, 2, &s.month) ||
      !ReadNumber(text, 8, 2, &s.day) || !ReadNumber(text, 11, 2, &s.hour) ||
      !ReadNumber(text, 14, 2, &s.minute) ||
      !ReadNumber(text, 17, 2, &s.second))
    return std::nullopt;
  if (s.year < 1 || s.month < 1 || s.month > 12 || s.day < 1 ||
      s.day > DaysInMonth(s.year, s.month) || s.hour > 23 || s.minute > 59 ||
      s.second > 59)
    return std::nullopt;
  return s;
}

// The date of a filled slot as "YYYY年MM月DD日 HH:MM:SS". A date text that is
// not a stored date and time (a hand-edited file) is shown as it stands, so
// the player still sees what the file holds.
std::string ShownDate(std::string_view dateText) {
  const std::optional<Stamp> s = ParseStamp(dateText);
  if (!s) return std::string(dateText);
  return FormatText(Tr(Text::ScoreDate),
                    {std::to_string(s->year), std::to_string(s->month),
                     std::to_string(s->day), std::to_string(s->hour),
                     std::to_string(s->minute), std::to_string(s->second)});
}

// "１位：(なし)" for an empty slot; "１位：2004年07月09日 21:03:45  スコア:120"
// for a filled one, the score text as stored. A value without any "," is
// both its date text and its score text.
std::string Caption(int slot, const std::string& entry) {
  std::string caption = Tr(kRanks[slot - 1]);
  if (entry.empty()) return caption + Tr(Text::NoScore);
  caption += ShownDate(DateText(entry));
  caption += Tr(Text::ScoreLabel);
  caption += ScoreText(entry);
  return caption;
}

}  // namespace

void RefreshHighScoreMenu() {
  for (int i = 1; i <= kSlots; ++i) {
    frmMenu::Instance().SetHiscoreCaption(
        i - 1, Caption(i, ReadIni(kSection, SlotKey(i))));
  }
}

}  // namespace pmk
