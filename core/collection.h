// An ordered collection with append, 1-based item access, removal of the
// first item and a count: the collection type the game's rules are written
// against (cell windows, bomb positions).
#pragma once

#include <cassert>
#include <cstddef>
#include <deque>
#include <utility>

namespace pmk {

template <typename T>
class Collection {
 public:
  void Add(T value) { items_.push_back(std::move(value)); }
  // Item 1 is the first.
  T& Item(int index) {
    assert(index >= 1 && index <= Count());
    return items_[static_cast<std::size_t>(index - 1)];
  }
  const T& Item(int index) const {
    assert(index >= 1 && index <= Count());
    return items_[static_cast<std::size_t>(index - 1)];
  }
  void RemoveFirst() { items_.pop_front(); }
  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  void Clear() { items_.clear(); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::deque<T> items_;
};

}  // namespace pmk
