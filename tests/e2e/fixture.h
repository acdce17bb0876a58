// The fixture of every end-to-end test: an Xvfb server (or Xorg with its
// dummy driver, for a test that asks) and a folder of the test's own. Skipped
// when Xvfb is not installed; when the test fails, the folder is kept with the
// server's log, a screenshot (screen.ppm), the list of mapped windows and the
// outputs of the programs run, and its path is printed.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <memory>

#include "tests/e2e/xharness.h"

namespace e2e {

class XvfbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Installed()) {
      GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb); the "
                      "end-to-end tests need it";
    }
    ASSERT_FALSE(folder_.path().empty()) << "cannot make a temporary folder";
    if (dummyXorg_) {
      if (!XServer::DummyXorgInstalled() || geteuid() != 0) {
        GTEST_SKIP() << "Xorg's dummy driver needs root and the packages "
                        "xserver-xorg-core and xserver-xorg-video-dummy "
                        "(scripts/setup test installs them)";
      }
      server_ = XServer::DummyXorg(screenWidth_, screenHeight_,
                                   folder_.File("xorg.conf"),
                                   folder_.File("xorg.log"));
    } else {
      server_ = std::make_unique<XServer>(screenWidth_, screenHeight_,
                                          folder_.File("xvfb.log"));
    }
    ASSERT_TRUE(server_->ok()) << server_->error();
  }

  void TearDown() override {
    if (!HasFailure()) return;
    folder_.Keep();
    if (server_ && server_->ok()) {
      server_->GrabScreen().SavePpm(folder_.File("screen.ppm"));
      std::ofstream list(folder_.File("windows.txt"));
      for (const TopWindow& w : server_->MappedWindows()) {
        list << w.Describe() << "\n";
      }
    }
    std::cerr << "kept the test's folder for a look: " << folder_.path()
              << "\n";
  }

  XServer& server() { return *server_; }
  std::string Listing() const {
    std::string s;
    for (const TopWindow& w : server_->MappedWindows()) {
      s += "  " + w.Describe() + "\n";
    }
    return s.empty() ? "  (no mapped window)\n" : s;
  }

  // The screen's size; a test's constructor may ask for a larger one.
  int screenWidth_ = 1024, screenHeight_ = 768;
  // Xorg with its dummy driver in place of Xvfb, for monitors of their own
  // and a resolution that changes; a test's constructor may ask for it.
  bool dummyXorg_ = false;
  TempFolder folder_;
  std::unique_ptr<XServer> server_;
};

}  // namespace e2e
