// The profile (INI) calls, written here with the Windows semantics the high
// scores rely on, the same on every backend.
//
// The file is narrow text, split into lines at LF, CR LF or a lone CR.
// Two byte-order marks change how it is read, as they do for the Windows
// profile calls (Notepad writes both):
//   - EF BB BF (UTF-8): the mark is read past and written back in front;
//   - FF FE (UTF-16 LE): the file is read as UTF-16 LE and written back so,
//     mark first; the calls see its text as UTF-8.
// Text without a mark is taken byte for byte. A line is one of:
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
// line of its section, a new section at the end of the file, and every line
// that it writes ends in CR LF. The new content goes to a temporary file in
// the same folder, which is synced and renamed over the old file, so the
// file on disk is always either the old or the new one, whole.
//
// Damaged files are harmless: a file larger than kMaxFileBytes, or one that
// is not a regular file or cannot be read, reads as empty and is never
// rewritten (a write would lose what it holds); binary bytes read as lines
// that match nothing and pass through a write unchanged.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/ini_internal.h"
#include "platform/platform.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

constexpr std::size_t kMaxFileBytes = 4u << 20;  // 4 MiB
constexpr std::string_view kNewLine = "\r\n";

#ifdef _WIN32
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif

bool g_failBeforeRename = false;

// ---------------------------------------------------------------------------
// The file system: loading the whole file and replacing it whole. These are
// the only functions that differ between POSIX and Windows.

enum class Load {
  kLoaded,   // `bytes` holds the file
  kMissing,  // there is no file (a write creates it)
  kRefused,  // something is there that must not be read or replaced
};

// What a replacement keeps of the old file.
struct FileFacts {
  bool exists = false;
#ifndef _WIN32
  mode_t mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;
#endif
};

// A fresh random name for a temporary file: ".PMK.ini.XXXXXX" style, the
// file's own name after a dot and six letters or digits. Its own generator,
// so the game's random source is never disturbed.
std::string TempPathFor(const std::string& path) {
  static std::mt19937_64 generator = [] {
    std::uint64_t seed = static_cast<std::uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    try {
      std::random_device device;
      seed ^= (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (...) {
      // The clock alone will do.
    }
    return std::mt19937_64(seed);
  }();
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const std::size_t slash = path.find_last_of(kSeparators);
  const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  std::string temp = path.substr(0, nameAt);
  temp += '.';
  temp += path.substr(nameAt);
  temp += '.';
  for (int i = 0; i < 6; ++i) temp += kLetters[generator() % 62];
  return temp;
}

#ifdef _WIN32

// The path for the system's wide calls. Paths come from ExeFolder, which
// gives UTF-8, so a folder with non-ASCII letters (a Japanese user name)
// is found; a path that is not UTF-8 is taken in the ANSI code page.
std::wstring WidePath(const std::string& path) {
  const int size = static_cast<int>(path.size());
  UINT codePage = CP_UTF8;
  int n = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, path.data(),
                                size, nullptr, 0);
  if (n == 0 && size != 0) {
    codePage = CP_ACP;
    n = ::MultiByteToWideChar(codePage, 0, path.data(), size, nullptr, 0);
  }
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(codePage, 0, path.data(), size, wide.data(), n);
  return wide;
}

Load LoadFile(const std::string& path, std::string* bytes, FileFacts* facts) {
  bytes->clear();
  HANDLE file =
      ::CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const ::DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
               ? Load::kMissing
               : Load::kRefused;
  }
  facts->exists = true;
  Load result = Load::kRefused;
  LARGE_INTEGER size;
  if (::GetFileType(file) == FILE_TYPE_DISK && ::GetFileSizeEx(file, &size) &&
      size.QuadPart >= 0 &&
      static_cast<unsigned long long>(size.QuadPart) <= kMaxFileBytes) {
    bytes->resize(static_cast<std::size_t>(size.QuadPart));
    ::DWORD got = 0;
    if (::ReadFile(file, bytes->data(), static_cast<::DWORD>(bytes->size()),
                   &got, nullptr)) {
      bytes->resize(got);
      result = Load::kLoaded;
    }
  }
  ::CloseHandle(file);
  if (result != Load::kLoaded) bytes->clear();
  return result;
}

