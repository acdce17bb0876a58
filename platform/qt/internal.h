// The Qt backend's records and its one state object, shared by the files of
// platform/qt and nobody else.
//
// Every handle is a plain record that points at its Qt object. A window's
// record and widget outlive DestroyWindow while game code runs: the handle
// is dead at once (IsWindow answers false, every call ignores it), but the
// widget, hidden, stays allocated until no handler of game code is on the
// stack, so a handler that destroys its own window returns into live
// objects. DoEvents and WaitForEvents free them.
#pragma once

#include <QCursor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/common/regions.h"
#include "platform/platform.h"
#include "platform/qt/test_access.h"

class QAction;
class QMenu;
class QWidget;

namespace platform {

struct PictureRec {
  QImage image;  // Format_ARGB32, the pixels as given
  std::string name;
};

struct CursorRec {
  QCursor cursor;
  bool standard = false;  // owned by the backend, never destroyed
};

struct ControlRec {
  WindowRec* parent = nullptr;
  std::string kind;           // "label", "image", "button", "zone"
  QWidget* widget = nullptr;  // a child of the parent's widget
  std::string text;
  MouseDownHandler onDown;
  ClickHandler onClick;
};

// One thing drawn on a window, in device pixels relative to the client
// area, repainted in the order drawn.
struct Drawing {
  enum class Kind { Text, Line };
  Kind kind = Kind::Line;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // a text uses (x1, y1), its top left
  QString text;
  QFont font;
  std::uint32_t rgb = 0;
  int width = 1;
};

struct WindowRec {
  WindowKind kind = WindowKind::Popup;
  std::string name, caption;
  int tag = -1;
  // Device pixels as last set; a Dialog's left/top are its frame's corner,
  // its width/height its client area's.
  int left = 0, top = 0, width = 0, height = 0;
  HRGN region = nullptr;  // owned; null: the whole rectangle
  HPICTURE picture = nullptr;
  HPICTURE icon = nullptr;
  HCURSOR cursor = nullptr;
  // Without a colour of its own a Popup is white and a Dialog takes the
  // style's window colour, as a forms toolkit's dialog does.
  bool hasBackColor = false;
  std::uint32_t backColor = 0xFFFFFF;
  std::vector<Drawing> drawings;
  std::vector<ControlRec*> controls;  // creation order
  MouseDownHandler onDown;
  ClickHandler onClick, onClose;
  QWidget* widget = nullptr;  // the top-level window, owned
  bool leftDown = false;      // a left press began on the window itself
};

struct MenuRec {
  struct Item {
    std::string caption;  // "-" for a separator
    bool separator = false;
    QPointer<QAction> action;
    ClickHandler onChoose;
    HMENU submenu = nullptr;
  };
  QMenu* menu = nullptr;    // owned
  std::vector<Item> items;  // an item's id is its index
};

}  // namespace platform

namespace qtb {

using platform::ControlRec;
using platform::WindowRec;

struct State {
  std::vector<WindowRec*> windows;  // live, in creation order
  std::unordered_set<WindowRec*> liveWindows;
  std::unordered_set<ControlRec*> liveControls;
  std::unordered_set<platform::PictureRec*> livePictures;
  std::unordered_set<platform::CursorRec*> liveCursors;
  std::unordered_set<platform::MenuRec*> liveMenus;
  // Destroyed windows, hidden, waiting until no handler runs.
  std::vector<WindowRec*> graveyard;
  int handlerDepth = 0;
};

State& S();

// Handle checks: the record for a live handle, null for null or dead ones.
WindowRec* LiveWindow(platform::HWND window);
ControlRec* LiveControl(platform::HCTL control);
platform::PictureRec* LivePicture(platform::HPICTURE picture);
platform::CursorRec* LiveCursor(platform::HCURSOR cursor);
platform::MenuRec* LiveMenu(platform::HMENU menu);

// Frees the graveyard when no handler is running; Popups go back to the
// window pool (windows.cpp) instead.
void CollectDestroyed();
// Whether the pool holds fewer Popup widgets than a stage may take.
bool WindowPoolShort();
// Makes a few pooled Popup widgets, with their native windows, when the
// pool is short; returns whether it made any. Never while a handler runs.
bool FillWindowPool();
// Frees every pooled widget (Shutdown).
void DrainWindowPool();

// Marks the time game code runs from a Qt event; windows destroyed meanwhile
// are freed only when the outermost scope has ended.
struct HandlerScope {
  HandlerScope() { ++S().handlerDepth; }
  ~HandlerScope() { --S().handlerDepth; }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;
};

// Runs a handler of game code. The handler is copied first, so it survives
// its window's destruction or its own replacement while it runs.
template <typename Handler, typename... Args>
void RunHandler(Handler handler, Args&&... args) {
  if (!handler) return;
  HandlerScope scope;
  handler(std::forward<Args>(args)...);
}

QString ToQString(const std::string& utf8);
// MakeFont (test_access.h): the game's font as Qt asks for it, the face
// substituted (see EnsureFonts), the size in pixels from the points and the
// screen's logical DPI.
QColor ToColor(std::uint32_t rgb);
// Mouse buttons and shift keys as a forms toolkit codes them: buttons 1
// left, 2 right, 4 middle (0 for any other); shift 1, ctrl 2, alt 4.
int ButtonCode(Qt::MouseButton button);
int ShiftState(Qt::KeyboardModifiers modifiers);

// Whether a QApplication exists; no widget is made without one.
bool HaveApp();
// Hides every window and pushes pending requests to the X server (used on
// the way out).
void HideAllAndFlush();
// Destroys every window, menu, picture and cursor (Shutdown).
void DestroyEverything();
void DestroyAllMenus();
void DestroyAllPicturesAndCursors();
// Drops references that windows and controls hold to a freed record.
void ForgetPicture(platform::PictureRec* picture);
void ForgetCursor(platform::CursorRec* cursor);

}  // namespace qtb
