// What the Qt backend keeps behind the common records, shared by the files
// of platform/qt and nobody else.
//
// Every record's native slot points at its Qt objects. A destroyed window's
// widget, hidden, stays allocated with its record until no handler of game
// code is on the stack: a handler runs inside the widget's own event
// functions, so the widget is freed only by DoEvents and WaitForEvents,
// never when a handler returns.
#pragma once

#include <QCursor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/common/hooks.h"
#include "platform/common/records.h"
#include "platform/platform.h"
#include "platform/qt/test_access.h"

class QAction;
class QMouseEvent;
class QMenu;
class QWidget;

namespace platform {

// One thing drawn on a window as Qt paints it: the record's drawing with
// its font made and its pixels brought near.
struct QtDrawing {
  Drawing::Kind kind = Drawing::Kind::Line;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // a text uses (x1, y1), its top left
  QString text;
  QFont font;
  std::uint32_t rgb = 0;
  int width = 1;
};

struct NativeWindow {
  QWidget* widget = nullptr;        // the top-level window, owned
  bool leftDown = false;            // a left press began on the window itself
  std::vector<QtDrawing> drawings;  // the record's, in the same order
};

struct NativeControl {
  QWidget* widget = nullptr;  // a child of the parent's widget; none (a
                              // click zone) for a hit test of the window's
};

struct NativeMenu {
  QMenu* menu = nullptr;                   // owned
  std::vector<QPointer<QAction>> actions;  // one an item, by id
};

struct NativePicture {
  QImage image;  // Format_ARGB32, the pixels as given
};

struct NativeCursor {
  QCursor cursor;
};

}  // namespace platform

namespace qtb {

using platform::ControlRec;
using platform::WindowRec;

// The records' registry, handler scopes and liveness checks.
using namespace platform::detail;

// The top-level widget of a window record.
inline QWidget* Widget(const WindowRec* w) { return w->native->widget; }

// A new Popup widget with no record, and the record a Popup widget shows
// (null: none); windows.cpp.
QWidget* MakePopupWidget();
void AdoptWidget(QWidget* popup, WindowRec* rec);
// Maps a new pooled Popup off screen for good, with `eventMask` less
// StructureNotify, so that the game's show and hide only move it and the
// backend paints it (resident.cpp); false, and nothing done, off X or when
// the server takes no images of its depth.
// `size` is the native window's at its map, a board cell's when empty.
bool MakeResident(QWidget* popup, long eventMask, QSize size = QSize());
bool IsResident(const QWidget* popup);
// A Popup not made resident in the pool (one made before it, such as the
// start button's) becomes resident as it is first shown, on X, so that it
// too comes on screen painted and goes by a move; resident.cpp.
void ResidentOnShow(WindowRec* window);
// Hides a window Qt shows, and sends the hide to the server at once.
void HideNow(WindowRec* window);
// Sends every request waiting in Qt's connection (none off X).
void FlushNow();
// Whether a compositing manager ran when the Popup widget was made: it
// then has a visual with alpha (on X).
bool MadeUnderCompositor(const QWidget* popup);
// Something drawn on the window changed (a control, its text): a resident
// window is painted again at the next pass; Qt repaints the others.
void ContentChanged(WindowRec* window);
// The window has click zones: it follows the pointer to show their
// cursors.
void ZonesAdded(WindowRec* window);
// The window is to be painted again.
void Update(WindowRec* window);
// Follows the compositing manager (x11::StartCompositorWatch) and takes
// the resident windows' map and expose events from Qt; once, at start-up
// (watch.cpp).
void StartWindowWatch();

// The window pool (pool.cpp).
//
// Frees a destroyed window's widget, or gives a Popup's back to the pool.
void FreeWidget(WindowRec* window);
// A pooled Popup widget, its native window made, or null when none waits.
QWidget* TakePooledWidget();
// The core event mask Qt selects on a Popup's native window, -1 until the
// first pooled one has been made.
long PopupEventMask();
// The same, read from `popup`'s native window (one round trip) while no
// pooled one has told it.
long PopupEventMaskOf(QWidget* popup);
// Whether the pool holds fewer Popup widgets than a stage may take.
bool WindowPoolShort();
// Makes a few pooled Popup widgets, with their native windows, when the
// pool is short; returns whether it made any. Never while a handler runs.
bool FillWindowPool();
// Frees every pooled widget (Shutdown).
void DrainWindowPool();

QString ToQString(const std::string& utf8);
// MakeFont (test_access.h): the game's font as Qt asks for it, the face
// substituted (see EnsureFonts), the size in pixels: the scale times the
// points' pixel size at 96 dpi.
//
// The font faces (fonts.cpp): chosen at the first font the game needs, or
// in idle time; whether they are (cleared at Shutdown).
void EnsureFonts();
extern bool g_fontsChosen;
QColor ToColor(std::uint32_t rgb);
// Mouse buttons and shift keys as a forms toolkit codes them (input.cpp):
// buttons 1 left, 2 right, 4 middle (0 for any other); shift 1, ctrl 2, alt 4.
int ButtonCode(Qt::MouseButton button);
int ShiftState(Qt::KeyboardModifiers modifiers);
// Runs a mouse-down handler for a press, with its button, shift state and
// place in twips from `origin` (a click zone's corner); a press of the left
// button first sets `leftDown`. Other buttons than the three pass nothing.
void PassPress(QMouseEvent* event, const platform::MouseDownHandler& onDown,
               bool& leftDown, QPoint origin = QPoint());

// Whether a QApplication exists; no widget is made without one.
bool HaveApp();
// Hides every window and pushes pending requests to the X server (used on
// the way out).
void HideAllAndFlush();
// Destroys every window, menu, picture and cursor (Shutdown).
void DestroyEverything();

}  // namespace qtb
