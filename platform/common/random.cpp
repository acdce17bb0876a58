// The random source: one generator for the game's draws, seeded from the
// clock or, in tests, with a given seed.
#include <chrono>
#include <cstdint>
#include <random>

#include "platform/platform.h"

namespace platform {
namespace {

std::mt19937_64& Generator() {
  static std::mt19937_64 generator;
  return generator;
}

}  // namespace

void Randomize() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto steady = std::chrono::steady_clock::now().time_since_epoch();
  std::seed_seq seq{static_cast<std::uint64_t>(now.count()),
                    static_cast<std::uint64_t>(steady.count())};
  Generator().seed(seq);
}

void SetRandomSeed(std::uint64_t seed) { Generator().seed(seed); }

double Rnd() {
  // The top 53 bits of a 64-bit draw as a fraction: every value is a
  // multiple of 2^-53 in [0, 1), all equally likely.
  return static_cast<double>(Generator()() >> 11) * 0x1.0p-53;
}

}  // namespace platform
