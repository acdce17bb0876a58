#include "tests/e2e/frames.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace e2e::game {

namespace {

const std::vector<PixelRect> kCounters = {{4, 16, 15, 17}, {57, 16, 15, 17}};

}  // namespace

std::vector<Expected> FreshStage() {
  std::vector<Expected> out;
  const Look& water = CellLooks()[static_cast<std::size_t>(LookOf(0))];
  const Mask outline = CellShapeMask(water.shape, kCellSize, kCellSize);
  for (Board board : {Board::Player, Board::Computer}) {
    for (int p = 0; p < 50; ++p) {
      out.push_back(
          {std::string(board == Board::Player ? "player" : "computer") +
               " cell " + std::to_string(p),
           CellPlace(board, p),
           outline,
           &pmk::SpriteGrid(water.sprite),
           {}});
    }
  }
  const int s = ViewScale();
  std::vector<PixelRect> skip;
  for (const PixelRect& r : kCounters) {
    skip.push_back({r.x * s, r.y * s, r.width * s, r.height * s});
  }
  out.push_back(
      {"the counter panel", PanelPlace(),
       OutlineMask(pmk::Look::ControlPanel, kPanelWidth, kPanelHeight),
       &pmk::ControlPanelGrid(), skip});
  return out;
}

std::vector<Expected> StartButtonOnly() {
  return {{"the start button",
           StartButtonPlace(),
           OutlineMask(pmk::Look::StartButton, kStartWidth, kStartHeight),
           &pmk::StartButtonGrid(),
           {}}};
}

PixelRect Strip() {
  const Place top = CellPlace(Board::Player, 0);
  const Place right = CellPlace(Board::Computer, 9);
  const int width = right.x + ViewScale() * kCellSize;
  return {0, top.y, width, ViewBottom() - top.y};
}

std::string FrameVerdict::Describe() const {
  std::ostringstream out;
  out << whole << " whole, " << absent << " not shown, " << wrong.size()
      << " wrong";
  for (std::size_t i = 0; i < wrong.size() && i < 4; ++i) {
    out << "\n  " << wrong[i];
  }
  if (stray > 0) out << "\n  " << stray << " stray pixels:" << strayAt;
  return out.str();
}

namespace {

// Whether the root pixel (rx, ry) shows what one of `going` showed there.
bool ShowsGoing(const std::vector<Expected>& going, int rx, int ry,
                std::uint32_t got) {
  const int s = ViewScale();
  for (const Expected& g : going) {
    const int x = rx - g.place.x, y = ry - g.place.y;
    if (g.outline.At(x, y) && (g.picture->At(x / s, y / s) & 0xFFFFFF) == got) {
      return true;
    }
  }
  return false;
}

}  // namespace

