// The shell windows: the start button, the popup menu and its hidden owner,
// the version window and the counter panel.
#pragma once

#include <string>

#include "platform/platform.h"

namespace pmk {

// The start button: exists only between games. Instance() loads it on first
// use (sized and shaped by its load handler).
class frmStart {
 public:
  static frmStart& Instance();
  static bool Exists();
  static void Unload();
  platform::HWND hWnd = nullptr;
  platform::HCTL Label1_0 = nullptr;  // the warship zone, Label1(0)
  platform::HCTL Label2 = nullptr;    // the close mark

 private:
  frmStart();
  ~frmStart();
  void Form_Load();
  void Label1_MouseDown(int index, int button, int shift, double x, double y);
  void Label2_Click();
};

// The hidden window that owns the popup menu; loaded at start-up and kept
// to the end.
class frmMenu {
 public:
  static frmMenu& Instance();
  static bool Exists();
  static void Unload();
  platform::HWND hWnd = nullptr;
  platform::HMENU mpop = nullptr;
  platform::HMENU mh = nullptr;  // the "ハイスコア" submenu
  int mhiscore[5] = {};          // item ids within mh
  void SetHiscoreCaption(int index, const std::string& caption);
  std::string HiscoreCaption(int index) const;
  // Opens mpop at the pointer; returns when the menu has closed.
  void PopupMenu();

 private:
  frmMenu();
  ~frmMenu();
  void mver_Click();
  void mend_Click();
};

// The version window, shown modally from the menu; centred at each opening.
class frm_Version {
 public:
  static void ShowModal();
};

// The counter panel between the boards, during a stage.
class frmCtrl {
 public:
  static frmCtrl& Instance();
  static bool Exists();
  static void Unload();
  platform::HWND hWnd = nullptr;
  platform::HCTL LBLL = nullptr;  // the player's intact middles
  platform::HCTL LBLR = nullptr;  // the computer's intact middles

 private:
  frmCtrl();
  ~frmCtrl();
  void Form_Load();
  void Form_MouseDown(int button, int shift, double x, double y);
};

// Rewrites both counters: the "○" of each board, at least two digits.
void ShowFleetCounters();

}  // namespace pmk
