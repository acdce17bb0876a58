// The file system under the profile calls on POSIX systems (Linux, for the
// Qt and the headless backends).
#include "platform/common/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace platform::files {
namespace {

// The folder of a file, for syncing the rename.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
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

// A rename reaches the disk with its folder.
void SyncFolderOf(const std::string& path) {
  const int folder =
      ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    Sync(folder);
    ::close(folder);
  }
}

// A writer killed between creating its temporary file and the rename leaves
// that file behind. After a write has gone through, remove such leftovers
// once they are old enough that no live writer can still own them.
void RemoveStaleTemps(const std::string& path) {
  constexpr time_t kStaleSeconds = 10 * 60;
  const std::string base = path.substr(NameStart(path));
  DIR* dir = ::opendir(FolderOf(path).c_str());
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

}  // namespace

std::size_t NameStart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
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
    facts->owner = info.st_uid;
    facts->group = info.st_gid;
    if (ReadAll(fd, bytes)) result = Load::kLoaded;
  }
  ::close(fd);
  if (result != Load::kLoaded) bytes->clear();
  return result;
}

bool IsReadOnly(const std::string& path) {
  // A file its owner made read-only stays as it is, as on Windows.
  return ::access(path.c_str(), W_OK) != 0 && errno != ENOENT;
}

bool CreateFresh(const std::string& path, const std::string& bytes,
                 const FileFacts& facts, std::string* created) {
  created->clear();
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
    if (::fchown(fd, facts.owner, facts.group) != 0) {
      // Not ours to give away: the file becomes the writer's.
    }
    ::fchmod(fd, static_cast<mode_t>(facts.mode));
  }
  const bool ok = WriteAll(fd, bytes) && Sync(fd);
  const bool closed = ::close(fd) == 0;
  if (!ok || !closed) {
    ::unlink(temp.c_str());
    return false;
  }
  *created = temp;
  return true;
}

bool ReplaceWhole(const std::string& path, const std::string& bytes,
                  const FileFacts& facts) {
  if (IsReadOnly(path)) return false;
  std::string temp;
  if (!CreateFresh(path, bytes, facts, &temp)) return false;
  if (FailBeforeRename()) return false;
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  SyncFolderOf(path);
  RemoveStaleTemps(path);
  return true;
}

bool MoveOver(const std::string& from, const std::string& to) {
  if (IsReadOnly(to) || FailBeforeMove()) return false;
  // `from` reached the disk when it was written (ReplaceWhole syncs it).
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  SyncFolderOf(to);
  RemoveStaleTemps(to);
  return true;
}

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

// flock: the lock belongs to the open file, so it holds across the renames
// of the file beside it and goes with the process. Opened for reading when
// the lock file is another user's (flock needs no write access). Never
// through a link, nor a FIFO that would hang the open.
std::intptr_t OpenLock(const std::string& path) {
  constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0666);
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | kFlags);
  return fd;
}

bool TryLock(std::intptr_t lock) {
  if (lock < 0) return false;
  while (::flock(static_cast<int>(lock), LOCK_EX | LOCK_NB) != 0)
    if (errno != EINTR) return false;
  return true;
}

void CloseLock(std::intptr_t lock) {
  if (lock >= 0) ::close(static_cast<int>(lock));  // releases the lock too
}

void Nap(unsigned ms) {
  timespec left{static_cast<time_t>(ms / 1000),
                static_cast<long>(ms % 1000) * 1000000L};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

std::string WriteTarget(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

}  // namespace platform::files
