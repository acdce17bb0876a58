// Test controls of the INI calls (ini.cpp); game code never includes this.
#pragma once

#include <cstddef>

namespace platform {
namespace ini_testing {

// While on, every WritePrivateProfileStringA that would replace the file
// stops after the new content is complete and synced in its temporary file,
// just before the rename, and returns FALSE, as if the process had died
// there: the temporary file is left behind and the old file is untouched.
void FailBeforeRename(bool on);

// While on, ReplaceWithProfileCopy stops just before it moves the copy over
// the file and returns FALSE, as if the process had died there.
void FailBeforeCopyReplaces(bool on);

// The largest file the INI calls read. A larger file reads as empty and is
// never rewritten, so its bytes are not lost to a write.
std::size_t MaxFileBytes();

}  // namespace ini_testing
}  // namespace platform
