// What the score writer and the kill test share: the five-slot table, the
// journal line that the writer appends before each RecordScore, and the
// two tables a file may hold while that call runs.
//
// RecordScore replaces the file whole, once: the new table is written into
// a copy beside it and the copy then takes the file's place in one step.
// So a process killed during the call leaves the file at the table before
// the call or the table after it, never at one in between. The writer
// appends both to the journal before it calls RecordScore; the test checks
// that the file holds one of them.
//
// Journal: one line per call, LF-terminated, written with a single write()
// to a file opened for appending. The line is the two tables separated by
// a tab; a table is its five slot values separated by "|", an empty slot as
// nothing. Entries hold only digits, "/", " ", ":" and ",".
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace killtest {

using Table = std::array<std::string, 5>;

inline std::string EncodeTable(const Table& table) {
  std::string text;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (i != 0) text += '|';
    text += table[i];
  }
  return text;
}

inline std::string EncodeLine(const std::vector<Table>& tables) {
  std::string line;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    if (i != 0) line += '\t';
    line += EncodeTable(tables[i]);
  }
  return line + '\n';
}

inline std::vector<std::string_view> Split(std::string_view text, char at) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t stop = text.find(at);
    parts.push_back(text.substr(0, stop));
    if (stop == std::string_view::npos) return parts;
    text.remove_prefix(stop + 1);
  }
}

// The tables of one line without its LF; false when it is not made of
// five-slot tables.
inline bool DecodeLine(std::string_view line, std::vector<Table>* tables) {
  tables->clear();
  for (const std::string_view encoded : Split(line, '\t')) {
    const std::vector<std::string_view> slots = Split(encoded, '|');
    if (slots.size() != 5) return false;
    Table table;
    for (std::size_t i = 0; i < 5; ++i) table[i] = std::string(slots[i]);
    tables->push_back(table);
  }
  return true;
}

// The local time `n` seconds after 2004/01/01 00:00:00, on a calendar of
// 28-day months (always a real date): year, month, day, hour, minute,
// second; and as an entry's date text.
inline std::array<int, 6> ClockAt(std::uint64_t n) {
  return {static_cast<int>(2004 + n / (86400ull * 28 * 12) % 5000),
          static_cast<int>(1 + n / (86400 * 28) % 12),
          static_cast<int>(1 + n / 86400 % 28),
          static_cast<int>(n / 3600 % 24),
          static_cast<int>(n / 60 % 60),
          static_cast<int>(n % 60)};
}

inline std::string StampAt(std::uint64_t n) {
  const std::array<int, 6> t = ClockAt(n);
  char text[64];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", t[0], t[1],
                t[2], t[3], t[4], t[5]);
  return text;
}

// The score of an entry the writer made ("yyyy/mm/dd hh:mm:ss,score").
inline std::int64_t EntryScore(const std::string& entry) {
  return std::stoll(entry.substr(entry.rfind(',') + 1));
}

// The table before a RecordScore(score) with this new entry and the table
// after it; `rank` gets the result it must return. Written from the ranking
// rules: an empty slot 1 takes the score; otherwise the first slot that is
// empty or holds a lower score does, the slots from it down move one lower
// and the old slot 5 is dropped; a score that beats none changes nothing.
inline std::vector<Table> CallTables(const Table& before, std::int64_t score,
                                     const std::string& entry, int* rank) {
  Table after = before;
  *rank = 0;
  for (int i = 0; i < 5; ++i) {
    if (after[i].empty() || score > EntryScore(after[i])) {
      if (!after[i].empty())
        for (int j = 3; j >= i; --j) after[j + 1] = after[j];
      after[i] = entry;
      *rank = i + 1;
      break;
    }
  }
  return {before, after};
}

}  // namespace killtest
