// Where the high-score file lives on Windows. A portable copy keeps it
// beside the executable, as it always has. An executable in a folder the
// player may not write to (Program Files, for a user who is not an
// administrator) keeps it in the player's own roaming AppData folder, as
// Windows programs do.
//
// A file beside the executable in a folder that takes no new file is not
// written in place, even when the file itself may be written: every
// replacement of the file is a new copy beside it renamed over it, so that
// a write leaves either the old table or the new one whole, and there that
// copy cannot be made (nor the lock file beside it). The AppData file takes
// its scores instead, once, when it is made.
#include <string>

#include "platform/common/files.h"
#include "platform/platform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which they build on.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

namespace platform {
namespace {

std::string Utf8(const wchar_t* wide) {
  const int n =
      ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return "";
  std::string utf8(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), n, nullptr, nullptr);
  utf8.resize(static_cast<std::size_t>(n - 1));
  return utf8;
}

std::wstring Utf16(const std::string& utf8) {
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  if (n <= 1) return L"";
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), n);
  wide.resize(static_cast<std::size_t>(n - 1));
  return wide;
}

// One separator between folder and name; none after a drive's root ("C:\")
// and no folder at all for an unknown (empty) one.
std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  return folder + (last == '\\' || last == '/' ? "" : "\\") + name;
}

// Whether a new file can be made beside `path`: the test is the making of
// one (access rights on Windows are lists, not bits), removed at once.
bool FolderTakesFiles(const std::string& path) {
  std::string probe;
  if (!files::CreateFresh(path, "", files::FileFacts{}, &probe)) return false;
  files::RemoveFile(probe);
  return true;
}

// The player's roaming AppData folder, "" when the system has none to give.
std::string RoamingAppData() {
  PWSTR folder = nullptr;
  std::string utf8;
  if (SUCCEEDED(
          ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder)))
    utf8 = Utf8(folder);
  ::CoTaskMemFree(folder);
  return utf8;
}

// The AppData file, with the scores of `beside` when it is made.
ScoreFileRec AwayFile(const std::string& beside, const std::string& name) {
  const std::string appData = RoamingAppData();
  if (appData.empty()) return {beside, false};
  const std::string folder = Join(appData, "pmk");
  ::CreateDirectoryW(Utf16(folder).c_str(), nullptr);  // may be there already
  const std::string path = Join(folder, name);
  std::string bytes;
  files::FileFacts facts;
  files::FileFacts none;
  if (files::LoadFile(path, &bytes, &none) == files::Load::kMissing &&
      files::LoadFile(beside, &bytes, &facts) == files::Load::kLoaded)
    files::ReplaceWhole(path, bytes, none);
  return {path, true};
}

}  // namespace

// Decided once for each executable folder: every read and write of a
// session goes to the same file, and the folder is not probed again.
ScoreFileRec ScoreFile(const std::string& fileName) {
  static std::string decidedFor;
  static ScoreFileRec decided;
  const std::string exeFolder = ExeFolder();
  const std::string beside = Join(exeFolder, fileName);
  if (!decided.path.empty() && decidedFor == beside) return decided;
  decided = exeFolder.empty() || FolderTakesFiles(beside)
                ? ScoreFileRec{beside, false}
                : AwayFile(beside, fileName);
  decidedFor = beside;
  return decided;
}

}  // namespace platform
