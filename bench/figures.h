// Figures as the benchmark programs print them: one row per figure with the
// median, minimum and maximum of its repetitions, for bench/run to lay out
// in one table.
//
// A row is one line of tab-separated fields:
//   ROW  figure  unit  median  min  max  n  goal  verdict  note
// Numbers are already formatted; "verdict" is "met", "missed" or "-" (no
// goal). Nothing here decides success: the programs exit 0 whenever they
// could measure.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

struct Summary {
  double median = 0, min = 0, max = 0;
  std::size_t n = 0;
};

// The median (the mean of the middle pair for an even count), minimum and
// maximum; all zero for no values.
Summary Summarize(std::vector<double> values);

// `decimals` digits after the point for the three numbers.
void PrintRow(const std::string& figure, const std::string& unit,
              const Summary& s, int decimals, const std::string& goal,
              const std::string& verdict, const std::string& note = "");

// "met" or "missed".
inline const char* Verdict(bool met) { return met ? "met" : "missed"; }

// A number with `decimals` digits after the point.
std::string Fixed(double value, int decimals);

}  // namespace bench