FrameVerdict JudgeFrame(const Image& image, const Change& change) {
  const std::vector<Expected>& expected = change.expected;
  const std::vector<Expected>& going = change.going;
  const std::uint32_t beneath = change.beneath;
  const auto ignored = [&](int rx, int ry) {
    for (const PixelRect& r : change.ignore) {
      if (rx >= r.x && rx < r.x + r.width && ry >= r.y && ry < r.y + r.height)
        return true;
    }
    return false;
  };
  const PixelRect strip = Strip();
  // Which expected window owns each pixel of the strip (-1: none); a later
  // one owns what it shares with an earlier one, as it stands above it.
  std::vector<int> owner(static_cast<std::size_t>(strip.width) * strip.height,
                         -1);
  const auto index = [&](int rx, int ry) -> int {
    if (rx < strip.x || ry < strip.y || rx >= strip.x + strip.width ||
        ry >= strip.y + strip.height) {
      return -1;
    }
    return (ry - strip.y) * strip.width + (rx - strip.x);
  };
  for (std::size_t e = 0; e < expected.size(); ++e) {
    const Expected& x = expected[e];
    for (int y = 0; y < x.outline.height(); ++y) {
      for (int px = 0; px < x.outline.width(); ++px) {
        const int i = index(x.place.x + px, x.place.y + y);
        if (x.outline.At(px, y) && i >= 0) {
          owner[static_cast<std::size_t>(i)] = static_cast<int>(e);
        }
      }
    }
  }
  FrameVerdict verdict;
  const int s = ViewScale();
  for (std::size_t e = 0; e < expected.size(); ++e) {
    const Expected& x = expected[e];
    int right = 0, under = 0, other = 0, old = 0;
    std::string first;
    for (int y = 0; y < x.outline.height(); ++y) {
      for (int px = 0; px < x.outline.width(); ++px) {
        const int rx = x.place.x + px, ry = x.place.y + y;
        const int i = index(rx, ry);
        if (!x.outline.At(px, y) || !image.Contains(rx, ry) || ignored(rx, ry))
          continue;
        if (i >= 0 && owner[static_cast<std::size_t>(i)] != static_cast<int>(e))
          continue;
        bool skipped = false;
        for (const PixelRect& r : x.skip) {
          skipped |=
              px >= r.x && px < r.x + r.width && y >= r.y && y < r.y + r.height;
        }
        if (skipped) continue;
        const std::uint32_t want = x.picture->At(px / s, y / s) & 0xFFFFFF;
        const std::uint32_t got = image.At(rx, ry);
        // A pixel whose picture is the colour beneath tells nothing.
        if (want == beneath) continue;
        if (got == want) {
          ++right;
        } else if (got == beneath) {
          ++under;
        } else if (ShowsGoing(going, rx, ry, got)) {
          ++old;
        } else {
          if (other++ == 0) {
            char text[80];
            std::snprintf(text, sizeof text, " (%d, %d) shows %06x, not %06x",
                          px, y, got, want);
            first = text;
          }
        }
      }
    }
    if (right + under + old + other == 0) {
      // Nothing of it is judged (all under the pointer).
      ++verdict.unjudged;
    } else if (other == 0 && right == 0) {
      ++verdict.absent;
      verdict.oldInside += old;
    } else if (other == 0 && under == 0 && old == 0) {
      ++verdict.whole;
    } else {
      verdict.wrong.push_back(
          x.name + ": " + std::to_string(right) + " pixels right, " +
          std::to_string(under) + " not drawn, " + std::to_string(old) +
          " of a closed window, " + std::to_string(other) + " wrong" + first);
    }
  }
  verdict.stray += verdict.oldInside;
  for (int ry = strip.y; ry < strip.y + strip.height; ++ry) {
    for (int rx = strip.x; rx < strip.x + strip.width; ++rx) {
      if (!image.Contains(rx, ry) || ignored(rx, ry)) continue;
      if (owner[static_cast<std::size_t>(index(rx, ry))] >= 0) continue;
      const std::uint32_t got = image.At(rx, ry);
      if (got == beneath) continue;
      if (verdict.stray++ < 4) {
        char text[48];
        std::snprintf(text, sizeof text, " (%d, %d) %06x", rx, ry, got);
        verdict.strayAt += text;
      }
    }
  }
  return verdict;
}

void FrameRun::Append(const FrameRun& later) {
  if (badCount == 0) firstBad = later.firstBad;
  lastGrab = later.lastGrab;
  grabs += later.grabs;
  badCount += later.badCount;
  bad.insert(bad.end(), later.bad.begin(), later.bad.end());
  complete = later.complete;
  last = later.last;
}

FrameRun WatchFrames(const std::function<Image()>& grab, const Change& change,
                     const std::function<std::vector<TopWindow>()>& mapped,
                     std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  FrameRun run;
  bool seen = false;
  while (Clock::now() - start < limit) {
    std::vector<TopWindow> stack;
    if (mapped) stack = mapped();
    const Image image = grab();
    const Clock::duration at = Clock::now() - start;
    ++run.grabs;
    FrameVerdict verdict = JudgeFrame(image, change);
    // A window mapped at an expected place that the grab shows as not
    // there: mapped, and not drawn.
    if (mapped) {
      const PixelRect strip = Strip();
      Change drawnChange = change;
      drawnChange.expected.clear();
      for (const Expected& x : change.expected) {
        for (const TopWindow& w : stack) {
          if (std::abs(w.x - x.place.x) <= 1 &&
              std::abs(w.y - x.place.y) <= 1 && w.width == x.outline.width() &&
              w.height == x.outline.height() && w.y >= strip.y) {
            drawnChange.expected.push_back(x);
            break;
          }
        }
      }
      const FrameVerdict drawn = JudgeFrame(image, drawnChange);
      if (drawn.absent > 0) {
        verdict.wrong.push_back(std::to_string(drawn.absent) +
                                " windows mapped at their places show "
                                "nothing yet");
      }
    }
    if (verdict.Any() && !seen) {
      seen = true;
      run.toFirst = at;
    }
    run.last = verdict.Describe();
    if (verdict.Bad()) {
      if (run.badCount == 0) run.firstBad = image;
      if (run.badCount++ < 3) {
        run.bad.push_back(
            "grab " + std::to_string(run.grabs) + " at " +
            std::to_string(
                std::chrono::duration<double, std::milli>(at).count()) +
            " ms: " + run.last);
      }
    }
    run.lastGrab = image;
    if (verdict.Complete()) {
      run.complete = true;
      run.toComplete = at;
      break;
    }
  }
  return run;
}

}  // namespace e2e::game
