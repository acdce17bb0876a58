// A fresh headless backend whose program folder is a new temporary folder,
// so PMK.ini lands there, with a fixed local time and the hidden menu
// window loaded on demand.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/common/ini_internal.h"
#include "platform/headless/headless.h"
#include "scores/scores.h"
#include "shell/shell.h"
#include "tests/scores/files.h"

namespace scorestest {

// Five slots, HISCORE1 first; nullptr for a key that is not there.
using Slots = std::array<const char*, 5>;

class ScoresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.ok());
    pmk::frmMenu::Unload();
    headless::Reset();
    headless::SetExeFolder(folder_.path());
    headless::SetLocalTime({2004, 7, 9, 21, 3, 45});
  }
  void TearDown() override {
    platform::ini_testing::FailBeforeRename(false);
    platform::ini_testing::FailBeforeCopyReplaces(false);
    pmk::frmMenu::Unload();
    headless::Reset();
  }

  std::string IniFile() const { return folder_ / "PMK.ini"; }

  // Writes the file as the store would have: the section, then the keys
  // that are there, in slot order.
  void WriteSlots(const Slots& slots) {
    std::string text = "[Data]\r\n";
    for (std::size_t i = 0; i < slots.size(); ++i)
      if (slots[i] != nullptr)
        text += "HISCORE" + std::to_string(i + 1) + "=" + slots[i] + "\r\n";
    WriteBytes(IniFile(), text);
  }

  std::array<std::string, 5> ReadSlots() const {
    std::array<std::string, 5> slots;
    for (int i = 0; i < 5; ++i)
      slots[i] = pmk::ReadIni("Data", "HISCORE" + std::to_string(i + 1));
    return slots;
  }

  std::array<std::string, 5> Captions() const {
    std::array<std::string, 5> captions;
    for (int i = 0; i < 5; ++i)
      captions[i] = pmk::frmMenu::Instance().HiscoreCaption(i);
    return captions;
  }

  // Marks every caption, so a test sees whether a refresh replaced them.
  void StaleCaptions() {
    for (int i = 0; i < 5; ++i)
      pmk::frmMenu::Instance().SetHiscoreCaption(i, "stale");
  }

  TempFolder folder_;
};

}  // namespace scorestest
