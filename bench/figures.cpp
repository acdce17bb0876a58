/*
 * Condenses repeated measurements into a median and range and prints them as one tab-separated
 * row, with PrintRow formatting the numbers of a Summary through Fixed.
 */
#include "bench/figures.h"

#include <algorithm>
#include <cstdio>

namespace bench {

Summary Summarize(std::vector<double> values) {
  Summary s;
  s.n = values.size();
  // Must come before the sort's results are used: front, back and values[mid] need at least one
  // element.
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  // For 4, 1, 3, 2 the sorted middle pair is 2 and 3 (mid is 2), giving 2.5.
  s.median =
      values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
  s.min = values.front();
  s.max = values.back();
  return s;
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

void PrintRow(const std::string& figure, const std::string& unit,
              const Summary& s, int decimals, const std::string& goal,
              const std::string& verdict, const std::string& note) {
  std::printf("ROW\t%s\t%s\t%s\t%s\t%s\t%zu\t%s\t%s\t%s\n", figure.c_str(),
              unit.c_str(), Fixed(s.median, decimals).c_str(),
              Fixed(s.min, decimals).c_str(), Fixed(s.max, decimals).c_str(),
              s.n, goal.empty() ? "-" : goal.c_str(),
              verdict.empty() ? "-" : verdict.c_str(),
              note.empty() ? "-" : note.c_str());
  std::fflush(stdout);
}

}  // namespace bench
