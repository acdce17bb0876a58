// Runs a fuzz target once over every input of its committed corpus, with
// the project's own compiler and without libFuzzer, so the properties the
// target checks hold for the seeds in every build (also the sanitizer one)
// and a corpus file that once broke them stays a regression test. The
// target aborts with a message when a property fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size);

namespace {

// PMK_FUZZ_SUITE names the target: RegionCorpus, IniCorpus.
TEST(PMK_FUZZ_SUITE, EverySeedKeepsTheTargetsProperties) {
  std::vector<std::filesystem::path> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(PMK_FUZZ_CORPUS))
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  ASSERT_GE(inputs.size(), 5u) << "corpus " << PMK_FUZZ_CORPUS;
  for (const auto& path : inputs) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)),
                            std::istreambuf_iterator<char>());
    SCOPED_TRACE(path.string());
    // Announced first: a failing property aborts the process.
    std::fprintf(stderr, "input %s (%zu bytes)\n", path.filename().c_str(),
                 bytes.size());
    EXPECT_EQ(
        LLVMFuzzerTestOneInput(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        0);
  }
}

}  // namespace
