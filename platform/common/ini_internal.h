// Test controls of the INI calls (ini.cpp); game code never includes this.
#pragma once

#include <cstddef>
#include <string>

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

// While set, called once by a LockProfile that finds the lock held by
// another, before it waits; null for none.
void SetLockBusyHook(void (*hook)());

// The largest file the INI calls read. A larger file reads as empty and is
// never rewritten, so its bytes are not lost to a write.
std::size_t MaxFileBytes();

// The name of the lock file LockProfile takes for `fileName`.
std::string LockPathFor(const std::string& fileName);

}  // namespace ini_testing
}  // namespace platform
