// The accuracy of Wait on the Qt backend: how much later than asked Wait(200)
// and Wait(300) return, by the steady clock from the call to its return, and
// the processor time the waits take. Runs against $DISPLAY.
//
// Usage: pmk_bench_wait [waits]   (default 50 of each)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "core/screen.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The overshoot of each wait in milliseconds; negative would be early.
// Also the overshoot by the tick count, which is what Wait itself counts.
void Measure(int ms, int count, std::vector<double>* late,
             std::vector<double>* lateTicks) {
  for (int i = 0; i < count; ++i) {
    const platform::DWORD tick0 = platform::GetTickCount();
    const Clock::time_point t0 = Clock::now();
    pmk::Wait(ms);
    const Clock::time_point t1 = Clock::now();
    const platform::DWORD tick1 = platform::GetTickCount();
    late->push_back(std::chrono::duration<double, std::milli>(t1 - t0).count() -
                    ms);
    lateTicks->push_back(static_cast<double>(tick1 - tick0) - ms);
  }
}

void Report(int ms, const std::vector<double>& late,
            const std::vector<double>& lateTicks) {
  const bench::Summary s = bench::Summarize(late);
  const bench::Summary t = bench::Summarize(lateTicks);
  const bool met = s.min >= 0 && s.median <= 1 && s.max <= 5;
  bench::PrintRow("Wait(" + std::to_string(ms) + ") overshoot", "ms", s, 3,
                  "min >= 0, median <= 1, max <= 5", bench::Verdict(met),
                  "by the tick count: median " + bench::Fixed(t.median, 0) +
                      ", min " + bench::Fixed(t.min, 0) + ", max " +
                      bench::Fixed(t.max, 0));
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  if (!platform::Init(argc, argv)) {
    std::fputs("pmk_bench_wait: no X display\n", stderr);
    return 1;
  }
  pmk::Wait(50);  // the first events of a new connection
  std::vector<double> late200, ticks200, late300, ticks300;
  const double cpu0 = ProcessorSeconds();
  const Clock::time_point t0 = Clock::now();
  Measure(200, count, &late200, &ticks200);
  Measure(300, count, &late300, &ticks300);
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  const double cpu = ProcessorSeconds() - cpu0;
  Report(200, late200, ticks200);
  Report(300, late300, ticks300);
  bench::PrintRow("processor use during the waits", "% of a core",
                  bench::Summarize({100 * cpu / wall}), 2, "", "",
                  bench::Fixed(cpu * 1000, 1) + " ms in " +
                      bench::Fixed(wall, 1) + " s (getrusage)");
  platform::Shutdown();
  return 0;
}
