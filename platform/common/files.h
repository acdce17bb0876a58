// The file system under the profile (INI) calls: loading a file whole and
// replacing it whole. Each system defines these once, in its own folder
// (platform/posix, platform/win32); the build picks the one of its system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::files {

// The largest file the profile calls read (4 MiB). A larger file reads as
// empty and is never rewritten, so its bytes are not lost to a write.
inline constexpr std::size_t kMaxFileBytes = 4u << 20;

enum class Load {
  kLoaded,   // the bytes hold the file
  kMissing,  // there is no file (a write creates it)
  kRefused,  // something is there that must not be read or replaced
};

// What a replacement keeps of the old file. Mode, owner and group are the
// POSIX ones; Windows keeps none of them.
struct FileFacts {
  bool exists = false;
  std::uint32_t mode = 0;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
};

// Reads the whole file at `path` into `bytes` (emptied unless kLoaded), and
// what a replacement keeps of it into `facts`.
Load LoadFile(const std::string& path, std::string* bytes, FileFacts* facts);

// Puts `bytes` in the place of the file at `path` in one step: written to a
// temporary file in the same folder, synced, then renamed over the old one,
// so the file is always either the old or the new one, whole. Refused
// (false, nothing changed) when the old file is read-only or anything in
// the way fails.
bool ReplaceWhole(const std::string& path, const std::string& bytes,
                  const FileFacts& facts);

// Makes a new file beside the one at `path`, at a fresh temporary name
// (see TempPathFor) that no file held before (O_EXCL; CREATE_NEW on
// Windows), with `bytes` in it, synced, and the mode and owner of `facts`;
// its name in `created`. On any failure nothing is left behind.
bool CreateFresh(const std::string& path, const std::string& bytes,
                 const FileFacts& facts, std::string* created);

// A kernel lock on the file at `path` (made, empty, when missing; never
// removed, so every writer locks the same file). The system drops it with
// the process that held it, so a killed game leaves no lock behind.
// OpenLock gives a handle, or -1 when the file cannot be opened; TryLock
// takes the lock without waiting and says whether it was had; CloseLock
// releases it (if held) and closes the handle.
std::intptr_t OpenLock(const std::string& path);
bool TryLock(std::intptr_t lock);
void CloseLock(std::intptr_t lock);

// Sleeps for `ms` milliseconds without using the processor.
void Nap(unsigned ms);

// Whether there is a file at `path` that may not be replaced: one its
// owner made read-only (or, on POSIX, one the writer may not write).
bool IsReadOnly(const std::string& path);

// Moves the file at `from` over the one at `to` in one step (a rename; the
// old `to` is never missing, nor partly replaced), and makes the move reach
// the disk. Refused (false, nothing moved) when `to` is read-only.
bool MoveOver(const std::string& from, const std::string& to);

// Removes the file at `path`, if there is one.
void RemoveFile(const std::string& path);

// The file a write to `path` should replace: the target of a symbolic link,
// so that the link stays in place.
std::string WriteTarget(const std::string& path);

// Where the name of the file begins in `path`, after its last separator.
std::size_t NameStart(const std::string& path);

// A fresh random name for a temporary file beside the one at `path`: a dot,
// the file's own name, a dot and six letters or digits (".PMK.ini.a1B2c3").
// Its own generator, so the game's random source is never disturbed.
std::string TempPathFor(const std::string& path);

// Whether `name` is such a temporary name for the file named `base`.
bool IsTempName(const std::string& name, const std::string& base);

// The test switches of ini_testing: ReplaceWhole, or MoveOver, stops just
// before its rename and fails, as if the process had died there.
bool FailBeforeRename();
void SetFailBeforeRename(bool on);
bool FailBeforeMove();
void SetFailBeforeMove(bool on);

}  // namespace platform::files
