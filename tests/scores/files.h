// Real files for the high-score tests: a fresh temporary folder per test,
// and whole-file reads and writes in bytes.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

namespace scorestest {

// A folder under the system's temporary folder, removed with everything in
// it (write permission restored first) when the object goes.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "pmk-scores-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    if (path_.empty()) return;
    ::chmod(path_.c_str(), 0700);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const {
    return path_ + "/" + name;
  }

 private:
  std::string path_;
};

inline bool Exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// The file's bytes; "" for a missing file (check Exists where it matters).
inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The names in a folder, for "nothing else was left behind" checks.
inline int EntryCount(const std::string& folder) {
  int count = 0;
  std::error_code ignored;
  for (auto it = std::filesystem::directory_iterator(folder, ignored);
       it != std::filesystem::directory_iterator(); ++it)
    ++count;
  return count;
}

// The names in a folder, sorted.
inline std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ignored;
  for (auto it = std::filesystem::directory_iterator(folder, ignored);
       it != std::filesystem::directory_iterator(); ++it)
    names.insert(it->path().filename().string());
  return names;
}

// What a recording leaves beside PMK.ini: the file and its lock.
inline const std::set<std::string> kFileAndLock = {".PMK.ini.lock", "PMK.ini"};

// The copies a recording writes into before one takes the file's place:
// ".PMK.ini." and six letters or digits, one name per recording.
inline std::set<std::string> CopyNames(const std::string& folder) {
  std::set<std::string> copies;
  for (const std::string& name : Names(folder)) {
    if (name.size() != 15 || name.rfind(".PMK.ini.", 0) != 0) continue;
    bool letters = true;
    for (std::size_t i = 9; i < name.size(); ++i)
      letters = letters && std::isalnum(static_cast<unsigned char>(name[i]));
    if (letters) copies.insert(name);
  }
  return copies;
}

// A GoogleTest parameter name from a case's description: its letters and
// digits, the rest as "_".
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* c = info.param.what; *c != '\0'; ++c) {
    const bool keep = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                      (*c >= '0' && *c <= '9');
    if (keep)
      name += *c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

// Whether permission bits bind this process in `folder` after it was made
// read-only: root may write anyway, and then such a test proves nothing.
inline bool ReadOnlyFolderBinds(const std::string& folder) {
  const std::string probe = folder + "/.probe";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return true;
  ::close(fd);
  ::unlink(probe.c_str());
  return false;
}

// `text` as a file in UTF-16 LE with a byte-order mark, as Notepad saves it.
inline std::string Utf16Le(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// The same text as Notepad's "UTF-16 BE": mark FE FF, high byte first.
inline std::string Utf16Be(std::u16string_view text) {
  std::string bytes = "\xFE\xFF";
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit >> 8);
    bytes += static_cast<char>(unit & 0xFF);
  }
  return bytes;
}

}  // namespace scorestest