bool ReplaceFile(const std::string& path, const std::string& bytes,
                 const FileFacts&) {
  std::string temp;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE;
       ++attempt) {
    temp = TempPathFor(path);
    file = ::CreateFileW(WidePath(temp).c_str(), GENERIC_WRITE, 0, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS)
      return false;
  }
  if (file == INVALID_HANDLE_VALUE) return false;
  ::DWORD written = 0;
  const bool ok =
      ::WriteFile(file, bytes.data(), static_cast<::DWORD>(bytes.size()),
                  &written, nullptr) &&
      written == bytes.size() && ::FlushFileBuffers(file);
  ::CloseHandle(file);
  if (ok && g_failBeforeRename) return false;
  // A file made read-only stays as it is: the system's own profile calls
  // fail on it, while a rename would replace it (and Wine's does).
  const ::DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
  const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES &&
                        (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (!ok || readOnly ||
      !::MoveFileExW(WidePath(temp).c_str(), WidePath(path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ::DeleteFileW(WidePath(temp).c_str());
    return false;
  }
  return true;
}

#else  // POSIX

// The folder of a file, for syncing the rename.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(kSeparators);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

bool ReadAll(int fd, std::string* bytes) {
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (bytes->size() + static_cast<std::size_t>(got) > kMaxFileBytes)
      return false;  // grew past the limit while being read
    bytes->append(chunk, static_cast<std::size_t>(got));
  }
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// fsync, where the file system can sync at all.
bool Sync(int fd) {
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    return errno == EINVAL || errno == ENOTSUP;
  }
  return true;
}

Load LoadFile(const std::string& path, std::string* bytes, FileFacts* facts) {
  bytes->clear();
  // O_NONBLOCK: a FIFO in the file's place must not hang the game.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Load::kMissing;
    return Load::kRefused;
  }
  facts->exists = true;
  Load result = Load::kRefused;
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::uintmax_t>(info.st_size) <= kMaxFileBytes) {
    facts->mode = info.st_mode & 07777;
    facts->uid = info.st_uid;
    facts->gid = info.st_gid;
    if (ReadAll(fd, bytes)) result = Load::kLoaded;
  }
  ::close(fd);
  if (result != Load::kLoaded) bytes->clear();
  return result;
}

// Whether `name` is one of our temporary files for the file named `base`:
// "." + base + "." + six letters or digits (see TempPathFor).
bool IsTempName(std::string_view name, std::string_view base) {
  if (name.size() != base.size() + 8 || name[0] != '.' ||
      name.substr(1, base.size()) != base || name[base.size() + 1] != '.')
    return false;
  for (char c : name.substr(base.size() + 2))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// A writer killed between creating its temporary file and the rename leaves
// that file behind. After a write has gone through, remove such leftovers
// once they are old enough that no live writer can still own them.
void RemoveStaleTemps(const std::string& path) {
  constexpr time_t kStaleSeconds = 10 * 60;
  const std::string folder = FolderOf(path);
  const std::size_t slash = path.find_last_of(kSeparators);
  const std::string base =
      slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const time_t now = ::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTempName(entry->d_name, base)) continue;
    struct stat info;
    if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) ==
            0 &&
        S_ISREG(info.st_mode) && now - info.st_mtime > kStaleSeconds)
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

bool ReplaceFile(const std::string& path, const std::string& bytes,
                 const FileFacts& facts) {
  // A file its owner made read-only stays as it is, as on Windows.
  if (facts.exists && ::access(path.c_str(), W_OK) != 0) return false;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = TempPathFor(path);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  if (facts.exists) {
    // Keep the old file's owner (possible only for root) and mode.
    if (::fchown(fd, facts.uid, facts.gid) != 0) {
      // Not ours to give away: the file becomes the writer's.
    }
    ::fchmod(fd, facts.mode);
  }
  const bool ok = WriteAll(fd, bytes) && Sync(fd);
  const bool closed = ::close(fd) == 0;
  if (ok && closed && g_failBeforeRename) return false;
  if (!ok || !closed || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const int folder =
      ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    Sync(folder);
    ::close(folder);
  }
  RemoveStaleTemps(path);
  return true;
}

