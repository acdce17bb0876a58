// The fixture of the contract tests: the backend started once, windows made
// per test at whole pixels and destroyed after it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/contract/driver.h"
#include "tests/platform/record_builder.h"

namespace contract {

// Twips of a whole number of pixels.
inline double TwX(int px) { return px * platform::TwipsPerPixelX(); }
inline double TwY(int px) { return px * platform::TwipsPerPixelY(); }

class Contract : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Start()) << Name() << " backend cannot start here";
    Settle();
  }
  void TearDown() override {
    for (platform::HWND w : made_) platform::DestroyWindow(w);
    Settle();
  }

  // A hidden window at (x, y), width x height pixels.
  platform::HWND Make(platform::WindowKind kind, const std::string& name,
                      int x = 40, int y = 60, int width = 12, int height = 12) {
    platform::HWND w = platform::CreateWindow(kind, name);
    platform::MoveWindowTwips(w, TwX(x), TwY(y));
    platform::SetWindowWidthTwips(w, TwX(width));
    platform::SetWindowHeightTwips(w, TwY(height));
    made_.push_back(w);
    return w;
  }
  platform::HWND Popup(const std::string& name, int x = 40, int y = 60,
                       int width = 12, int height = 12) {
    return Make(platform::WindowKind::Popup, name, x, y, width, height);
  }
  // A shown Popup, its events pumped.
  platform::HWND Shown(const std::string& name, int x = 40, int y = 60,
                       int width = 12, int height = 12) {
    platform::HWND w = Popup(name, x, y, width, height);
    platform::ShowWindow(w, true);
    platform::DoEvents();
    return w;
  }

  static platform::HRGN Region(const std::vector<platform::Rect>& rects) {
    const std::vector<unsigned char> bytes = pmk_test::Record(rects);
    return platform::ExtCreateRegion(&platform::kIdentityXform,
                                     static_cast<platform::DWORD>(bytes.size()),
                                     bytes.data());
  }

 private:
  std::vector<platform::HWND> made_;
};

}  // namespace contract
