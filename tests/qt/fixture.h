// Shared by the Qt backend's tests: the backend started once per process on
// Qt's offscreen platform, windows made per test and destroyed after it,
// and help to act from inside a blocking call.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/qt/test_access.h"

namespace qtt {

inline bool StartBackend() {
  static const bool started = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static char name[] = "qt_backend_test";
    static char* argv[] = {name, nullptr};
    return platform::Init(1, argv);
  }();
  return started;
}

// An RGNDATA record: the 32-byte header and the rectangles, little-endian.
inline std::vector<unsigned char> Record(
    const std::vector<platform::Rect>& rects) {
  std::vector<std::int32_t> words = {
      32,
      1,
      static_cast<std::int32_t>(rects.size()),
      static_cast<std::int32_t>(16 * rects.size()),
      0,
      0,
      12,
      12};
  for (const platform::Rect& r : rects) {
    words.insert(words.end(), {r.left, r.top, r.right, r.bottom});
  }
  std::vector<unsigned char> bytes;
  for (std::int32_t word : words) {
    const auto u = static_cast<std::uint32_t>(word);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(u >> shift);
  }
  return bytes;
}

inline platform::HRGN Region(const std::vector<platform::Rect>& rects) {
  const std::vector<unsigned char> bytes = Record(rects);
  return platform::ExtCreateRegion(&platform::kIdentityXform,
                                   static_cast<platform::DWORD>(bytes.size()),
                                   bytes.data());
}

// Pixels from twips as the interface defines it: nearest, halves to even.
inline int PxX(double twips) {
  return static_cast<int>(std::nearbyint(twips / platform::TwipsPerPixelX()));
}
inline int PxY(double twips) {
  return static_cast<int>(std::nearbyint(twips / platform::TwipsPerPixelY()));
}
// Twips of a whole number of pixels.
inline double TwX(int px) { return px * platform::TwipsPerPixelX(); }
inline double TwY(int px) { return px * platform::TwipsPerPixelY(); }

// What the window paints, 0xRRGGBB per pixel.
inline QImage Painted(platform::HWND window) {
  return qtb::WidgetOf(window)->grab().toImage().convertToFormat(
      QImage::Format_RGB32);
}
inline std::uint32_t Rgb(const QImage& image, int x, int y) {
  return image.pixel(x, y) & 0xFFFFFFu;
}

class QtBackendTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(StartBackend()); }
  void TearDown() override {
    for (platform::HWND w : made_) platform::DestroyWindow(w);
    platform::DoEvents();
  }
  platform::HWND Make(platform::WindowKind kind, const std::string& name,
                      int widthPx = 12, int heightPx = 12) {
    platform::HWND w = platform::CreateWindow(kind, name);
    platform::SetWindowWidthTwips(w, TwX(widthPx));
    platform::SetWindowHeightTwips(w, TwY(heightPx));
    made_.push_back(w);
    return w;
  }
  platform::HWND Popup(const std::string& name = "sfrmL", int widthPx = 12,
                       int heightPx = 12) {
    return Make(platform::WindowKind::Popup, name, widthPx, heightPx);
  }

 private:
  std::vector<platform::HWND> made_;
};

// Whether a destroyed window's widget has left the game: freed, or back in
// the window pool, hidden, without a record.
inline bool Released(const QPointer<QWidget>& widget) {
  return widget.isNull() || (qtb::IsPooled(widget) && !widget->isVisible());
}

// Runs `action` from the event loop that runs next (a modal loop, a menu's
// or a message box's).
inline void Soon(std::function<void()> action, int ms = 0) {
  QTimer::singleShot(ms, qApp, std::move(action));
}

// Ends whatever still blocks after a generous limit, so a fault fails the
// test instead of hanging it.
class Rescue {
 public:
  explicit Rescue(int ms = 20000) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      fired_ = true;
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
    });
    timer_.start(ms);
  }
  bool Fired() const { return fired_; }

 private:
  QTimer timer_;
  bool fired_ = false;
};

}  // namespace qtt
