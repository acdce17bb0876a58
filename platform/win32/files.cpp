// The file system under the profile calls on Windows, through the system's
// wide calls.
#include "platform/common/files.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace platform::files {
namespace {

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

}  // namespace

// A file made read-only stays as it is: the system's own profile calls
// fail on it, while a rename would replace it (and Wine's does).
bool IsReadOnly(const std::string& path) {
  const ::DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

std::size_t NameStart(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? 0 : slash + 1;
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

bool CreateFresh(const std::string& path, const std::string& bytes,
                 const FileFacts&, std::string* created) {
  created->clear();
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
  if (!ok) {
    ::DeleteFileW(WidePath(temp).c_str());
    return false;
  }
  *created = temp;
  return true;
}

bool ReplaceWhole(const std::string& path, const std::string& bytes,
                  const FileFacts& facts) {
  std::string temp;
  if (!CreateFresh(path, bytes, facts, &temp)) return false;
  if (FailBeforeRename()) return false;
  if (IsReadOnly(path) ||
      !::MoveFileExW(WidePath(temp).c_str(), WidePath(path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ::DeleteFileW(WidePath(temp).c_str());
    return false;
  }
  return true;
}

bool MoveOver(const std::string& from, const std::string& to) {
  if (IsReadOnly(to) || FailBeforeMove()) return false;
  return ::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void RemoveFile(const std::string& path) {
  ::DeleteFileW(WidePath(path).c_str());
}

std::string WriteTarget(const std::string& path) { return path; }

// LockFileEx on one byte of a hidden file: the lock belongs to the handle,
// holds across the renames of the file beside it and goes with the process.
std::intptr_t OpenLock(const std::string& path) {
  const std::wstring wide = WidePath(path);
  constexpr ::DWORD kShare =
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE file =
      ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, kShare, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    file = ::CreateFileW(wide.c_str(), GENERIC_READ, kShare, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  return reinterpret_cast<std::intptr_t>(file);
}

bool TryLock(std::intptr_t lock) {
  if (lock == -1) return false;
  OVERLAPPED at{};
  return ::LockFileEx(reinterpret_cast<HANDLE>(lock),
                      LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                      0, &at) != 0;
}

void CloseLock(std::intptr_t lock) {
  if (lock == -1) return;
  HANDLE file = reinterpret_cast<HANDLE>(lock);
  OVERLAPPED at{};
  ::UnlockFileEx(file, 0, 1, 0, &at);  // fails harmlessly when not held
  ::CloseHandle(file);
}

void Nap(unsigned ms) { ::Sleep(ms); }

}  // namespace platform::files
