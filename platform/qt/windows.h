// The Qt backend's window classes and what its window files share:
// windows.cpp (the widgets, their paint and geometry), resident.cpp (the
// X11 path that maps Popups once and paints them itself), watch.cpp (the
// events watched on X and the strip's yielding to a fullscreen window) and
// window_hooks.cpp (the common layer's window hooks).
#pragma once

#include <QtGui/qguiapplication_platform.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QWidget>
#include <QWindow>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/qt/internal.h"
#include "platform/qt/x11.h"

namespace qtb {

// Qt's xcb connection, or null (no X: the offscreen platform).
xcb_connection_t* Connection();
bool OnX11();

// Pixel coordinates beyond this reach no window; values from far away are
// pulled in to it, so that pixel arithmetic cannot overflow.
constexpr int kFar = 1 << 20;
// The same for outlines, which X keeps in 16 bits: a rectangle pulled in to
// this still has a place and a size the SHAPE extension can hold.
constexpr int kFarOutline = 1 << 14;

QRegion ToRegion(const std::vector<platform::Rect>& rects);
void PaintRecord(QPainter& painter, const WindowRec* rec, const QRect& area,
                 bool translucent, const QBrush& windowBrush);

// What both kinds of window do: paint the record, pass mouse events to the
// handlers, and ignore everything once the record has been destroyed.
// A pooled widget has no record.
template <typename Base>
class GameWindow : public Base {
 public:
  explicit GameWindow(WindowRec* rec) : rec_(rec) {}
  void Adopt(WindowRec* rec) {
    rec_ = rec;
    grabbed_ = nullptr;
    zoneLeftDown_ = false;
    this->setMouseTracking(false);
  }
  WindowRec* rec() const { return rec_; }
  // A resident window (see Resident below) is painted by the backend, not
  // by Qt, and its geometry is the record's.
  virtual bool Resident() const { return false; }

 protected:
  bool Live() const { return LiveWindow(rec_) != nullptr; }

  void paintEvent(QPaintEvent*) override {
    if (rec_ == nullptr) return;
    QPainter painter(this);
    PaintRecord(painter, rec_, this->rect(),
                this->testAttribute(Qt::WA_TranslucentBackground),
                this->palette().window());
  }

  // The click zone under a window pixel, the last made on top; null when
  // the window itself is there.
  ControlRec* ZoneAt(const QPoint& at) const {
    const auto& controls = rec_->controls;
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
      ControlRec* c = *it;
      if (c->kind == platform::ControlKind::Zone && LiveControl(c) &&
          QRect(c->left, c->top, c->width, c->height).contains(at)) {
        return c;
      }
    }
    return nullptr;
  }

  // A zone takes the mouse as a child window would: a press over it, with
  // its place relative to the zone, and the rest of that press (its
  // release) whatever the pointer does meanwhile; its click comes when the
  // left button is let go over it.
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    if (!Live()) return;
    const QPoint at = event->position().toPoint();
    if (event->buttons() == event->button()) grabbed_ = ZoneAt(at);
    if (grabbed_ != nullptr && LiveControl(grabbed_)) {
      PassPress(event, grabbed_->onDown, zoneLeftDown_,
                QPoint(grabbed_->left, grabbed_->top));
    } else if (grabbed_ == nullptr) {
      PassPress(event, rec_->onDown, rec_->native->leftDown);
    }
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    ControlRec* zone = grabbed_;
    if (event->buttons() == Qt::NoButton) grabbed_ = nullptr;
    if (!Live() || event->button() != Qt::LeftButton) return;
    if (zone != nullptr) {
      const bool pressed = std::exchange(zoneLeftDown_, false);
      if (LiveControl(zone) && pressed &&
          QRect(zone->left, zone->top, zone->width, zone->height)
              .contains(event->position().toPoint())) {
        RunHandler(zone->onClick);
      }
      return;
    }
    const bool pressed = std::exchange(rec_->native->leftDown, false);
    const QPoint at = event->position().toPoint();
    const QRect area =
        Resident() ? QRect(0, 0, rec_->width, rec_->height) : this->rect();
    const bool inside = area.contains(at) &&
                        (this->mask().isEmpty() || this->mask().contains(at));
    if (pressed && inside) RunHandler(rec_->onClick);
  }

  // The pointer's cursor: the zone's under it, else the window's own.
  void mouseMoveEvent(QMouseEvent* event) override {
    event->accept();
    if (Live()) ShowCursorAt(event->position().toPoint());
  }
  void enterEvent(QEnterEvent* event) override {
    if (Live()) ShowCursorAt(event->position().toPoint());
  }

  // Set on the native window only when it changes.
  void ShowCursorAt(const QPoint& at) {
    if (!this->hasMouseTracking()) return;
    const ControlRec* zone =
        grabbed_ != nullptr && LiveControl(grabbed_) ? grabbed_ : ZoneAt(at);
    const platform::CursorRec* cursor =
        zone != nullptr ? zone->cursor : rec_->cursor;
    if (cursor != nullptr) {
      if (!this->testAttribute(Qt::WA_SetCursor) ||
          !(this->cursor() == cursor->native->cursor)) {
        this->setCursor(cursor->native->cursor);
      }
    } else if (this->testAttribute(Qt::WA_SetCursor)) {
      this->unsetCursor();
    }
  }

  WindowRec* rec_;
  ControlRec* grabbed_ = nullptr;  // the zone the buttons went down on
  bool zoneLeftDown_ = false;
};

