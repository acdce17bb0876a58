// The profile (INI) calls, written here with the Windows semantics the high
// scores rely on, the same on every backend: the file's bytes come and go
// whole through the file system (files.h), are read in their encoding
// (encodings.h) and changed line by line (ini_lines.h).
//
// Damaged files are harmless: a file larger than files::kMaxFileBytes, or
// one that is not a regular file or cannot be read, reads as empty and is
// never rewritten (a write would lose what it holds); binary bytes read as
// lines that match nothing and pass through a write unchanged.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/encodings.h"
#include "platform/common/files.h"
#include "platform/common/ini_internal.h"
#include "platform/common/ini_lines.h"
#include "platform/platform.h"

namespace platform {

using files::FileFacts;
using files::Load;

namespace ini_testing {
void FailBeforeRename(bool on) { files::SetFailBeforeRename(on); }
void FailBeforeCopyReplaces(bool on) { files::SetFailBeforeMove(on); }
std::size_t MaxFileBytes() { return files::kMaxFileBytes; }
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
  while (!found.empty() && ini::IsBlank(found.back())) found.remove_suffix(1);

  std::string bytes;
  std::vector<ini::Line> lines;
  FileFacts facts;
  encodings::Text text;
  if (section != nullptr && key != nullptr && fileName != nullptr &&
      files::LoadFile(fileName, &bytes, &facts) == Load::kLoaded) {
    text = encodings::Decode(bytes);
    lines = ini::SplitLines(text.narrow);
    const ini::Place place =
        ini::Find(lines, ini::Trim(section), ini::Trim(key));
    if (place.key != ini::npos) {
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
      !ini::SectionName(section, &sectionName))
    return 0;
  const std::string path = files::WriteTarget(fileName);
  std::string old;
  FileFacts facts;
  if (files::LoadFile(path, &old, &facts) == Load::kRefused) return 0;
  const encodings::Text text = encodings::Decode(old);
  std::string updated;
  if (!ini::Edit(text.narrow, sectionName, key, value, &updated)) return 0;
  if (updated == text.narrow) return 1;  // nothing to change, nothing to write
  const std::string bytes = encodings::Encode(text, updated);
  if (bytes.size() > files::kMaxFileBytes) return 0;
  // Text the file's encoding cannot hold as it is would read back as
  // something else (in a UTF-16 file, bytes that are not UTF-8 beside a lone
  // surrogate pair up with it), so such a write is refused.
  const encodings::Text stored = encodings::Decode(bytes);
  if (stored.encoding != text.encoding || stored.narrow != updated) return 0;
  return files::ReplaceWhole(path, bytes, facts) ? 1 : 0;
}

namespace {

// The one copy of a file, beside it: ".PMK.ini.new" for PMK.ini. One name
// per file, so that the next call replaces what an interrupted one left.
std::string CopyPathFor(const std::string& path) {
  const std::size_t nameAt = files::NameStart(path);
  return path.substr(0, nameAt) + "." + path.substr(nameAt) + ".new";
}

}  // namespace

BOOL BeginProfileCopy(const char* fileName, std::string* copyName) {
  copyName->clear();
  if (fileName == nullptr) return 0;
  const std::string path = files::WriteTarget(fileName);
  std::string bytes;
  FileFacts facts;
  if (files::LoadFile(path, &bytes, &facts) == Load::kRefused ||
      files::IsReadOnly(path))
    return 0;
  const std::string copy = CopyPathFor(path);
  if (!files::ReplaceWhole(copy, bytes, facts)) return 0;
  *copyName = copy;
  return 1;
}

BOOL ReplaceWithProfileCopy(const char* copyName, const char* fileName) {
  if (copyName == nullptr || fileName == nullptr) return 0;
  const std::string path = files::WriteTarget(fileName);
  if (copyName != CopyPathFor(path)) return 0;
  return files::MoveOver(copyName, path) ? 1 : 0;
}

// Only ever a copy's name: nothing else is removed through this call.
void DiscardProfileCopy(const char* copyName) {
  if (copyName == nullptr) return;
  const std::string copy = copyName;
  const std::size_t nameAt = files::NameStart(copy);
  if (copy.size() > nameAt + 5 && copy[nameAt] == '.' &&
      copy.compare(copy.size() - 4, 4, ".new") == 0)
    files::RemoveFile(copy);
}

}  // namespace platform