// The file a write should replace: the target of a symbolic link, so that
// the link stays in place.
std::string WriteTarget(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

#endif

#ifdef _WIN32
std::string WriteTarget(const std::string& path) { return path; }
#endif

// ---------------------------------------------------------------------------
// Encodings: the file's bytes and the narrow text the calls work on.

enum class Encoding { kBytes, kUtf8Mark, kUtf16Le };

struct Text {
  Encoding encoding = Encoding::kBytes;
  std::string narrow;  // the text without its mark
  std::string tail;    // a UTF-16 file's odd last byte, kept as it was
};

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";

void PutUtf8(std::uint32_t code, std::string* out) {
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xC0 | (code >> 6));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out += static_cast<char>(0xE0 | (code >> 12));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (code >> 18));
    *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// UTF-16 LE code units to UTF-8. A surrogate without its partner becomes
// the three bytes of its own value, except U+DC80 to U+DCFF, which stand
// for the single bytes 0x80 to 0xFF that ToUtf16Le could not read as UTF-8;
// so a file and a narrow value both come back as they were.
std::string FromUtf16Le(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto unit = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1]))
               << 8;
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const std::uint32_t first = unit(i);
    if (first >= 0xD800 && first < 0xDC00 && i + 3 < bytes.size()) {
      const std::uint32_t second = unit(i + 2);
      if (second >= 0xDC00 && second < 0xE000) {
        PutUtf8(0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00), &out);
        i += 2;
        continue;
      }
    }
    if (first >= 0xDC80 && first < 0xDD00)
      out += static_cast<char>(first - 0xDC00);
    else
      PutUtf8(first, &out);
  }
  return out;
}

void PutUtf16Le(std::uint32_t code, std::string* out) {
  const auto put = [out](std::uint32_t u) {
    *out += static_cast<char>(u & 0xFF);
    *out += static_cast<char>(u >> 8);
  };
  if (code >= 0x10000) {
    put(0xD800 + ((code - 0x10000) >> 10));
    put(0xDC00 + ((code - 0x10000) & 0x3FF));
  } else {
    put(code);
  }
}

// UTF-8 (with lone surrogates as FromUtf16Le writes them) back to UTF-16
// LE. A byte that is not part of a sequence becomes U+DC00 plus its value.
std::string ToUtf16Le(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = [&](std::size_t k) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(text[k]));
    };
    const std::uint32_t lead = byte(i);
    std::size_t length = lead < 0x80             ? 1
                         : (lead & 0xE0) == 0xC0 ? 2
                         : (lead & 0xF0) == 0xE0 ? 3
                         : (lead & 0xF8) == 0xF0 ? 4
                                                 : 0;
    std::uint32_t code = length == 1   ? lead
                         : length == 2 ? lead & 0x1F
                         : length == 3 ? lead & 0x0F
                                       : lead & 0x07;
    if (length == 0 || i + length > text.size()) length = 0;
    for (std::size_t k = 1; k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) {
        length = 0;
        break;
      }
      code = (code << 6) | (byte(i + k) & 0x3F);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (length == 0 || code < least[length] || code > 0x10FFFF) {
      PutUtf16Le(lead < 0x80 ? lead : 0xDC00 + lead, &out);
      ++i;
      continue;
    }
    PutUtf16Le(code, &out);
    i += length;
  }
  return out;
}

Text Decode(const std::string& bytes) {
  Text text;
  const std::string_view view = bytes;
  if (view.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
    text.encoding = Encoding::kUtf8Mark;
    text.narrow = bytes.substr(kUtf8Mark.size());
  } else if (view.substr(0, kUtf16LeMark.size()) == kUtf16LeMark) {
    text.encoding = Encoding::kUtf16Le;
    std::string_view units = view.substr(kUtf16LeMark.size());
    if (units.size() % 2 != 0) {
      text.tail.assign(1, units.back());
      units.remove_suffix(1);
    }
    text.narrow = FromUtf16Le(units);
  } else {
    text.narrow = bytes;
  }
  return text;
}