// When a Popup's native window already exists (a pooled one, or one moved
// while shown), a new place or size reaches the server as a change, and the
// server's answer (a ConfigureNotify) comes back as a move and a resize
// event of its QWindow. Those only repeat the geometry the widget already
// has, yet handling them makes Qt ask the server for the window's frame:
// three round trips each time (the parent, the offset, the border), for a
// window that has no frame. This filter drops such echoes; a move or resize
// that differs from the widget's geometry passes as usual.
class GeometryEchoFilter : public QObject {
 public:
  explicit GeometryEchoFilter(QWidget* widget)
      : QObject(widget), widget_(widget) {}

  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Move:
        // A resident window's place is the record's; Qt would ask the
        // server for its frame (three round trips) on each move.
        return static_cast<GameWindow<QWidget>*>(widget_)->Resident() ||
               static_cast<QMoveEvent*>(event)->pos() ==
                   widget_->geometry().topLeft();
      case QEvent::Resize:
        return static_cast<QResizeEvent*>(event)->size() == widget_->size();
      default:
        return false;
    }
  }

 private:
  QWidget* widget_;
};

// Bypassing the window manager makes the window override-redirect: no
// frame, no focus taken, placed where asked. Qt::WindowStaysOnTopHint is
// left out on purpose: no window manager acts on _NET_WM_STATE_ABOVE for a
// window it does not manage (SetWindowPos raises the window instead), and
// the state costs Qt's xcb plugin a read of the property back from the
// server every time a window is shown.
class PopupWindow : public GameWindow<QWidget> {
 public:
  explicit PopupWindow(WindowRec* rec) : GameWindow<QWidget>(rec) {
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool |
                   Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // An ARGB visual where the server offers one, so a compositor that
    // draws windows without their SHAPE (Weston's XWayland) shows only the
    // outline's pixels; SHAPE still cuts the window for input and for
    // servers without a compositor. On X with no compositor nothing shows
    // the pixels outside the outline, and a 32-bit window only costs the
    // server more, so it has the screen's own visual.
    if (!OnX11() || madeUnderCompositor) {
      setAttribute(Qt::WA_TranslucentBackground);
    }
  }
  ~PopupWindow() override;

  bool Resident() const override { return resident; }

  const bool madeUnderCompositor = x11::CompositorActive();
  // Resident: mapped for good, off screen while the game has it hidden.
  bool resident = false;
  bool shown = false;          // as the game has it
  bool dirty = false;          // to be painted at the next pass
  bool placing = false;        // shown, still off screen until the pass
  bool shrinkOutline = false;  // cut to the record's outline after painting
  bool redrawHidden = false;   // hidden, drawn off screen at the next pass
  unsigned paintedAt = 0;      // the request number of the last paint
  // The window's size on the server when its outline was last sent: a
  // compositor may cut the outline to the size the window had then.
  QSize shapedFor;
  // A new outline of a window on the screen, sent at the next pass just
  // before its paint (SendPendingOutline).
  std::optional<QRegion> pendingOutline;
  int depth = 0;  // of the native window

 protected:
  // The native window's QWindow exists from here on.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::WinIdChange && !echoFilter_ &&
        windowHandle() != nullptr) {
      echoFilter_ = new GeometryEchoFilter(this);
      windowHandle()->installEventFilter(echoFilter_);
      // A shadow would make a dark halo around every cell's outline.
      if (auto* x11 =
              qApp->nativeInterface<QNativeInterface::QX11Application>()) {
        const auto id = static_cast<unsigned long>(winId());
        // The event mask and the depth of the first Popup (the start
        // button's), read as it becomes resident, are asked for now: the
        // compositor watch's round trip that NoShadow makes for the first
        // window brings their answers with its own.
        if (PopupEventMask() < 0) x11::AskMaskAndDepth(x11->connection(), id);
        x11::NoShadow(x11->connection(), id);
      }
    }
    return GameWindow<QWidget>::event(event);
  }

 private:
  GeometryEchoFilter* echoFilter_ = nullptr;  // a child of this widget
};

class DialogWindow : public GameWindow<QDialog> {
 public:
  explicit DialogWindow(WindowRec* rec) : GameWindow<QDialog>(rec) {
    // A fixed dialog frame with a caption and a close box only.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                   Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizeGripEnabled(false);
  }

 protected:
  // The close box: the game's handler first, then the window is hidden.
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    if (!Live()) return;
    RunHandler(rec_->onClose);
    if (Live()) {
      hide();
      x11::Flush(Connection());
    }
  }

  // Escape closes nothing (there is no cancel button); Enter still reaches
  // the default button through QDialog.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      event->accept();
      return;
    }
    QDialog::keyPressEvent(event);
  }
};
// The Qt widgets' geometry and showing (windows.cpp).
QPoint PlacedAt(const WindowRec* w);
void MoveTo(WindowRec* w, int x, int y);
void UpdateTitle(WindowRec* w);
void ApplySize(WindowRec* w);
void Show(WindowRec* w);

// Resident windows (resident.cpp).
std::unordered_map<unsigned long, PopupWindow*>& Residents();
PopupWindow* ResidentOf(const WindowRec* w);
extern const QWidget* g_lastLifted;
void QueuePass();
void MarkDirty(PopupWindow* popup);
extern bool g_movedSinceAnswer;
bool UnderXWayland();
bool PaintAfterMove(PopupWindow* popup);
void PlacePending();
void ApplyCursor(PopupWindow* popup, const WindowRec* w);
void CutTo(PopupWindow* popup, const QRegion& outline);
void SendPendingOutline(PopupWindow* popup);
void ShowResident(PopupWindow* popup, WindowRec* w);
void HideResident(PopupWindow* popup);
void PlaceResident(PopupWindow* popup, const WindowRec* w);

// The events watched and the strip's yielding (watch.cpp).
extern bool g_yielding;
std::unordered_set<unsigned long>& Yielded();
void Yield(unsigned long id);
void InstallResidentFilter();

}  // namespace qtb
