// The high-score store: the two primitives over the platform's INI calls and
// the ranking of a finished game's score into the top five. The file is the
// only copy of the table; every read goes to it.
#include "scores/scores.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <system_error>

#include "core/texts.h"
#include "platform/platform.h"
#include "scores/entry.h"
#include "scores/record_steps.h"

namespace pmk {
namespace {

using scores_detail::kSection;
using scores_detail::kSlots;
using scores_detail::ScoreText;
using scores_detail::SlotKey;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The score of a stored entry: the decimal number its score text begins
// with, after leading blanks (sign, digits, fraction, exponent); 0 when it
// begins with none. Only plain decimals count: "inf", "nan" or hexadecimal
// would make a slot that no score could ever beat. Read without the locale,
// so a decimal comma in the user's settings changes nothing.
double StoredScore(std::string_view entry) {
  std::string_view text = ScoreText(entry);
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::size_t end = 0;
  std::size_t digits = 0;
  while (end < text.size() && IsDigit(text[end])) ++end, ++digits;
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (end < text.size() && IsDigit(text[end])) ++end, ++digits;
  }
  if (digits == 0) return 0.0;
  bool negativeExponent = false;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    std::size_t at = end + 1;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      negativeExponent = text[at] == '-';
      ++at;
    }
    if (at < text.size() && IsDigit(text[at])) {
      while (at < text.size() && IsDigit(text[at])) ++at;
      end = at;
    } else {
      negativeExponent = false;
    }
  }
  double value = 0.0;
  const std::from_chars_result read = std::from_chars(
      text.data(), text.data() + end, value, std::chars_format::general);
  if (read.ec == std::errc::result_out_of_range)
    value = negativeExponent ? 0.0 : HUGE_VAL;
  return negative ? -value : value;
}

// A new entry: the date and time now, ",", the score.
std::string NewEntry(const std::string& scoreText) {
  const platform::LocalTime now = platform::GetLocalTime();
  char stamp[96];
  std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d,", now.year,
                now.month, now.day, now.hour, now.minute, now.second);
  return stamp + scoreText;
}

// ReadIni and WriteIni on the file at `path`.
std::string ReadKey(const std::string& path, const std::string& section,
                    const std::string& key) {
  // 512 spaces, of which the call may use 511: at most 510 characters of a
  // value and the NUL.
  std::string buffer(512, ' ');
  platform::GetPrivateProfileStringA(section.c_str(), key.c_str(), nullptr,
                                     buffer.data(), 511, path.c_str());
  const std::size_t nul = buffer.find('\0');
  if (nul == std::string::npos) return "";
  buffer.resize(nul);
  const std::size_t first = buffer.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return buffer.substr(first, buffer.find_last_not_of(' ') - first + 1);
}

bool WriteKey(const std::string& path, const std::string& section,
              const std::string& key, const std::string& value) {
  return platform::WritePrivateProfileStringA(section.c_str(), key.c_str(),
                                              value.c_str(), path.c_str()) != 0;
}

scores_testing::StepHook g_stepHook = nullptr;
std::uint32_t g_lockWaitMs = scores_testing::kLockWaitMs;

void Reached(scores_testing::Step step, const std::string& copy = "") {
  if (g_stepHook != nullptr) g_stepHook(step, copy);
}

