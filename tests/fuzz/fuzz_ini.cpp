// Fuzz target: the profile (INI) calls on a real file whose bytes are the
// input.
//
// Reads: every section and key the input names, and a few fixed ones
// ("Data", "HISCORE1", ...), are read into buffers of several sizes
// (0, 1, 2, 16, 511, 512 bytes, each a heap block of exactly that size);
// each result must end in a NUL inside the buffer, be the start of what the
// largest buffer gets, and agree with a reader written here from the file
// grammar alone. No read may change the file or leave anything in the
// folder.
//
// Then one write, picked by a hash of the input: a value replaced, a key
// added to a section that exists or to a new one, a high-score entry, a key
// or a whole section removed, or a name or value that must be refused. A
// write that must succeed succeeds, the written key reads back as written,
// every other key reads as before, and the file still reads as the grammar
// says; a refused write leaves the file as it was. A write the file's
// encoding cannot hold (see EncodingMayRefuse) may be refused; a file in an
// encoding the calls do not read (ForeignMark) is never written.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "tests/fuzz/check.h"

namespace {

// ---------------------------------------------------------------------------
// The file grammar, written from its description: lines end at LF, CR LF or
// a lone CR; blanks are space and tab; a line holding a NUL, a blank line
// and a ";" comment are nothing; "[" name "]" (anything after) is a section
// header when the trimmed name is not empty; name "=" value is a key line
// when the trimmed name is not empty. Names match regardless of ASCII case.
// The first section of a name and the first key of a name in it count; a
// value in one pair of double quotes reads without them.

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && Blank(s[b])) ++b;
  while (e > b && Blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Whether a file begins with the byte-order mark of a Unicode encoding the
// calls do not read: UTF-32 BE, UTF-7, UTF-1, UTF-EBCDIC, SCSU, BOCU-1,
// GB18030.
bool ForeignMark(std::string_view file) {
  static const std::string_view kMarks[] = {std::string_view("\0\0\xFE\xFF", 4),
                                            "+/v8",
                                            "+/v9",
                                            "+/v+",
                                            "+/v/",
                                            "\xF7\x64\x4C",
                                            "\xDD\x73\x66\x73",
                                            "\x0E\xFE\xFF",
                                            "\xFB\xEE\x28",
                                            "\x84\x31\x95\x33"};
  for (std::string_view mark : kMarks)
    if (file.substr(0, mark.size()) == mark) return true;
  return false;
}

// The text the calls see: after a UTF-8 mark (EF BB BF); for a UTF-16 LE
// mark (FF FE) or a UTF-16 BE one (FE FF), the code units as UTF-8, where a
// surrogate without its partner is the three bytes of its value, U+DC80 to
// U+DCFF the single bytes 0x80 to 0xFF, and an odd last byte is not part of
// the text; nothing for another encoding's mark.
std::string Narrow(std::string_view file) {
  if (file.substr(0, 3) == "\xEF\xBB\xBF") return std::string(file.substr(3));
  const bool little = file.substr(0, 2) == "\xFF\xFE";
  const bool big = file.substr(0, 2) == "\xFE\xFF";
  if (!little && !big) return ForeignMark(file) ? "" : std::string(file);
  const int high = big ? 0 : 1;
  std::vector<std::uint32_t> units;
  for (std::size_t i = 2; i + 1 < file.size(); i += 2)
    units.push_back(static_cast<unsigned char>(file[i + 1 - high]) |
                    static_cast<unsigned char>(file[i + high]) << 8);
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    std::uint32_t c = units[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() &&
        units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (c >= 0xDC80 && c < 0xDD00) {
      out += static_cast<char>(c - 0xDC00);
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The byte-order mark a file begins with, "" for none.
std::string_view Mark(std::string_view file) {
  if (file.substr(0, 3) == "\xEF\xBB\xBF") return file.substr(0, 3);
  if (file.substr(0, 2) == "\xFF\xFE" || file.substr(0, 2) == "\xFE\xFF")
    return file.substr(0, 2);
  return {};
}

struct GrammarLine {
  enum { kNothing, kSection, kKey } kind = kNothing;
  std::string name, value;
};

std::vector<GrammarLine> Grammar(std::string_view file) {
  std::vector<GrammarLine> lines;
  std::size_t at = 0;
  while (at < file.size()) {
    std::size_t stop = at;
    while (stop < file.size() && file[stop] != '\r' && file[stop] != '\n')
      ++stop;
    const std::string_view text = file.substr(at, stop - at);
    at = stop;
    if (at < file.size()) {
      if (file[at] == '\r' && at + 1 < file.size() && file[at + 1] == '\n')
        at += 2;
      else
        at += 1;
    }
    GrammarLine line;
    const std::string_view t = Trimmed(text);
    if (text.find('\0') == std::string_view::npos && !t.empty() &&
        t[0] != ';') {
      if (t[0] == '[') {
        const std::size_t close = t.find(']');
        if (close != std::string_view::npos) {
          line.name = std::string(Trimmed(t.substr(1, close - 1)));
          if (!line.name.empty()) line.kind = GrammarLine::kSection;
        }
      } else if (const std::size_t eq = t.find('='); eq != t.npos) {
        line.name = std::string(Trimmed(t.substr(0, eq)));
        line.value = std::string(Trimmed(t.substr(eq + 1)));
        if (!line.name.empty()) line.kind = GrammarLine::kKey;
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// What a read must give with a large enough buffer, from the file's lines
// (null: there is no file).
std::string GrammarRead(const std::vector<GrammarLine>* lines,
                        const char* section, const char* key,
                        const char* fallback) {
  std::string result = fallback == nullptr ? "" : fallback;
  while (!result.empty() && Blank(result.back())) result.pop_back();
  if (lines == nullptr || section == nullptr || key == nullptr) return result;
  bool inSection = false, seenSection = false;
  for (const GrammarLine& line : *lines) {
    if (line.kind == GrammarLine::kSection) {
      if (inSection) break;
      if (!seenSection && SameName(line.name, Trimmed(section)))
        inSection = seenSection = true;
    } else if (line.kind == GrammarLine::kKey && inSection &&
               SameName(line.name, Trimmed(key))) {
      std::string value = line.value;
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
      return value;
    }
  }
  return result;
}

// The same through the call's 511 usable bytes of a 512-byte buffer.
std::string GrammarRead511(const std::vector<GrammarLine>* lines,
                           const char* section, const char* key,
                           const char* fallback) {
  return GrammarRead(lines, section, key, fallback).substr(0, 511);
}

// ---------------------------------------------------------------------------
// The file and its folder

struct Folder {
  std::string path, file;
  Folder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/pmk-fuzz-ini-XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr, "a temporary folder");
    path = pattern;
    file = path + "/PMK.ini";
  }
  ~Folder() {
    ::unlink(file.c_str());
    ::rmdir(path.c_str());
  }
};

Folder& TheFolder() {
  static Folder folder;
  return folder;
}

std::optional<std::string> Load(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char chunk[4096];
  ssize_t got;
  while ((got = ::read(fd, chunk, sizeof chunk)) > 0)
    bytes.append(chunk, static_cast<std::size_t>(got));
  ::close(fd);
  return bytes;
}

void Store(const std::string& path, const std::uint8_t* data,
           std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  FUZZ_CHECK(fd >= 0, "the input file can be written");
  FUZZ_CHECK(::write(fd, data, size) == static_cast<ssize_t>(size),
             "the input file is written whole");
  ::close(fd);
}

// The names in the folder other than PMK.ini: temporary files a write
// should have renamed or removed.
int StrayFiles(const std::string& folder) {
  int stray = 0;
  DIR* dir = ::opendir(folder.c_str());
  FUZZ_CHECK(dir != nullptr, "the folder can be listed");
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && name != "PMK.ini") ++stray;
  }
  ::closedir(dir);
  return stray;
}

// ---------------------------------------------------------------------------
// Reads

struct Probe {
  std::string section, key;
};

constexpr std::uint32_t kSizes[] = {0, 1, 2, 16, 511, 512};

// Reads one key into buffers of every size and checks each result; returns
// what the 512-byte buffer got.
std::string ReadEverySize(const char* file, const char* section,
                          const char* key, const char* fallback) {
  std::string largest;
  std::vector<std::string> results;
  for (const std::uint32_t size : kSizes) {
    // Size 0: the call must not write at all, checked on a guard byte.
    const std::size_t block = size == 0 ? 1 : size;
    const auto buffer = std::make_unique<char[]>(block);
    std::memset(buffer.get(), '#', block);
    const platform::DWORD n = platform::GetPrivateProfileStringA(
        section, key, fallback, buffer.get(), size, file);
    if (size == 0) {
      FUZZ_CHECK(n == 0 && buffer[0] == '#',
                 "a zero-size buffer is left untouched");
      continue;
    }
    FUZZ_CHECK(n < size, "the count leaves room for the NUL");
    FUZZ_CHECK(buffer[n] == '\0', "the result ends in a NUL in the buffer");
    FUZZ_CHECK(std::memchr(buffer.get(), '\0', n) == nullptr,
               "the count is the text's length");
    results.emplace_back(buffer.get(), n);
  }
  largest = results.back();
  for (const std::string& r : results) {
    FUZZ_CHECK(largest.compare(0, r.size(), r) == 0,
               "a smaller buffer gets the start of the same text");
  }
  return largest;
}

std::string Read(const std::string& file, const Probe& p) {
  return ReadEverySize(file.c_str(), p.section.c_str(), p.key.c_str(), nullptr);
}

// One read through a 512-byte buffer.
std::string Read512(const std::string& file, const Probe& p) {
  char buffer[512];
  const platform::DWORD n = platform::GetPrivateProfileStringA(
      p.section.c_str(), p.key.c_str(), nullptr, buffer, sizeof buffer,
      file.c_str());
  FUZZ_CHECK(n < sizeof buffer && buffer[n] == '\0',
             "the result ends in a NUL in the buffer");
  return std::string(buffer, n);
}

// The names to read: those the input's lines give (its first sections and
// their first keys, also in other letter case and with blanks around), and
// the high-score names.
std::vector<Probe> Probes(std::string_view file) {
  std::vector<Probe> probes = {{"Data", "HISCORE1"},
                               {"data", "hiscore5"},
                               {"Data", "NoSuchKey"},
                               {"NoSuchSection", "HISCORE1"}};
  std::string section;
  int sections = 0, keys = 0;
  for (const GrammarLine& line : Grammar(file)) {
    if (line.kind == GrammarLine::kSection) {
      section = ++sections <= 4 ? line.name : "";
      keys = 0;
    } else if (line.kind == GrammarLine::kKey && !section.empty() &&
               ++keys <= 4) {
      probes.push_back({section, line.name});
    }
  }
  const std::size_t found = probes.size();
  for (std::size_t i = 4; i < found && i < 8; ++i) {
    Probe other = probes[i];
    for (char& c : other.section)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    other.key = " \t" + other.key + "  ";
    probes.push_back(other);
  }
  return probes;
}

std::uint64_t Hash(const std::uint8_t* data, std::size_t size) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
  return h;
}

// A value made of the input's bytes (no line ends, no NUL), sometimes in
// quotes or with blanks around.
std::string ValueFrom(const std::uint8_t* data, std::size_t size,
                      std::uint64_t h) {
  std::string value;
  if (size > 0) {
    for (std::size_t i = (h >> 16) % size; i < size && value.size() < 60; ++i) {
      const char c = static_cast<char>(data[i]);
      if (c != '\r' && c != '\n' && c != '\0') value += c;
    }
  }
  switch ((h >> 40) % 4) {
    case 0:
      return "\"" + value + "\"";
    case 1:
      return "  " + value + "\t";
    default:
      return value;
  }
}

std::string Hex(std::uint64_t h) {
  char text[24];
  std::snprintf(text, sizeof text, "%08llx",
                static_cast<unsigned long long>(h & 0xffffffffu));
  return text;
}

// Up to `length` bytes of the input from `offset` on (wrapping), without
// NULs, which a C string cannot hold.
std::string RawText(const std::uint8_t* data, std::size_t size,
                    std::uint64_t offset, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length && size > 0; ++i) {
    const char c = static_cast<char>(data[(offset + i) % size]);
    if (c != '\0') text += c;
  }
  return text;
}

// Whether a write of these names and value can be read back: the names,
// less surrounding blanks, are not empty and hold no line end; a section
// name holds no "]"; a key name holds no "=" and does not begin with "["
// or ";"; the value holds no line end.
bool Writable(const Probe& target, std::string_view value) {
  const std::string_view section = Trimmed(target.section);
  const std::string_view key = Trimmed(target.key);
  return !section.empty() && section.find_first_of("\r\n]") == section.npos &&
         !key.empty() && key.find_first_of("\r\n=") == key.npos &&
         key[0] != '[' && key[0] != ';' &&
         value.find_first_of("\r\n") == value.npos;
}

// Whether `s` is well-formed UTF-8 (no surrogates, no overlong forms,
// nothing above U+10FFFF): text that UTF-16 holds as it is.
bool WellFormedUtf8(std::string_view s) {
  std::size_t i = 0;
  const auto at = [&](std::size_t k) {
    return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u;
  };
  const auto tail = [&](std::size_t k) { return (at(k) & 0xC0) == 0x80; };
  while (i < s.size()) {
    const unsigned c = at(i);
    if (c < 0x80) {
      i += 1;
    } else if (c >= 0xC2 && c <= 0xDF && tail(i + 1)) {
      i += 2;
    } else if (c >= 0xE0 && c <= 0xEF && tail(i + 1) && tail(i + 2) &&
               !(c == 0xE0 && at(i + 1) < 0xA0) &&
               !(c == 0xED && at(i + 1) >= 0xA0)) {
      i += 3;
    } else if (c >= 0xF0 && c <= 0xF4 && tail(i + 1) && tail(i + 2) &&
               tail(i + 3) && !(c == 0xF0 && at(i + 1) < 0x90) &&
               !(c == 0xF4 && at(i + 1) >= 0x90)) {
      i += 4;
    } else {
      return false;
    }
  }
  return true;
}

// Whether a write may be refused because the file's encoding could not hold
// the text after it: in a UTF-16 file, text that is not well-formed UTF-8
// (before or in the new line) may pair up with a lone surrogate.
bool EncodingMayRefuse(const std::optional<std::string>& original,
                       std::string_view narrowOriginal, std::string_view line) {
  return original && Mark(*original).size() == 2 &&
         (!WellFormedUtf8(narrowOriginal) || !WellFormedUtf8(line));
}

bool SameKey(const Probe& a, const Probe& b) {
  return SameName(Trimmed(a.section), Trimmed(b.section)) &&
         SameName(Trimmed(a.key), Trimmed(b.key));
}

// The bytes of `before` that `after` no longer has, between their common
// start and common end.
std::string_view Removed(std::string_view before, std::string_view after) {
  std::size_t start = 0;
  while (start < before.size() && start < after.size() &&
         before[start] == after[start])
    ++start;
  std::size_t end = 0;
  while (end < before.size() - start && end < after.size() - start &&
         before[before.size() - 1 - end] == after[after.size() - 1 - end])
    ++end;
  return before.substr(start, before.size() - start - end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const Folder& folder = TheFolder();
  const std::string& file = folder.file;
  const std::uint64_t h = Hash(data, size);

  // Now and then no file at all: everything reads as the default.
  const bool missing = h % 16 == 15;
  if (missing)
    ::unlink(file.c_str());
  else
    Store(file, data, size);
  const std::optional<std::string> original = Load(file);
  const std::string narrowOriginal = original ? Narrow(*original) : "";
  const std::string_view text = narrowOriginal;
  const std::vector<GrammarLine> lines = Grammar(text);
  const std::vector<GrammarLine>* originalLines = original ? &lines : nullptr;

  // --- reads ---------------------------------------------------------------
  const std::vector<Probe> probes = Probes(text);
  std::vector<std::string> before;
  for (std::size_t i = 0; i < probes.size(); ++i) {
    const Probe& p = probes[i];
    // Every buffer size for the high-score key and a few picked by the
    // input, the usual one for the rest.
    const bool everySize = i == 0 || (h >> (4 * (i % 16))) % 4 == 0;
    before.push_back(everySize ? Read(file, p) : Read512(file, p));
    FUZZ_CHECK(before.back() == GrammarRead511(originalLines, p.section.c_str(),
                                               p.key.c_str(), nullptr),
               "a read gives what the grammar says");
  }
  const Probe& first = probes[h % probes.size()];
  const char* fallback = " fallback \t ";
  FUZZ_CHECK(ReadEverySize(file.c_str(), first.section.c_str(),
                           first.key.c_str(), fallback) ==
                 GrammarRead511(originalLines, first.section.c_str(),
                                first.key.c_str(), fallback),
             "a missing key reads as the default less trailing blanks");
  FUZZ_CHECK(ReadEverySize(file.c_str(), nullptr, "HISCORE1", "d") == "d" &&
                 ReadEverySize(file.c_str(), "Data", nullptr, "d") == "d" &&
                 ReadEverySize(nullptr, "Data", "HISCORE1", "d") == "d",
             "a null name reads as the default");
  FUZZ_CHECK(Load(file) == original, "a read never changes the file");
  FUZZ_CHECK(StrayFiles(folder.path) == 0, "a read leaves nothing behind");

  // --- one write -------------------------------------------------------------
  const Probe& some = probes[(h >> 8) % probes.size()];
  std::string value = ValueFrom(data, size, h);
  Probe target = some;
  enum { kPut, kRemoveKey, kRemoveSection, kRefused } kind = kPut;
  switch ((h >> 4) % 10) {
    case 0:
    case 1:  // replace or add the value of a name the file has
      break;
    case 2:  // a new key in a section that may exist
      target.key = "K" + Hex(h);
      break;
    case 3:  // a new section
      target = {"S" + Hex(h), "K" + Hex(h >> 32)};
      break;
    case 4:  // a high-score entry
      target = {"Data", "HISCORE" + std::to_string(1 + (h >> 12) % 5)};
      value = "2004/07/09 21:03:45," + std::to_string((h >> 20) % 1000);
      break;
    case 5:
      kind = kRemoveKey;
      break;
    case 6:
      kind = kRemoveSection;
      break;
    case 7:  // names and a value of any bytes: written when they can be read
             // back as the same names, refused otherwise
      target = {RawText(data, size, h >> 24, 1 + (h >> 36) % 12),
                RawText(data, size, h >> 44, 1 + (h >> 56) % 12)};
      if ((h >> 60) % 4 == 0) value = RawText(data, size, h >> 28, 20);
      if (!Writable(target, value)) kind = kRefused;
      break;
    default: {  // names and values that could not be read back
      kind = kRefused;
      static const Probe kBad[] = {{"Data", "a\nb"},  {"Data", "a=b"},
                                   {"Data", "[key"},  {"Data", ";key"},
                                   {"Data", " \t "},  {"Da]ta", "key"},
                                   {"Da\rta", "key"}, {" ", "key"}};
      target = kBad[(h >> 12) % 9 % 8];
      if ((h >> 12) % 9 == 8) {  // a good name but a value with a line end
        target = some;
        value += "\r\n[Data]";
      }
    }
  }
  const char* key = kind == kRemoveSection ? nullptr : target.key.c_str();
  const char* put =
      kind == kRemoveKey || kind == kRemoveSection ? nullptr : value.c_str();
  const bool ok = platform::WritePrivateProfileStringA(
                      target.section.c_str(), key, put, file.c_str()) != 0;
  const std::optional<std::string> written = Load(file);
  FUZZ_CHECK(StrayFiles(folder.path) == 0, "a write leaves nothing behind");
  if (original && ForeignMark(*original)) {
    FUZZ_CHECK(!ok && written == original,
               "a file in an encoding the calls do not read is never written");
    return 0;
  }
  if (kind == kRefused) {
    FUZZ_CHECK(!ok, "a name or value that could not be read back is refused");
    FUZZ_CHECK(written == original, "a refused write leaves the file alone");
    return 0;
  }
  if (!ok && EncodingMayRefuse(original, narrowOriginal,
                               target.section + target.key + value)) {
    FUZZ_CHECK(written == original, "a refused write leaves the file alone");
    return 0;
  }
  FUZZ_CHECK(ok, "a write succeeds");
  if (kind == kPut) {
    FUZZ_CHECK(written.has_value(), "a write creates the file");
    std::string expected(Trimmed(value));
    if (expected.size() >= 2 && expected.front() == '"' &&
        expected.back() == '"')
      expected = expected.substr(1, expected.size() - 2);
    FUZZ_CHECK(Read(file, target) == expected,
               "the written key reads back as written");
    if (original)
      FUZZ_CHECK(
          Removed(narrowOriginal, Narrow(*written)).find_first_of("\r\n") ==
              std::string_view::npos,
          "a write changes the bytes of one line only");
  } else if (!original) {
    FUZZ_CHECK(!written, "removing from no file creates none");
  }
  if (original && written)
    FUZZ_CHECK(Mark(*written) == Mark(*original),
               "a write keeps the file's byte-order mark");
  const std::string narrowWritten = written ? Narrow(*written) : "";
  const std::vector<GrammarLine> linesAfter = Grammar(narrowWritten);
  for (std::size_t i = 0; i < probes.size(); ++i) {
    const Probe& p = probes[i];
    const std::string now = Read512(file, p);
    FUZZ_CHECK(now == GrammarRead511(written ? &linesAfter : nullptr,
                                     p.section.c_str(), p.key.c_str(), nullptr),
               "after a write, a read gives what the grammar says");
    const bool touched =
        kind == kRemoveSection
            ? SameName(Trimmed(p.section), Trimmed(target.section))
            : SameKey(p, target);
    if (!touched)
      FUZZ_CHECK(now == before[i], "a write leaves every other key as it was");
  }
  return 0;
}
