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
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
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

namespace {

// The copies BeginProfileCopy made and nobody has used or discarded yet,
// each with the file it is to replace.
std::map<std::string, std::string>& Copies() {
  static std::map<std::string, std::string> copies;
  return copies;
}

bool IsCopy(const std::string& name) { return Copies().count(name) != 0; }

void (*g_lockBusyHook)() = nullptr;

// ".PMK.ini.lock" beside PMK.ini (beside the file a link points to, so
// every way to the file takes the same lock).
std::string LockPathOf(const std::string& path) {
  const std::size_t nameAt = files::NameStart(path);
  return path.substr(0, nameAt) + "." + path.substr(nameAt) + ".lock";
}

}  // namespace

struct ProfileLockRec {
  std::intptr_t handle;
};

namespace ini_testing {
void FailBeforeRename(bool on) { files::SetFailBeforeRename(on); }
void FailBeforeCopyReplaces(bool on) { files::SetFailBeforeMove(on); }
void SetLockBusyHook(void (*hook)()) { g_lockBusyHook = hook; }
std::size_t MaxFileBytes() { return files::kMaxFileBytes; }
std::string LockPathFor(const std::string& fileName) {
  return LockPathOf(files::WriteTarget(fileName));
}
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
// change the file's encoding cannot hold, and any change to a file in an
// encoding the calls do not read, are refused. Returns FALSE, leaving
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
  const Load load = files::LoadFile(path, &old, &facts);
  // A copy that has gone (removed, or moved away by someone else) is not
  // made anew from this one key: it would replace the file with next to
  // nothing.
  if (load == Load::kRefused || (load == Load::kMissing && IsCopy(path)))
    return 0;
  const encodings::Text text = encodings::Decode(old);
  if (text.encoding == encodings::Encoding::kForeign) return 0;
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

BOOL BeginProfileCopy(const char* fileName, std::string* copyName) {
  copyName->clear();
  if (fileName == nullptr) return 0;
  const std::string path = files::WriteTarget(fileName);
  std::string bytes;
  FileFacts facts;
  if (files::LoadFile(path, &bytes, &facts) == Load::kRefused ||
      files::IsReadOnly(path))
    return 0;
  std::string copy;
  if (!files::CreateFresh(path, bytes, facts, &copy)) return 0;
  Copies()[copy] = path;
  *copyName = copy;
  return 1;
}

// Only a copy made for this very file; the copy is used up either way.
BOOL ReplaceWithProfileCopy(const char* copyName, const char* fileName) {
  if (copyName == nullptr || fileName == nullptr) return 0;
  const auto copy = Copies().find(copyName);
  if (copy == Copies().end() || copy->second != files::WriteTarget(fileName))
    return 0;
  const bool moved = files::MoveOver(copy->first, copy->second);
  if (moved) Copies().erase(copy);
  return moved ? 1 : 0;
}

// Only ever a copy's name: nothing else is removed through this call.
void DiscardProfileCopy(const char* copyName) {
  if (copyName == nullptr) return;
  const auto copy = Copies().find(copyName);
  if (copy == Copies().end()) return;
  files::RemoveFile(copy->first);
  Copies().erase(copy);
}

// Tries every 10 ms: a recording holds the lock for a few milliseconds, so
// a game that finds it taken mostly sleeps.
BOOL LockProfile(const char* fileName, DWORD waitMs, HPROFILELOCK* lock) {
  *lock = nullptr;
  if (fileName == nullptr) return 0;
  const std::intptr_t handle =
      files::OpenLock(LockPathOf(files::WriteTarget(fileName)));
  if (handle == -1) return 0;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  bool told = false;
  while (!files::TryLock(handle)) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      files::CloseLock(handle);
      return 0;
    }
    if (!told && g_lockBusyHook != nullptr) g_lockBusyHook();
    told = true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now)
            .count();
    files::Nap(static_cast<unsigned>(std::clamp<long long>(left, 1, 10)));
  }
  *lock = new ProfileLockRec{handle};
  return 1;
}

void UnlockProfile(HPROFILELOCK lock) {
  if (lock == nullptr) return;
  files::CloseLock(lock->handle);
  delete lock;
}

}  // namespace platform
