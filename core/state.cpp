/*
 * Turns a phase and count into their text, and text back into a phase and count, from two tables.
 * One constructor builds the text from the phase; the other starts at Unknown and changes that
 * only on a full match.
 */
#include "core/state.h"

#include <cstddef>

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
int CountAfter(const std::string& text, std::size_t prefix) {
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

State::State(const std::string& text) : phase_(Phase::Unknown), text_(text) {
  for (const Named& n : kNamed) {
    if (text == n.text) {
      phase_ = n.phase;
      return;
    }
  }
  for (const Named& n : kCounted) {
    const std::string prefix = n.text;
    if (text.rfind(prefix, 0) != 0) continue;
    const int count = CountAfter(text, prefix.size());
    // Writing the count back rejects leading zeros: "SET03" reads as 3 but prints as "3", so it
    // stays Unknown.
    if (count >= 0 && std::to_string(count) == text.substr(prefix.size())) {
      phase_ = n.phase;
      count_ = count;
    }
    return;
  }
}

}  // namespace pmk
