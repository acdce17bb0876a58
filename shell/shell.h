// The shell windows: the start button, the popup menu and its hidden owner,
// the version window and the counter panel.
#pragma once

#include <string>

#include "core/rules.h"
#include "platform/platform.h"

namespace pmk {

// The start button: exists only between games. Instance(listener) loads it
// on first use (sized and shaped by its load handler); its zones tell the
// listener what the player did. Instance() is the button that stands.
class frmStart {
 public:
  static frmStart& Instance(Listener& listener);
  static frmStart& Instance();
  static bool Exists();
  static void Unload();
  platform::HWND hWnd = nullptr;
  platform::HCTL Label1_0 = nullptr;  // the warship zone, Label1(0)
  platform::HCTL Label2 = nullptr;    // the close mark

 private:
  explicit frmStart(Listener& listener);
  ~frmStart();
  void Form_Load();
  void Label1_MouseDown(int index, int button, int shift, double x, double y);
  void Label2_Click();
  Listener& listener_;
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
  // Opens mpop at the pointer; returns when the menu has closed, with
  // whether "終了" was chosen (for the caller to tell the session).
  bool PopupMenu();

 private:
  frmMenu();
  ~frmMenu();
  void mver_Click();
  void mend_Click();
  bool endChosen_ = false;
};

// The version window, shown modally from the menu; centred at each opening.
class frm_Version {
 public:
  static void ShowModal();
};

// The counter panel between the boards, during a stage. Instance(listener)
// loads it; a "終了" chosen from its menu is told to the listener.
// Instance() is the panel that stands.
class frmCtrl {
 public:
  static frmCtrl& Instance(Listener& listener);
  static frmCtrl& Instance();
  static bool Exists();
  static void Unload();
  platform::HWND hWnd = nullptr;
  platform::HCTL LBLL = nullptr;  // the player's intact middles
  platform::HCTL LBLR = nullptr;  // the computer's intact middles

 private:
  explicit frmCtrl(Listener& listener);
  ~frmCtrl();
  void Form_Load();
  void Form_MouseDown(int button, int shift, double x, double y);
  Listener& listener_;
};

// Rewrites both counters, when the panel stands: the intact middles ("○")
// of each board, at least two digits.
void ShowFleetCounters(const Middles& middles);

}  // namespace pmk
