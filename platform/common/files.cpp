// What the file systems share under the profile calls: the names of the
// temporary files and the test switch.
#include "platform/common/files.h"

#include <cctype>
#include <chrono>
#include <random>

namespace platform::files {
namespace {

bool g_failBeforeRename = false;
bool g_failBeforeMove = false;

}  // namespace

std::string TempPathFor(const std::string& path) {
  // Seeded once, on the first call; later calls continue the same sequence instead of starting
  // again from the clock.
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
  const std::size_t nameAt = NameStart(path);
  // Keeping the folder part puts the temporary file beside its target, so the later rename stays
  // within one folder.
  std::string temp = path.substr(0, nameAt);
  temp += '.';
  temp += path.substr(nameAt);
  temp += '.';
  // 62 is 26 + 26 + 10, which leaves out the NUL that ends kLetters.
  for (int i = 0; i < 6; ++i) temp += kLetters[generator() % 62];
  return temp;
}

bool IsTempName(const std::string& name, const std::string& base) {
  // The 8 extra characters are two dots and six letters or digits: for "PMK.ini" (7) the name must
  // have 15, with the second dot at index 8. The size is tested first, so the indexing after it
  // stays in range.
  if (name.size() != base.size() + 8 || name[0] != '.' ||
      name.compare(1, base.size(), base) != 0 || name[base.size() + 1] != '.')
    return false;
  for (std::size_t i = base.size() + 2; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

bool FailBeforeRename() { return g_failBeforeRename; }
void SetFailBeforeRename(bool on) { g_failBeforeRename = on; }
bool FailBeforeMove() { return g_failBeforeMove; }
void SetFailBeforeMove(bool on) { g_failBeforeMove = on; }

}  // namespace platform::files
