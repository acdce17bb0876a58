// The lines of a profile file's text and the change of one write (see
// ini_lines.h).
#include "platform/common/ini_lines.h"

#include <algorithm>
#include <cstring>

namespace platform::ini {
namespace {

constexpr std::string_view kNewLine = "\r\n";

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// The sizes are compared first because this form of std::equal takes no end for `b` and would read
// past a shorter one.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

// Every early return leaves the kind at kOther. The value may still be set then, as for "=5", so
// callers test the kind before they use name or value.
void Classify(std::string_view text, Line* line) {
  if (text.find('\0') != std::string_view::npos) return;
  const std::string_view trimmed = Trim(text);
  if (trimmed.empty() || trimmed.front() == ';') return;
  if (trimmed.front() == '[') {
    const std::size_t close = trimmed.find(']');
    if (close == std::string_view::npos) return;
    line->name = Trim(trimmed.substr(1, close - 1));
    if (!line->name.empty()) line->kind = Kind::kSection;
    return;
  }
  // The first "=" splits the line: "a=b=c" is the key "a" with the value "b=c".
  const std::size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return;
  line->name = Trim(trimmed.substr(0, equals));
  line->value = Trim(trimmed.substr(equals + 1));
  if (!line->name.empty()) line->kind = Kind::kKey;
}

}  // namespace

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Each line begins where the previous one ends, so the offsets cover the text without gaps:
// "a\r\nb" gives (begin, textEnd, end) of (0, 1, 3) and (3, 4, 4). Empty text gives no lines.
std::vector<Line> SplitLines(std::string_view bytes) {
  std::vector<Line> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    Line line;
    line.begin = at;
    std::size_t stop = bytes.find_first_of("\r\n", at);
    if (stop == std::string_view::npos) stop = bytes.size();
    line.textEnd = stop;
    // Stays equal to textEnd only for a last line without a line end, which Edit tests before it
    // adds text after it.
    line.end = stop;
    if (stop < bytes.size()) {
      line.end = stop + 1;
      if (bytes[stop] == '\r' && stop + 1 < bytes.size() &&
          bytes[stop + 1] == '\n')
        line.end = stop + 2;
    }
    Classify(bytes.substr(line.begin, line.textEnd - line.begin), &line);
    lines.push_back(line);
    at = line.end;
  }
  return lines;
}

// An empty `key` matches nothing, since a kKey line has a non-empty name; Edit relies on this when
// it removes a section.
Place Find(const std::vector<Line>& lines, std::string_view section,
           std::string_view key) {
  Place place;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (line.kind == Kind::kSection) {
      // Any further header ends the section, even one that repeats its name.
      if (place.section != npos) {
        place.sectionEnd = i;
        return place;
      }
      // Starting lastKey at the header puts the first key of an empty section directly below it.
      if (SameName(line.name, section)) place.section = place.lastKey = i;
    } else if (line.kind == Kind::kKey && place.section != npos) {
      place.lastKey = i;
      if (place.key == npos && SameName(line.name, key)) place.key = i;
    }
  }
  if (place.section != npos) place.sectionEnd = lines.size();
  return place;
}

// `given` must not be null and must outlive `name`, which points into it.
bool SectionName(const char* given, std::string_view* name) {
  *name = Trim(given);
  return !name->empty() && name->find_first_of("\r\n]") == npos;
}

bool KeyName(const char* given, std::string_view* name) {
  *name = Trim(given);
  return !name->empty() && name->find_first_of("\r\n=") == npos &&
         name->front() != '[' && name->front() != ';';
}

namespace {

// The four changes of a write, each to `text` (a copy of the old text whose
// lines are `lines`) at the place of its section and key.

// A null key: the section goes with every line in it.
void RemoveSection(const std::vector<Line>& lines, const Place& place,
                   std::string* text) {
  if (place.section == npos) return;
  const std::size_t from = lines[place.section].begin;
  const std::size_t to = place.sectionEnd < lines.size()
                             ? lines[place.sectionEnd].begin
                             : text->size();
  text->erase(from, to - from);
}

// A null value: the key's line goes.
void RemoveKey(const std::vector<Line>& lines, const Place& place,
               std::string* text) {
  if (place.key == npos) return;
  const Line& line = lines[place.key];
  text->erase(line.begin, line.end - line.begin);
}

// A key that is there: its line gets the new value, its own line end stays.
void ReplaceValue(const Line& line, std::string_view value, std::string* text) {
  std::string replaced(line.name);
  replaced += '=';
  replaced += value;
  text->replace(line.begin, line.textEnd - line.begin, replaced);
}

// A new key: after the last key line of its section, or in a new section at
// the end; a last line without a line end gets one first.
void AddKey(const std::vector<Line>& lines, const Place& place,
            std::string_view section, std::string_view key,
            std::string_view value, std::string* text) {
  std::string added;
  std::size_t at = text->size();
  if (place.section != npos) {
    const Line& after = lines[place.lastKey];
    at = after.end;
    if (after.end == after.textEnd) added += kNewLine;  // the file's last line
  } else {
    if (!text->empty() && lines.back().end == lines.back().textEnd)
      added += kNewLine;
    added += '[';
    added += section;
    added += ']';
    added += kNewLine;
  }
  added += key;
  added += '=';
  added += value;
  added += kNewLine;
  text->insert(at, added);
}

}  // namespace

bool Edit(const std::string& old, std::string_view section, const char* key,
          const char* value, std::string* updated) {
  const std::vector<Line> lines = SplitLines(old);
  std::string_view keyName;
  if (key != nullptr && !KeyName(key, &keyName)) return false;
  if (value != nullptr && std::strpbrk(value, "\r\n") != nullptr) return false;
  const Place place = Find(lines, section, keyName);
  *updated = old;
  if (key == nullptr)
    RemoveSection(lines, place, updated);
  else if (value == nullptr)
    RemoveKey(lines, place, updated);
  else if (place.key != npos)
    ReplaceValue(lines[place.key], value, updated);
  else
    AddKey(lines, place, section, keyName, value, updated);
  return true;
}

}  // namespace platform::ini
