// The lines of a profile (INI) file's narrow text, and the change one write
// makes to them.
//
// The text is split into lines at LF, CR LF or a lone CR. A line is one of:
//   - a section header: optional blanks, "[", the name, "]", anything;
//   - a key line: a name, "=", the value; blanks (spaces, tabs) around the
//     name and the value are not part of them;
//   - anything else (blank lines, ";" comments, lines holding a NUL byte,
//     key lines before the first header), which only ever passes through.
// Section and key names match without regard to ASCII case; bytes above
// 0x7F match only themselves. The first section of a name and the first key
// of a name within it count; later duplicates are kept but never used.
//
// A write changes only the bytes of the line it is about: a replaced key
// line is rewritten with its own line end, a new key goes after the last key
// line of its section, a new section at the end of the text, and every line
// that it writes ends in CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ini {

bool IsBlank(char c);
// `text` less the blanks at both ends.
std::string_view Trim(std::string_view text);

enum class Kind { kOther, kSection, kKey };

struct Line {
  std::size_t begin = 0;    // offset of its first byte
  std::size_t textEnd = 0;  // offset of its line end
  std::size_t end = 0;      // offset just after its line end
  Kind kind = Kind::kOther;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // a key's value, trimmed
};

// The lines of `text`; their names and values point into it.
std::vector<Line> SplitLines(std::string_view text);

// Where a section and a key stand in the lines. Indices into the lines;
// `npos` when absent.
inline constexpr std::size_t npos = static_cast<std::size_t>(-1);
struct Place {
  std::size_t section = npos;     // the section's header
  std::size_t sectionEnd = npos;  // the next header, or the line count
  std::size_t lastKey = npos;     // the section's last key line, or header
  std::size_t key = npos;         // the key's line
};

Place Find(const std::vector<Line>& lines, std::string_view section,
           std::string_view key);

// A name as given, less surrounding blanks; refused (false) when empty or
// when it could not be read back as the same name: line ends anywhere, "]"
// in a section name, "=" in a key name, or a key name that would read as a
// header or a comment.
bool SectionName(const char* given, std::string_view* name);
bool KeyName(const char* given, std::string_view* name);

// The new text after a write of `value` to `key` in `section` (a null key
// removes the section with every line in it, a null value the key), or
// false when the write is refused.
bool Edit(const std::string& old, std::string_view section, const char* key,
          const char* value, std::string* updated);

}  // namespace platform::ini
