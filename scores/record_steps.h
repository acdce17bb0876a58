// Test controls of RecordScore (scores.cpp); game code never includes this.
// They let a test hold a recording at any of its steps, the way another
// game on the same file would meet it, and shorten the wait for the lock.
#pragma once

#include <cstdint>
#include <string>

namespace pmk::scores_testing {

// The steps of one RecordScore, in the order they come.
enum class Step {
  kLocked,    // the file's lock is had
  kRead,      // one slot has been read to decide the rank
  kCopied,    // the copy beside the file is made (`copy` names it)
  kWritten,   // one key of the copy is written (`copy` names it)
  kReplaced,  // the copy has taken the file's place; the lock is still held
};

// While set, called at every step of every RecordScore; null for none.
using StepHook = void (*)(Step step, const std::string& copy);
void SetStepHook(StepHook hook);

// How long RecordScore waits for the file's lock before it gives the save
// up (kLockWaitMs unless a test sets another).
inline constexpr std::uint32_t kLockWaitMs = 5000;
void SetLockWaitMs(std::uint32_t ms);

}  // namespace pmk::scores_testing