// Enters `entry` in `slot`, after moving the slots from it down one lower
// when `shift` is set, as one replacement of the file: the writes go to a
// copy beside it made for this call, key by key, and the copy then takes
// the file's place in one step. A process that dies on the way leaves the
// old table whole; a copy that has gone meanwhile fails the write and
// leaves the file as it was. Whether the file now holds the entry in its
// slot.
bool WriteTable(const std::string& path, int slot, bool shift,
                const std::string& entry) {
  std::string copy;
  if (!platform::BeginProfileCopy(path.c_str(), &copy)) return false;
  Reached(scores_testing::Step::kCopied, copy);
  const auto write = [&](int key, const std::string& value) {
    if (!WriteKey(copy, kSection, SlotKey(key), value)) return false;
    Reached(scores_testing::Step::kWritten, copy);
    return true;
  };
  bool written = true;
  // Bottom-up, each value read just before it is copied: the old slot 5 is
  // dropped and nothing is repeated down the table.
  if (shift)
    for (int j = kSlots - 1; j >= slot; --j)
      written = written && write(j + 1, ReadKey(copy, kSection, SlotKey(j)));
  written = written && write(slot, entry);
  if (!written ||
      !platform::ReplaceWithProfileCopy(copy.c_str(), path.c_str())) {
    platform::DiscardProfileCopy(copy.c_str());
    return false;
  }
  Reached(scores_testing::Step::kReplaced);
  return ReadKey(path, kSection, SlotKey(slot)) == entry;
}

// Slot `i` of the table, read to decide the rank.
std::string ReadSlot(const std::string& path, int i) {
  std::string value = ReadKey(path, kSection, SlotKey(i));
  Reached(scores_testing::Step::kRead);
  return value;
}

// The rank the score takes in the table as the file holds it (0 for none),
// with the slot to write and whether the slots from it move down.
std::int16_t Rank(const std::string& path, std::int32_t score, bool* shift) {
  *shift = false;
  if (ReadSlot(path, 1).empty()) return 1;
  for (int i = 1; i <= kSlots; ++i) {
    const std::string stored = ReadSlot(path, i);
    if (stored.empty()) return static_cast<std::int16_t>(i);
    // Strictly greater: among equal scores the earlier entry ranks first.
    if (static_cast<double>(score) > StoredScore(stored)) {
      *shift = true;
      return static_cast<std::int16_t>(i);
    }
  }
  return 0;
}

// Everything of RecordScore but the menu refresh. The rank is read, decided
// and written under the file's lock, so that two games ending at the same
// moment enter their scores one after the other, each into the table the
// other left. Without the lock (another game holds it for too long, or the
// folder takes no file) the rank is still told but nothing is written.
std::int16_t EnterScore(std::int32_t score, bool* saved) {
  const std::string path = IniPath();
  platform::HPROFILELOCK lock = nullptr;
  const bool locked =
      platform::LockProfile(path.c_str(), g_lockWaitMs, &lock) != 0;
  if (locked) Reached(scores_testing::Step::kLocked);
  bool shift = false;
  const std::int16_t rank = Rank(path, score, &shift);
  *saved = rank == 0 || (locked && WriteTable(path, rank, shift,
                                              NewEntry(std::to_string(score))));
  platform::UnlockProfile(lock);
  return rank;
}

}  // namespace

namespace scores_testing {
void SetStepHook(StepHook hook) { g_stepHook = hook; }
void SetLockWaitMs(std::uint32_t ms) { g_lockWaitMs = ms; }
}  // namespace scores_testing

// The platform knows where the file belongs (platform.h, ScoreFile).
std::string IniPath() { return platform::ScoreFile("PMK.ini").path; }

std::string ReadIni(const std::string& section, const std::string& key) {
  return ReadKey(IniPath(), section, key);
}

bool WriteIni(const std::string& section, const std::string& key,
              const std::string& value) {
  return WriteKey(IniPath(), section, key, value);
}

std::string ScoreNotSavedLine(const std::string& path) {
  return Tr(Text::ScoreNotSaved, path) + "\r\n";
}

std::string ScoreSavedAwayLine() {
  const platform::ScoreFileRec file = platform::ScoreFile("PMK.ini");
  return file.away ? Tr(Text::ScoreSavedAt, file.path) + "\r\n" : "";
}

std::int16_t RecordScore(std::int32_t score, bool* saved) {
  bool kept = true;
  const std::int16_t rank = EnterScore(score, &kept);
  if (saved != nullptr) *saved = kept;
  RefreshHighScoreMenu();
  return rank;
}

}  // namespace pmk
