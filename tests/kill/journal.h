// What the score writer and the kill test share: the five-slot table, the
// journal line that the writer appends before each RecordScore, and the
// tables one RecordScore passes through on its way.
//
// RecordScore writes the file key by key (the shift of the lower slots,
// bottom up, then the new entry), and each write replaces the whole file at
// once. So a process killed during the call leaves the file at one of a
// known sequence of tables: the one before the call, the one after each of
// its writes, the last being the table after the call. The writer appends
// that sequence to the journal before it calls RecordScore; the test
// checks that the file holds one of them.
//
// Journal: one line per call, LF-terminated, written with a single write()
// to a file opened for appending. The line is the tables of the sequence
// separated by tabs; a table is its five slot values separated by "|", an
// empty slot as nothing. Entries hold only digits, "/", " ", ":" and ",".
#pragma once

#include <array>
#include <cstdint>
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

// The score of an entry the writer made ("yyyy/mm/dd hh:mm:ss,score").
inline std::int64_t EntryScore(const std::string& entry) {
  return std::stoll(entry.substr(entry.rfind(',') + 1));
}

// The tables a RecordScore(score) with this new entry passes through,
// from `before` to the table after it, one per write; `rank` gets the
// result it must return. Written from the ranking rules: an empty slot 1
// takes the score; otherwise the first slot that is empty or holds a lower
// score does, the slots from it down move one lower, bottom up, and the
// old slot 5 is dropped; a score that beats none changes nothing.
inline std::vector<Table> CallSequence(const Table& before, std::int64_t score,
                                       const std::string& entry, int* rank) {
  std::vector<Table> tables = {before};
  Table t = before;
  *rank = 0;
  for (int i = 0; i < 5; ++i) {
    if (t[i].empty() || score > EntryScore(t[i])) {
      if (!t[i].empty()) {
        for (int j = 3; j >= i; --j) {
          t[j + 1] = t[j];
          tables.push_back(t);
        }
      }
      t[i] = entry;
      tables.push_back(t);
      *rank = i + 1;
      break;
    }
  }
  return tables;
}

}  // namespace killtest
