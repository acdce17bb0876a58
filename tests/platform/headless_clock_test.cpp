// The headless backend's virtual clock and its input queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

using headless::At;
using headless::Now;

// Checks a clock that moves only when told to, and the input queued against it. WaitForEvents
// moves the clock to the next input or the deadline but runs nothing; DoEvents runs what is due
// but does not wait, so the tests call them in turn. Ticks are 32-bit and wrap, so order and
// elapsed time have to come from differences. Actions queued by Note write their names to `seen`,
// and a reset before and after keeps the tests apart.
class HeadlessClock : public testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }
  void TearDown() override { headless::Reset(); }
  // Queues an action that notes its name.
  void Note(std::uint32_t tick, std::string name) {
    At(tick, [this, name] { seen.push_back(name); });
  }
  std::vector<std::string> seen;
};

struct WaitCase {
  std::string name;
  std::vector<std::uint32_t> inputs;  // ticks, relative to the start
  std::uint32_t timeout;
  std::uint32_t advanced;  // expected clock movement
  std::uint64_t idle;      // expected idle returns
};
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class WaitForEventsMoves : public HeadlessClock,
                           public testing::WithParamInterface<WaitCase> {};

TEST_P(WaitForEventsMoves, ToTheNextInputOrTheDeadline) {
  const WaitCase& c = GetParam();
  const std::uint32_t start = Now();
  // The sum may wrap on purpose: adding 0xFFFFFF00 is the same as subtracting 256, which puts that
  // input in the past.
  for (std::uint32_t t : c.inputs) At(start + t, [] {});
  platform::WaitForEvents(c.timeout);
  EXPECT_EQ(Now() - start, c.advanced);
  EXPECT_EQ(headless::IdleReturns(), c.idle);
  EXPECT_EQ(headless::PendingInput(), c.inputs.size());  // nothing dispatched
}

// An idle return is counted only when there is neither input nor a deadline, where a real wait
// would never end. The clock then stays where it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaitForEventsMoves,
    testing::Values(
        WaitCase{"InputBeforeDeadline", {500}, 2000, 500, 0},
        WaitCase{"DeadlineBeforeInput", {500}, 200, 200, 0},
        WaitCase{
            "SoonestOfSeveral", {900, 300, 600}, platform::INFINITE, 300, 0},
        WaitCase{"InputDueNow", {0, 400}, 2000, 0, 0},
        WaitCase{"InputInThePast", {0xFFFFFF00u}, 2000, 0, 0},
        WaitCase{"NothingQueued", {}, 250, 250, 0},
        WaitCase{"ZeroTimeout", {500}, 0, 0, 0},
        WaitCase{"NothingQueuedNoDeadline", {}, platform::INFINITE, 0, 1}),
    [](const auto& info) { return info.param.name; });

TEST_F(HeadlessClock, DoEventsDispatchesDueInputOnceInTickOrder) {
  const std::uint32_t t = Now();
  Note(t, "a");
  // Queued second but due earlier, so it runs first. The two notes for the same tick keep the
  // order in which they were queued.
  Note(t - 100, "past");
  Note(t + 100, "future");
  Note(t, "b");
  platform::DoEvents();
  EXPECT_EQ(seen, (std::vector<std::string>{"past", "a", "b"}));
  platform::DoEvents();
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(headless::PendingInput(), 1u);
  // Moves the clock to the future note without running it; that takes the DoEvents that follows.
  platform::WaitForEvents(platform::INFINITE);
  EXPECT_EQ(Now(), t + 100);
  platform::DoEvents();
  EXPECT_EQ(seen.back(), "future");
  EXPECT_EQ(headless::PendingInput(), 0u);
}

TEST_F(HeadlessClock, InputQueuedByAHandlerForNowWaitsForTheNextDoEvents) {
  // A handler that queues itself again must not keep DoEvents busy forever.
  int runs = 0;
  std::function<void()> again = [&] {
    ++runs;
    At(headless::kNow, again);
  };
  At(headless::kNow, again);
  platform::DoEvents();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(headless::PendingInput(), 1u);
  platform::DoEvents();
  EXPECT_EQ(runs, 2);
}