// The file's bytes for new narrow text in the encoding of `like`.
std::string Encode(const Text& like, std::string_view narrow) {
  switch (like.encoding) {
    case Encoding::kUtf8Mark:
      return std::string(kUtf8Mark) + std::string(narrow);
    case Encoding::kUtf16Le:
      return std::string(kUtf16LeMark) + ToUtf16Le(narrow) + like.tail;
    case Encoding::kBytes:
      break;
  }
  return std::string(narrow);
}

// ---------------------------------------------------------------------------
// Lines

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

enum class Kind { kOther, kSection, kKey };

struct Line {
  std::size_t begin = 0;    // offset of its first byte
  std::size_t textEnd = 0;  // offset of its line end
  std::size_t end = 0;      // offset just after its line end
  Kind kind = Kind::kOther;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // a key's value, trimmed
};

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
  const std::size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return;
  line->name = Trim(trimmed.substr(0, equals));
  line->value = Trim(trimmed.substr(equals + 1));
  if (!line->name.empty()) line->kind = Kind::kKey;
}

std::vector<Line> SplitLines(std::string_view bytes) {
  std::vector<Line> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    Line line;
    line.begin = at;
    std::size_t stop = bytes.find_first_of("\r\n", at);
    if (stop == std::string_view::npos) stop = bytes.size();
    line.textEnd = stop;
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

// Where a section and a key stand in the lines. Indices into the lines;
// `npos` when absent.
constexpr std::size_t npos = static_cast<std::size_t>(-1);
struct Place {
  std::size_t section = npos;     // the section's header
  std::size_t sectionEnd = npos;  // the next header, or the line count
  std::size_t lastKey = npos;     // the section's last key line, or header
  std::size_t key = npos;         // the key's line
};

Place Find(const std::vector<Line>& lines, std::string_view section,
           std::string_view key) {
  Place place;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (line.kind == Kind::kSection) {
      if (place.section != npos) {
        place.sectionEnd = i;
        return place;
      }
      if (SameName(line.name, section)) place.section = place.lastKey = i;
    } else if (line.kind == Kind::kKey && place.section != npos) {
      place.lastKey = i;
      if (place.key == npos && SameName(line.name, key)) place.key = i;
    }
  }
  if (place.section != npos) place.sectionEnd = lines.size();
  return place;
}

// A name as given, less surrounding blanks; refused (false) when empty or
// when it could not be read back as the same name: line ends anywhere, "]"
// in a section name, "=" in a key name, or a key name that would read as a
// header or a comment.
bool SectionName(const char* given, std::string_view* name) {
  *name = Trim(given);
  return !name->empty() && name->find_first_of("\r\n]") == npos;
}

bool KeyName(const char* given, std::string_view* name) {
  *name = Trim(given);
  return !name->empty() && name->find_first_of("\r\n=") == npos &&
         name->front() != '[' && name->front() != ';';
}

