// The end of every contract test program: what the tests left must go
// through Shutdown without a fault, before the program ends.
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

class ShutdownAtEnd : public ::testing::Environment {
 public:
  void TearDown() override { platform::Shutdown(); }
};

[[maybe_unused]] auto* const kShutdown =
    ::testing::AddGlobalTestEnvironment(new ShutdownAtEnd);

}  // namespace