TEST_F(HeadlessClock, WaitForEventsReturnsAtOnceWhenInputIsDue) {
  Note(Now(), "now");
  const std::uint32_t t = Now();
  platform::WaitForEvents(platform::INFINITE);
  EXPECT_EQ(Now(), t);
  EXPECT_EQ(headless::IdleReturns(), 0u);
}

TEST_F(HeadlessClock, OrderAndDeadlinesSurviveTheWrapOfTheClock) {
  headless::SetTick(0xFFFFFF00u);
  EXPECT_EQ(platform::GetTickCount(), 0xFFFFFF00u);
  // The smaller number is the later time: from 0xFFFFFF00 it is 272 ticks ahead, the other note
  // only 240. Comparing the raw values would run them the wrong way round.
  Note(0x00000010u, "after wrap");
  Note(0xFFFFFFF0u, "before wrap");
  platform::WaitForEvents(platform::INFINITE);
  EXPECT_EQ(Now(), 0xFFFFFFF0u);
  platform::DoEvents();
  platform::WaitForEvents(platform::INFINITE);
  EXPECT_EQ(Now(), 0x00000010u);
  platform::DoEvents();
  EXPECT_EQ(seen, (std::vector<std::string>{"before wrap", "after wrap"}));
  // A deadline across the wrap, with nothing queued.
  headless::SetTick(0xFFFFFF00u);
  // 0xFFFFFF00 + 0x200 wraps to 0x100.
  platform::WaitForEvents(0x200);
  EXPECT_EQ(Now(), 0x100u);
}

TEST_F(HeadlessClock, AWaitLoopOnTheTickCountEndsOnTimeAcrossTheWrap) {
  // The pattern the game's timed wait uses: pump, then wait for the rest.
  headless::SetTick(0xFFFFFFA0u);
  const std::uint32_t start = platform::GetTickCount();
  const std::uint32_t ms = 200;
  int pumps = 0;
  Note(start + 50, "click");
  for (;;) {
    platform::DoEvents();
    ++pumps;
    // Unsigned subtraction stays right across the wrap: at the end the clock reads 0x68, and 0x68
    // - 0xFFFFFFA0 is 200. Comparing the clock with start + ms instead would end the loop at once,
    // since that sum has already wrapped to 0x68.
    const std::uint32_t elapsed = platform::GetTickCount() - start;
    if (elapsed >= ms) break;
    // Cannot go below zero, as the loop has ended by then. The first wait of 200 is cut short by
    // the click at 50, so the second asks for the remaining 150.
    platform::WaitForEvents(ms - elapsed);
  }
  EXPECT_EQ(Now(), start + ms);
  EXPECT_EQ(seen, std::vector<std::string>{"click"});
  EXPECT_EQ(pumps, 3);  // at the start, at the click, at the deadline
}

TEST_F(HeadlessClock, ResetStartsAgainFromTheConfiguredTick) {
  Note(Now() + 10, "dropped");
  platform::WaitForEvents(platform::INFINITE);
  headless::Reset();
  // The first reset emptied the queue, so this wait is an idle one. That gives the second reset a
  // count to clear.
  platform::WaitForEvents(platform::INFINITE);
  headless::Config config;
  config.startTick = 0xFFFFFFFEu;
  headless::Reset(config);
  EXPECT_EQ(Now(), 0xFFFFFFFEu);
  EXPECT_EQ(headless::PendingInput(), 0u);
  EXPECT_EQ(headless::IdleReturns(), 0u);
  // 0xFFFFFFFE + 5 wraps to 3.
  headless::Advance(5);
  EXPECT_EQ(Now(), 3u);
  EXPECT_TRUE(seen.empty());
}

}  // namespace
