#include "platform/common/scale.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace platform {
namespace {

int g_scale = 1;
// The scale the screen asks for since g_scale was set (0: none), and
// whether PMK_SCALE fixed the scale, so that no DPI changes it.
int g_pending = 0;
bool g_fixed = false;

constexpr double kBaseDpi = 96.0;
constexpr int kMinOverride = 1, kMaxOverride = 4;

int ScaleFromDpi(double dpi) {
  if (!std::isfinite(dpi) || dpi <= 0) return 1;
  // floor(x + 0.5): halves go up, as 1.5 (144 dpi) must give 2.
  const double s = std::floor(dpi / kBaseDpi + 0.5);
  if (s < 1) return 1;
  // Clamped while still a double, since casting a value beyond int's range is undefined.
  if (s > detail::kMaxDpiScale) return detail::kMaxDpiScale;
  return static_cast<int>(s);
}

}  // namespace

int Scale() { return g_scale; }

int PendingScale() {
  return g_pending != 0 && g_pending != g_scale ? g_pending : 0;
}

void UsePendingScale() {
  if (PendingScale() != 0) g_scale = g_pending;
  g_pending = 0;
}

namespace detail {

ScaleChoice ChooseScale(double dpi, const char* override) {
  ScaleChoice choice;
  choice.scale = ScaleFromDpi(dpi);
  if (override == nullptr || *override == '\0') return choice;
  // Exactly one digit from 1 to 4: "2.0", " 2" or "02" are not a scale.
  if (std::strlen(override) == 1 && override[0] >= '0' + kMinOverride &&
      override[0] <= '0' + kMaxOverride) {
    choice.scale = override[0] - '0';
    choice.fixed = true;
    return choice;
  }
  choice.warning = "pmk: PMK_SCALE must be a whole number from 1 to 4; using " +
                   std::to_string(choice.scale) + " from the screen's DPI";
  return choice;
}

void SetScale(int scale, bool fixed) {
  g_scale = scale < 1 ? 1 : scale;
  g_pending = 0;
  g_fixed = fixed;
}

void NoteScreenDpi(double dpi) {
  if (!g_fixed) g_pending = ScaleFromDpi(dpi);
}

void InitScale(double dpi) {
  const ScaleChoice choice = ChooseScale(dpi, std::getenv("PMK_SCALE"));
  if (!choice.warning.empty())
    std::fprintf(stderr, "%s\n", choice.warning.c_str());
  SetScale(choice.scale, choice.fixed);
}

double ScaledTwipsPerPixel() { return 15.0 / g_scale; }

int FontPixelSize(double points) {
  if (!std::isfinite(points) || points <= 0) points = 9.0;
  // Rounded before scaling, so sizes stay exact multiples: 10 points is 13.33, so 13 pixels, and
  // 39 at scale 3, not 40.
  const long px = std::lround(points * kBaseDpi / 72.0);
  return static_cast<int>(px < 1 ? 1 : px) * g_scale;
}

std::vector<std::uint32_t> ScalePixels(int width, int height,
                                       const std::vector<std::uint32_t>& argb,
                                       int scale) {
  if (width <= 0 || height <= 0 || scale < 1) return {};
  const auto w = static_cast<std::size_t>(width);
  const auto s = static_cast<std::size_t>(scale);
  std::vector<std::uint32_t> out;
  out.reserve(w * s * static_cast<std::size_t>(height) * s);
  std::vector<std::uint32_t> row(w * s);
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t at = y * w + x;
      // Pixels missing from a short argb become 0, so the result has its full size anyway.
      const std::uint32_t pixel = at < argb.size() ? argb[at] : 0u;
      for (std::size_t k = 0; k < s; ++k) row[x * s + k] = pixel;
    }
    // The widened row is built once and appended s times.
    for (std::size_t k = 0; k < s; ++k)
      out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace detail
}  // namespace platform
