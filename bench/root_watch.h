// The root's children as the X server reports them: a benchmark selects
// SubstructureNotify on the root before it starts a program and stamps each
// CreateNotify, ConfigureNotify and MapNotify with the steady clock as it
// reads it, so a mapping is timed to the event, not to a polling period.
//
// Xlib's headers stay out of this one (their macros clash with the
// harness's), so X ids are plain unsigned longs.
#pragma once

#include <chrono>
#include <functional>
#include <map>

#include "tests/e2e/xharness.h"

namespace bench {

using Clock = std::chrono::steady_clock;

struct SeenWindow {
  int x = 0, y = 0, width = 0, height = 0;
  bool mapped = false;
  // When it last came into sight: mapped where part of it lies on the
  // screen, or moved there while mapped. The game keeps pooled windows
  // mapped off screen and moves them in.
  Clock::time_point mappedAt;
  bool InSight() const { return mapped && x + width > 0 && y + height > 0; }
};

class RootWatch {
 public:
  explicit RootWatch(_XDisplay* display);
  ~RootWatch();
  RootWatch(const RootWatch&) = delete;
  RootWatch& operator=(const RootWatch&) = delete;

  // Handles events as they arrive until `done` holds (checked after every
  // batch) or `limit` has passed; returns whether it held.
  bool Until(const std::function<bool()>& done,
             std::chrono::milliseconds limit = e2e::kPatience);

  // The windows created since the watch began; a destroyed one leaves.
  const std::map<e2e::XId, SeenWindow>& windows() const { return windows_; }

  // Windows mapped at or after `since` with the size, and the latest of
  // their mapping times.
  int CountMapped(Clock::time_point since, int width, int height,
                  Clock::time_point* latest) const;

 private:
  void Drain();

  _XDisplay* display_;
  std::map<e2e::XId, SeenWindow> windows_;
};

}  // namespace bench
