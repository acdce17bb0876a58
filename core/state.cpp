#include "core/state.h"

#include <cstddef>
#include <string>

namespace pmk {

namespace {

struct Named {
  Phase phase;
  const char* text;
};
// The phases without a count, and the prefixes of the two with one.
constexpr Named kNamed[] = {
    {Phase::StartDlg, kStateStartDlg}, {Phase::Game, kStateGame},
    {Phase::Main, kStateMain},         {Phase::Fire, kStateFire},
    {Phase::GameOver, kStateGameOver}, {Phase::End, kStateEnd},
};
constexpr Named kCounted[] = {{Phase::Set, "SET"}, {Phase::Bom, "BOM"}};

// The count after a prefix: one or two digits, or -1.
int CountAfter(std::string_view text, std::size_t prefix) {
  const std::size_t digits = text.size() - prefix;
  if (digits < 1 || digits > 2) return -1;
  int n = 0;
  for (std::size_t i = prefix; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    n = n * 10 + (text[i] - '0');
  }
  return n;
}

}  // namespace

// Set and Bom alone keep the count; other phases drop it. Phase::Unknown is in neither table, so
// its text stays empty.
State::State(Phase phase, int count) : phase_(phase) {
  for (const Named& n : kCounted) {
    if (n.phase == phase) {
      count_ = count;
      text_ = n.text + std::to_string(count);
      return;
    }
  }
  for (const Named& n : kNamed) {
    if (n.phase == phase) text_ = n.text;
  }
}

std::optional<State> ParseState(std::string_view text) {
  for (const Named& n : kNamed) {
    if (text == n.text) return State(n.phase);
  }
  for (const Named& n : kCounted) {
    const std::string_view prefix = n.text;
    if (text.substr(0, prefix.size()) != prefix) continue;
    const int count = CountAfter(text, prefix.size());
    if (count >= 0 && std::to_string(count) == text.substr(prefix.size())) {
      return State(n.phase, count);
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace pmk
