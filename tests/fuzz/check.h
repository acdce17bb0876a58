// What a fuzz target does when a property fails: it says which and where,
// and aborts, so libFuzzer keeps the input as a crash and the replay test
// over the corpus fails.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, what)                                       \
  do {                                                                    \
    if (!(condition)) {                                                   \
      std::fprintf(stderr, "%s:%d: property failed: %s (%s)\n", __FILE__, \
                   __LINE__, what, #condition);                           \
      std::abort();                                                       \
    }                                                                     \
  } while (false)