// The new content of the file after the write, or false when the write is
// refused.
bool Edit(const std::string& old, std::string_view section, const char* key,
          const char* value, std::string* updated) {
  const std::vector<Line> lines = SplitLines(old);
  std::string_view keyName;
  if (key != nullptr && !KeyName(key, &keyName)) return false;
  if (value != nullptr && std::strpbrk(value, "\r\n") != nullptr) return false;
  const Place place = Find(lines, section, keyName);
  *updated = old;

  if (key == nullptr) {  // remove the section with every line in it
    if (place.section == npos) return true;
    const std::size_t from = lines[place.section].begin;
    const std::size_t to = place.sectionEnd < lines.size()
                               ? lines[place.sectionEnd].begin
                               : old.size();
    updated->erase(from, to - from);
    return true;
  }
  if (value == nullptr) {  // remove the key's line
    if (place.key == npos) return true;
    const Line& line = lines[place.key];
    updated->erase(line.begin, line.end - line.begin);
    return true;
  }
  if (place.key != npos) {  // replace the value in place
    const Line& line = lines[place.key];
    std::string text(line.name);
    text += '=';
    text += value;
    updated->replace(line.begin, line.textEnd - line.begin, text);
    return true;
  }
  std::string text;
  std::size_t at = old.size();
  if (place.section != npos) {
    const Line& after = lines[place.lastKey];
    at = after.end;
    if (after.end == after.textEnd) text += kNewLine;  // the file's last line
  } else {
    if (!old.empty() && lines.back().end == lines.back().textEnd)
      text += kNewLine;
    text += '[';
    text += section;
    text += ']';
    text += kNewLine;
  }
  text += keyName;
  text += '=';
  text += value;
  text += kNewLine;
  updated->insert(at, text);
  return true;
}

}  // namespace

namespace ini_testing {
void FailBeforeRename(bool on) { g_failBeforeRename = on; }
std::size_t MaxFileBytes() { return kMaxFileBytes; }
}  // namespace ini_testing

// A null section or key reads as the default: the name lists that Windows
// returns for them are not needed here. A value in one pair of double quotes
// comes back without them, as on Windows.
DWORD GetPrivateProfileStringA(const char* section, const char* key,
                               const char* defaultValue, char* buffer,
                               DWORD size, const char* fileName) {
  if (buffer == nullptr || size == 0) return 0;
  std::string_view found =
      defaultValue == nullptr ? std::string_view() : defaultValue;
  while (!found.empty() && IsBlank(found.back())) found.remove_suffix(1);

  std::string bytes;
  std::vector<Line> lines;
  FileFacts facts;
  Text text;
  if (section != nullptr && key != nullptr && fileName != nullptr &&
      LoadFile(fileName, &bytes, &facts) == Load::kLoaded) {
    text = Decode(bytes);
    lines = SplitLines(text.narrow);
    const Place place = Find(lines, Trim(section), Trim(key));
    if (place.key != npos) {
      found = lines[place.key].value;
      if (found.size() >= 2 && found.front() == '"' && found.back() == '"')
        found = found.substr(1, found.size() - 2);
    }
  }
  const std::size_t count = std::min<std::size_t>(found.size(), size - 1);
  if (count > 0) std::memcpy(buffer, found.data(), count);
  buffer[count] = '\0';
  return static_cast<DWORD>(count);
}

// A null key removes the whole section, a null value the key; removing what
// is not there succeeds without touching the file. A null section or file
// name, names or values that could not be read back (see KeyName), and a
// change the file's encoding cannot hold are refused. Returns FALSE, leaving
// the old file whole, when the file cannot be read (it would be lost), the new
// content would exceed the size limit, or anything in writing it fails.
BOOL WritePrivateProfileStringA(const char* section, const char* key,
                                const char* value, const char* fileName) {
  std::string_view sectionName;
  if (section == nullptr || fileName == nullptr ||
      !SectionName(section, &sectionName))
    return 0;
  const std::string path = WriteTarget(fileName);
  std::string old;
  FileFacts facts;
  if (LoadFile(path, &old, &facts) == Load::kRefused) return 0;
  const Text text = Decode(old);
  std::string updated;
  if (!Edit(text.narrow, sectionName, key, value, &updated)) return 0;
  if (updated == text.narrow) return 1;  // nothing to change, nothing to write
  const std::string bytes = Encode(text, updated);
  if (bytes.size() > kMaxFileBytes) return 0;
  // Text the file's encoding cannot hold as it is would read back as
  // something else (in a UTF-16 file, bytes that are not UTF-8 beside a lone
  // surrogate pair up with it), so such a write is refused.
  const Text stored = Decode(bytes);
  if (stored.encoding != text.encoding || stored.narrow != updated) return 0;
  return ReplaceFile(path, bytes, facts) ? 1 : 0;
}

}  // namespace platform
