// Windows of the Qt backend: one top-level widget per record, its geometry
// in whole device pixels, its outline as a widget mask (an X SHAPE region on
// X11), its background and drawings, its mouse events and modal showing.
// The pool of Popup widgets made ahead of need is in pool.cpp.
#include <QtGui/qguiapplication_platform.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "platform/common/scale.h"
#include "platform/qt/desktop.h"
#include "platform/qt/internal.h"
#include "platform/qt/work_area.h"
#include "platform/qt/x11.h"

namespace qtb {
namespace {

// Qt's xcb connection, or null (no X: the offscreen platform).
xcb_connection_t* Connection() {
  auto* x11 = qApp != nullptr
                  ? qApp->nativeInterface<QNativeInterface::QX11Application>()
                  : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

bool OnX11() { return Connection() != nullptr; }

// Whether the strip yields to a fullscreen window: the active window is
// fullscreen on the primary monitor, where the strip stands. The game's
// shown Popups are then off the screen (see LookAtFullscreen).
bool g_yielding = false;

// The native windows taken off the screen meanwhile.
std::unordered_set<unsigned long>& Yielded() {
  static std::unordered_set<unsigned long> yielded;
  return yielded;
}

// Takes a shown Popup's native window off the screen while the strip
// yields: one UnmapWindow, once.
void Yield(unsigned long id) {
  if (id != 0 && Yielded().insert(id).second) x11::Unmap(Connection(), id);
}

using platform::QtDrawing;

// Pixel coordinates beyond this reach no window; values from far away are
// pulled in to it, so that pixel arithmetic cannot overflow.
constexpr int kFar = 1 << 20;
// The same for outlines, which X keeps in 16 bits: a rectangle pulled in to
// this still has a place and a size the SHAPE extension can hold.
constexpr int kFarOutline = 1 << 14;

// A line `width` pixels wide with both end points included. Horizontal and
// vertical lines grow down and to the right of their path, so a 2-pixel
// rule drawn one pixel below a 1-pixel one lies just beneath it; any other
// line is drawn with a square-capped pen.
void PaintLine(QPainter& painter, const QtDrawing& d) {
  const QColor colour = ToColor(d.rgb);
  const int width = std::max(1, d.width);
  if (d.y1 == d.y2 || d.x1 == d.x2) {
    const int left = std::min(d.x1, d.x2), right = std::max(d.x1, d.x2);
    const int top = std::min(d.y1, d.y2), bottom = std::max(d.y1, d.y2);
    const bool horizontal = d.y1 == d.y2;
    const QRect r =
        horizontal ? QRect(QPoint(left, top), QPoint(right, top + width - 1))
                   : QRect(QPoint(left, top), QPoint(left + width - 1, bottom));
    painter.fillRect(r, colour);
    return;
  }
  QPen pen(colour);
  pen.setWidth(width);
  pen.setCapStyle(Qt::SquareCap);
  painter.setPen(pen);
  painter.drawLine(d.x1, d.y1, d.x2, d.y2);
}

QRegion ToRegion(const std::vector<platform::Rect>& rects);

// What a window shows: its back colour, picture and drawings, in `area`.
// A translucent window (on a visual with alpha) is cleared to transparent
// first and painted only inside its outline, since a compositor may show
// the whole rectangle, outline or not.
void PaintRecord(QPainter& painter, const WindowRec* rec, const QRect& area,
                 bool translucent, const QBrush& windowBrush) {
  if (translucent) {
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(area, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (rec->region) painter.setClipRegion(ToRegion(rec->region->rects));
  }
  if (rec->hasBackColor || rec->kind == platform::WindowKind::Popup) {
    painter.fillRect(area, ToColor(rec->backColor));
  } else {
    painter.fillRect(area, windowBrush);
  }
  if (platform::PictureRec* picture = LivePicture(rec->picture)) {
    painter.drawImage(QPoint(0, 0), picture->native->image);
  }
  for (const QtDrawing& d : rec->native->drawings) {
    if (d.kind == platform::Drawing::Kind::Line) {
      PaintLine(painter, d);
    } else {
      painter.setFont(d.font);
      painter.setPen(ToColor(d.rgb));
      const QFontMetrics metrics(d.font);
      painter.drawText(QPoint(d.x1, d.y1 + metrics.ascent()), d.text);
    }
  }
}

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
  unsigned paintedAt = 0;      // the request number of the last paint
  // The window's size on the server when its outline was last sent: a
  // compositor may cut the outline to the size the window had then.
  QSize shapedFor;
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
        x11::NoShadow(x11->connection(), static_cast<unsigned long>(winId()));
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

// Where the window stands as last placed: a Dialog's frame corner, a
// Popup's own corner. QWidget::pos() of a shown Popup may ask the server
// for a frame it does not have.
QPoint PlacedAt(const WindowRec* w) {
  return w->kind == platform::WindowKind::Dialog
             ? Widget(w)->pos()
             : Widget(w)->geometry().topLeft();
}

// Places a window's corner. A hidden Dialog whose frame the window manager
// has told (desktop::FrameExtents) is placed by its client area, that frame
// inside the corner: Qt places the client area of a native window it has
// already made at the point given, frame or not.
void MoveTo(WindowRec* w, int x, int y) {
  const QMargins frame =
      w->kind == platform::WindowKind::Dialog && !Widget(w)->isVisible()
          ? desktop::KnownFrame(Widget(w))
          : QMargins();
  if (frame.isNull()) {
    Widget(w)->move(x, y);
  } else {
    Widget(w)->setGeometry(
        QRect(QPoint(x + frame.left(), y + frame.top()), Widget(w)->size()));
  }
}

// The window title: the caption when the game gave one, else its name.
// A resident window has none: an override-redirect window is never in a
// taskbar or a window list, and each title costs two properties sent and
// their two PropertyNotify events back.
void UpdateTitle(WindowRec* w) {
  if (w->kind == platform::WindowKind::Popup &&
      static_cast<GameWindow<QWidget>*>(Widget(w))->Resident()) {
    return;
  }
  Widget(w)->setWindowTitle(
      ToQString(w->caption.empty() ? w->name : w->caption));
}

// Windows size in whole pixels; X refuses a window of no pixels, so a
// record of size 0 keeps a 1-pixel widget.
void ApplySize(WindowRec* w) {
  const QSize size(std::max(1, w->width), std::max(1, w->height));
  if (w->kind == platform::WindowKind::Popup) {
    // No window manager sizes an override-redirect window, so a Popup needs
    // no size limits; each change of them would be sent to the server at
    // once for a window that already exists (a pooled one).
    if (Widget(w)->size() != size) Widget(w)->resize(size);
    return;
  }
  if (Widget(w)->size() != size || Widget(w)->minimumSize() != size) {
    Widget(w)->setFixedSize(size);
  }
}

// Showing a Popup whose native window already exists (a pooled one) would
// cost a round trip more than showing a new one: Qt raises the window as
// it shows it and moves it to its new place, and when the server's
// ConfigureNotify comes back Qt asks the server where the window is, not
// trusting the event. (A new window is made on top, at its place, and
// reports nothing.) So the window is raised and placed here first, without
// the server reporting it, and its new geometry reported to Qt by a
// synthetic ConfigureNotify, so that Qt's record of what the server last
// reported stays as it would have been; Qt's own raise and configure at
// show then change nothing on the server, and nothing comes back.
void PrepareNativeForShow(WindowRec* w) {
  QWidget* widget = Widget(w);
  QWindow* native = widget->windowHandle();
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || native == nullptr || PopupEventMask() < 0 ||
      widget->isVisible() || !widget->testAttribute(Qt::WA_WState_Created)) {
    return;
  }
  const QRect r = widget->geometry();
  x11::RaiseAndPlaceQuietly(x11->connection(),
                            static_cast<unsigned long>(widget->winId()),
                            PopupEventMask(), native->geometry() != r, r.x(),
                            r.y(), r.width(), r.height());
}

void Show(WindowRec* w) {
  if (w->kind == platform::WindowKind::Dialog && !Widget(w)->isVisible()) {
    desktop::PrepareDialog(Widget(w));
    desktop::CentreOnceFramed(Widget(w));
  }
  if (w->kind == platform::WindowKind::Popup) PrepareNativeForShow(w);
  Widget(w)->show();
  if (w->kind == platform::WindowKind::Popup && g_yielding) {
    Yield(static_cast<unsigned long>(Widget(w)->internalWinId()));
  }
}

// The outline as a widget mask. Qt takes an empty mask for "no mask", so a
// region of no pixels becomes one pixel outside the window: nothing shows.
QRegion ToRegion(const std::vector<platform::Rect>& rects) {
  const auto near = [](int v) {
    return std::clamp(v, -kFarOutline, kFarOutline);
  };
  QRegion region;
  for (const platform::Rect& r : rects) {
    const int left = near(r.left), top = near(r.top);
    const int right = near(r.right), bottom = near(r.bottom);
    if (right > left && bottom > top) {
      region += QRect(left, top, right - left, bottom - top);
    }
  }
  if (region.isEmpty()) region = QRegion(-1, -1, 1, 1);
  return region;
}

// Resident windows. On X, a pooled Popup is mapped once, off screen, while
// the game waits (FillWindowPool), and from then on the game's show and
// hide move it on and off the screen: Qt's show of a top-level sends its
// size hints, transient owner, user time and window state, reads the state
// back and syncs with the server, two round trips and a dozen requests a
// window, none of which an override-redirect window needs. A resident
// window is placed, sized and lifted with one ConfigureWindow of its own;
// Qt learns a new size through its own resize (KeepQtSize).
//
// StructureNotify is taken out of the window's event mask before it is
// mapped: Qt would answer each real ConfigureNotify with a round trip
// (it does not trust the position an unparented window reports), and
// after any ConfigureNotify it asks the server for the window's frame
// again. Nothing else that selection reports happens to a resident
// window: it is never unmapped, reparented or resized by anyone else.
//
// The backend paints a resident window itself: its whole rectangle as one
// PutImage (the outline cuts it at the server), at the next pass of the
// event loop after anything on it changed, so a change of picture and
// outline together is painted once. Qt never sees the window exposed (its
// MapNotify and Expose events are taken here), so it never paints or
// flushes a backing store for it; an Expose the server made before the
// last paint reached it is already answered by that paint.
//
// A shown window comes on screen in the pass too, together with its paint
// and in the same flush, so that no frame shows it unpainted or with the
// picture it had when it was last shown. Where a compositor draws windows
// from their own pixmaps, the picture is put first and the window moved
// on screen after it (off screen it keeps its pixels); with none, pixels
// put off screen are lost, so the window is moved first and painted right
// after it, before the server reads the next request of any other client.
// Windows shown in one pass come on screen in the order they were shown,
// and any restack the game asks for meanwhile first brings them there.
constexpr int kOffScreen = -30000;
// A board cell's side at scale 1.
constexpr int kCellPixels = 12;

std::unordered_map<unsigned long, PopupWindow*>& Residents() {
  static std::unordered_map<unsigned long, PopupWindow*> residents;
  return residents;
}

PopupWindow* ResidentOf(const WindowRec* w) {
  if (w == nullptr || w->kind != platform::WindowKind::Popup) return nullptr;
  auto* popup = static_cast<PopupWindow*>(Widget(w));
  return popup->resident ? popup : nullptr;
}

// The window last lifted to the top by its own show or raise, with nothing
// stacked since: raising it again changes nothing.
const QWidget* g_lastLifted = nullptr;
bool g_passQueued = false;

void Pass();
void CutTo(PopupWindow* popup, const QRegion& outline);
void OutlineFollowsSize(PopupWindow* popup);

// The windows shown since the last pass, in the order they were shown.
std::vector<PopupWindow*>& Placing() {
  static std::vector<PopupWindow*> placing;
  return placing;
}

// The requests of resident windows wait in Qt's connection until the
// event loop next runs (a posted call, so in any event loop: a menu's or
// a modal window's too); there every window changed since is painted and
// the connection flushed once. The game pumps events after each pair of
// cells, so the boards go out two cells a flush.
void QueuePass() {
  if (g_passQueued) return;
  g_passQueued = true;
  QMetaObject::invokeMethod(
      qApp, [] { Pass(); }, Qt::QueuedConnection);
}

void MarkDirty(PopupWindow* popup) {
  popup->dirty = true;
  QueuePass();
}

// The record painted into an image and put on the window whole, whether
// the window is shown or not; PaintResident paints a shown one.
void PutPicture(PopupWindow* popup);

void PaintResident(PopupWindow* popup) {
  popup->dirty = false;
  if (popup->shown) PutPicture(popup);
}

void PutPicture(PopupWindow* popup) {
  WindowRec* w = popup->rec();
  if (w == nullptr) return;
  const int width = std::max(1, w->width), height = std::max(1, w->height);
  const bool translucent = popup->depth == 32;
  QImage image(
      width, height,
      translucent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  {
    QPainter painter(&image);
    PaintRecord(painter, w, QRect(0, 0, width, height), translucent,
                popup->palette().window());
    painter.setClipping(false);
    // Controls (the panel's labels) are drawn as Qt would draw them.
    for (QWidget* child :
         popup->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (child->isVisibleTo(popup)) {
        child->render(&painter, child->pos(), QRegion(), QWidget::DrawChildren);
      }
    }
  }
  const auto put = [&] {
    const unsigned sequence =
        x11::PutImage(Connection(), static_cast<unsigned long>(popup->winId()),
                      popup->depth, width, height, image.constBits(),
                      static_cast<int>(image.bytesPerLine()));
    if (sequence != 0) popup->paintedAt = sequence;
  };
  put();
  if (popup->shrinkOutline) {
    popup->shrinkOutline = false;
    if (w->region) {
      CutTo(popup, ToRegion(w->region->rects));
      // The same picture once more, after the new outline: the compositor
      // then hears of the window's last damage after its last shape, and
      // composites the picture inside that outline. Seen under mutter:
      // with the damage only before the shrink, part of a cell kept its
      // old picture inside the new outline.
      put();
    }
  }
}

void KeepQtSize(PopupWindow* popup, const WindowRec* w);

// Brings a window shown since the last pass on screen with its picture,
// in one flush: one ConfigureWindow (place, size, lift), then its paint.
// Under a compositor a window whose size changes is first sized off
// screen, cut to its outline and painted there, and then placed and
// lifted: seen under mutter's XWayland, the counter panel (pooled at a
// cell's size) showed white in the first grabs when it was resized on
// screen. A window of the same size is painted after it is placed, as with
// no compositor: mutter on X and Weston take no picture put into a window
// while it is off screen (the start button, shown again, stayed clear).
void PlaceShown(PopupWindow* popup) {
  popup->placing = false;
  const WindowRec* w = popup->rec();
  if (w == nullptr || !popup->shown) return;
  const auto id = static_cast<unsigned long>(popup->winId());
  const int width = std::max(1, w->width), height = std::max(1, w->height);
  const QSize size(width, height);
  if (x11::CompositorActive() && popup->size() != size) {
    x11::Configure(Connection(), id, kOffScreen, kOffScreen, width, height,
                   false);
    if (!popup->mask().isEmpty() && popup->shapedFor != size) {
      if (QWindow* native = popup->windowHandle()) {
        native->setMask(popup->mask());
      }
    }
    PaintResident(popup);
    x11::Configure(Connection(), id, w->left, w->top, width, height, true);
    if (g_yielding) Yield(id);
    KeepQtSize(popup, w);
    // Every outline sent above went out at the new size.
    if (!popup->mask().isEmpty()) popup->shapedFor = size;
    return;
  }
  x11::Configure(Connection(), id, w->left, w->top, width, height, true);
  if (g_yielding) Yield(id);
  KeepQtSize(popup, w);
  OutlineFollowsSize(popup);
  PaintResident(popup);
}

void PlacePending() {
  std::vector<PopupWindow*> placing;
  placing.swap(Placing());
  for (PopupWindow* popup : placing) {
    if (popup->placing) PlaceShown(popup);
  }
}

void Pass() {
  g_passQueued = false;
  PlacePending();
  for (const auto& [id, popup] : Residents()) {
    // A shown window resized since its outline was last sent.
    if (popup->shown) OutlineFollowsSize(popup);
    if (popup->dirty) PaintResident(popup);
  }
  x11::Flush(Connection());
}

// The record's cursor on the native window, sent only when it differs.
void ApplyCursor(PopupWindow* popup, const WindowRec* w) {
  if (w->cursor) {
    const QCursor& wanted = w->cursor->native->cursor;
    if (!popup->testAttribute(Qt::WA_SetCursor) ||
        !(popup->cursor() == wanted)) {
      popup->setCursor(wanted);
    }
  } else if (popup->testAttribute(Qt::WA_SetCursor)) {
    popup->unsetCursor();
    popup->setAttribute(Qt::WA_SetCursor, false);
  }
}

// A resident window's widget learns each new size (for its mouse events
// and its controls' layout and paint) from Qt's own resize, made after the
// backend's ConfigureWindow: Qt sends the same place and size again (the
// server changes nothing) and the size hints, and waits for no answer.
// Told by a ConfigureNotify instead, even a synthetic one, Qt's xcb plugin
// would forget the window's frame and ask the server for it as it handles
// the resize: QueryTree, TranslateCoordinates and GetGeometry, three round
// trips. Its own resize keeps the frame, and nothing comes back, as
// StructureNotify is out of the window's event mask. The place goes with
// the size, so Qt never sends one older than the record's; a move alone is
// not told (Qt would only send it again).
void KeepQtSize(PopupWindow* popup, const WindowRec* w) {
  const QSize size(std::max(1, w->width), std::max(1, w->height));
  if (popup->size() == size) return;
  popup->setGeometry(QRect(QPoint(w->left, w->top), size));
}

// Cuts a resident window to `outline`, which reaches the server only when
// it differs from the window's last one, and notes the size it was cut at.
void CutTo(PopupWindow* popup, const QRegion& outline) {
  if (popup->mask() == outline) return;
  popup->setMask(outline);
  popup->shapedFor = popup->size();
}

// The outline sent again when the window's size on the server has changed
// since it was sent. mutter reads an X window's SHAPE only when told of a
// new one (ShapeNotify, and at the map), and keeps it cut to the window's
// size of that moment; a later resize of an override-redirect window does
// not make it read the outline again. A pooled window, made 12 x 12, that
// took a larger outline while hidden (the counter panel, the balloon's end
// pieces) was shown cut to its first 12 x 12 pixels: the panel, whose
// outline has none there, not at all. The outline stays set while the
// window grows (under XWayland the pixels it leaves out then stay clear),
// and goes out again after the resize: one ShapeRectangles request, only
// for a window whose size differs.
void OutlineFollowsSize(PopupWindow* popup) {
  if (popup->mask().isEmpty() || popup->shapedFor == popup->size()) return;
  if (QWindow* native = popup->windowHandle()) native->setMask(popup->mask());
  popup->shapedFor = popup->size();
}

// Shown: it comes on screen, painted, at the next pass (PlaceShown).
void ShowResident(PopupWindow* popup, WindowRec* w) {
  popup->shown = true;
  if (!w->region && !popup->mask().isEmpty()) popup->clearMask();
  ApplyCursor(popup, w);
  popup->placing = true;
  Placing().push_back(popup);
  g_lastLifted = popup;
  MarkDirty(popup);
}

// Hidden: off screen at once, and sent at once, whatever the event loop
// does next.
void HideResident(PopupWindow* popup) {
  if (!popup->shown) return;
  popup->shown = false;
  popup->dirty = false;
  if (g_lastLifted == popup) g_lastLifted = nullptr;
  if (std::exchange(popup->placing, false)) {
    // Never came on screen.
    QueuePass();
    return;
  }
  const auto id = static_cast<unsigned long>(popup->winId());
  x11::Move(Connection(), id, kOffScreen, kOffScreen);
  // Under a compositor the window is drawn once more off screen: XWayland's
  // compositor (Weston) takes a window's new place only with a new
  // picture, and a 32-bit window is cleared to nothing, so that the first
  // frame of its next showing shows nothing rather than its old picture.
  if (popup->depth == 32) {
    x11::Clear(Connection(), id);
  } else if (x11::CompositorActive()) {
    PutPicture(popup);
  }
  x11::Flush(Connection());
}

// A new place or size of a shown resident window; one still to come on
// screen takes the record's at the pass.
void PlaceResident(PopupWindow* popup, const WindowRec* w) {
  if (!popup->shown || popup->placing) return;
  const auto id = static_cast<unsigned long>(popup->winId());
  const int width = std::max(1, w->width), height = std::max(1, w->height);
  x11::Configure(Connection(), id, w->left, w->top, width, height, false);
  KeepQtSize(popup, w);
  QueuePass();
}

// Fullscreen windows. A video, a game or a slide show that the player has
// made fullscreen and active on the primary monitor is not covered by the
// strip: every shown Popup of the game goes off the screen (unmapped), and
// one shown meanwhile goes off at once, so nothing of the strip shows over
// it. Nothing else changes: the windows keep their places, pictures and
// handlers, and the game plays on. Dialogs, the popup menu and message
// boxes keep their places above. When that window leaves fullscreen, or
// another window becomes active, the Popups come back on top, in the order
// they stood, and are painted again.
//
// Stacked just beneath the fullscreen window's frame, the strip would be
// hidden only where the X stacking order is what the screen shows: under
// openbox, but not under kwin_x11, which composites every window it does
// not manage above those it does, nor under GNOME Shell, which keeps such
// windows in a layer above all others.
//
// Told by events alone: PropertyNotify of the root's _NET_ACTIVE_WINDOW
// (Qt selects it on the root) and of the active window's _NET_WM_STATE
// (selected here). Each change costs a few round trips; a pass of the
// game's loop costs none.
bool g_lookQueued = false;

// Whether a Popup's native window is on the screen as the game has it.
bool ShownPopup(const PopupWindow* popup) {
  return popup->resident ? popup->shown : popup->isVisible();
}

void YieldPopups() {
  for (const WindowRec* w : Handles().windows) {
    if (w->native == nullptr || w->native->widget == nullptr ||
        w->kind != platform::WindowKind::Popup) {
      continue;
    }
    const auto* popup = static_cast<const PopupWindow*>(Widget(w));
    if (ShownPopup(popup)) {
      Yield(static_cast<unsigned long>(popup->internalWinId()));
    }
  }
  x11::Flush(Connection());
}

// Maps again what went off the screen (a resident window hidden meanwhile
// too: it waits mapped, off screen), then lifts the shown Popups to the
// top from the bottom up, so that they keep their order among themselves,
// and paints the resident ones.
void ReturnPopups() {
  xcb_connection_t* connection = Connection();
  std::unordered_map<unsigned long, PopupWindow*> popups;
  for (const WindowRec* w : Handles().windows) {
    if (w->native != nullptr && w->native->widget != nullptr &&
        w->kind == platform::WindowKind::Popup) {
      auto* popup = static_cast<PopupWindow*>(Widget(w));
      popups[static_cast<unsigned long>(popup->internalWinId())] = popup;
    }
  }
  for (const auto& [id, popup] : Residents()) popups.emplace(id, popup);
  for (unsigned long id : Yielded()) {
    const auto it = popups.find(id);
    if (it != popups.end() && (it->second->resident || ShownPopup(it->second)))
      x11::Map(connection, id);
  }
  Yielded().clear();
  for (unsigned long id : x11::StackingOrder(connection)) {
    const auto it = popups.find(id);
    if (it == popups.end() || !ShownPopup(it->second)) continue;
    x11::Raise(connection, id);
    if (it->second->resident) MarkDirty(it->second);
  }
  g_lastLifted = nullptr;
  x11::Flush(connection);
}

void LookAtFullscreen() {
  g_lookQueued = false;
  if (Connection() == nullptr) return;
  const unsigned long active = x11::ActiveWindow();
  // The game's own dialog active (the version window, a message box): the
  // strip is on top, under it.
  const bool own =
      active != 0 && QWidget::find(static_cast<WId>(active)) != nullptr;
  x11::FollowState(active, own);
  bool yield = false;
  if (active != 0 && !own) {
    const x11::Frame frame = x11::FullscreenFrame(active);
    QScreen* primary = QGuiApplication::primaryScreen();
    const QRect rect(frame.x, frame.y, frame.width, frame.height);
    yield = frame.id != 0 && primary != nullptr &&
            primary->geometry().contains(rect.center());
  }
  if (yield == g_yielding) return;
  g_yielding = yield;
  if (yield) {
    YieldPopups();
  } else {
    ReturnPopups();
  }
}

void QueueFullscreenLook() {
  if (g_lookQueued) return;
  g_lookQueued = true;
  QMetaObject::invokeMethod(
      qApp, [] { LookAtFullscreen(); }, Qt::QueuedConnection);
}

// Takes the MapNotify and Expose events of resident windows from Qt, and
// follows the compositing manager's selection, the root's work area
// properties and the fullscreen window.
class ResidentFilter : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message,
                         qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* bytes = static_cast<const unsigned char*>(message);
    const int kind = bytes[0] & 0x7F;
    if (x11::CompositorChange(message)) return false;
    if (x11::WorkAreaEvent(message)) return false;
    // Looked at after Qt's own handling, outside any handler of the game.
    if (x11::FullscreenChange(message)) {
      QueueFullscreenLook();
      return false;
    }
    // Expose 12, MapNotify 19: the window is at bytes 4..7 of both.
    if (kind != 12 && kind != 19) return false;
    std::uint32_t window = 0;
    std::memcpy(&window, bytes + 4, 4);
    const auto it = Residents().find(window);
    if (it == Residents().end()) return false;
    PopupWindow* popup = it->second;
    if (kind == 12) {
      std::uint16_t sequence = 0;
      std::memcpy(&sequence, bytes + 2, 2);
      if (popup->shown && !x11::ExposedBefore(sequence, popup->paintedAt)) {
        MarkDirty(popup);
      }
    }
    return true;
  }
};

void InstallResidentFilter() {
  static std::unique_ptr<ResidentFilter> filter;
  static QPointer<QCoreApplication> installedOn;
  if (installedOn == qApp) return;
  if (filter) qApp->removeNativeEventFilter(filter.get());
  filter = std::make_unique<ResidentFilter>();
  qApp->installNativeEventFilter(filter.get());
  installedOn = qApp;
}

PopupWindow::~PopupWindow() {
  if (resident) Residents().erase(static_cast<unsigned long>(winId()));
  Yielded().erase(static_cast<unsigned long>(internalWinId()));
  auto& placing = Placing();
  placing.erase(std::remove(placing.begin(), placing.end(), this),
                placing.end());
  if (g_lastLifted == this) g_lastLifted = nullptr;
}
}  // namespace

QWidget* MakePopupWidget() { return new PopupWindow(nullptr); }

void AdoptWidget(QWidget* widget, WindowRec* rec) {
  auto* popup = static_cast<PopupWindow*>(widget);
  popup->Adopt(rec);
  popup->shown = false;
  popup->dirty = false;
  popup->shrinkOutline = false;
}

bool MakeResident(QWidget* widget, long eventMask, QSize size) {
  xcb_connection_t* connection = Connection();
  auto* popup = static_cast<PopupWindow*>(widget);
  if (connection == nullptr || eventMask < 0 || popup->resident) return false;
  const auto id = static_cast<unsigned long>(popup->winId());
  const int depth = x11::Depth(connection, id);
  if (!x11::TakesImages(connection, depth)) return false;
  InstallResidentFilter();
  popup->depth = depth;
  popup->resident = true;
  // Mapped cleared to nothing rather than with whatever its new pixels
  // held (under XWayland, another window's old picture).
  if (depth == 32) x11::ClearBackground(connection, id);
  Residents()[id] = popup;
  // Most Popups are board cells: made at a cell's size, with the cells'
  // cross-hair pointer, a cell costs neither a new size nor a cursor when
  // it is first shown (each is sent only when the record's differs).
  const int cell = kCellPixels * platform::Scale();
  if (size.isEmpty()) size = QSize(cell, cell);
  // Out of StructureNotify before Qt places, raises and maps the window as
  // it shows it: each ConfigureNotify of those would cost a round trip
  // (Qt asks where the window is) and leave the window's frame unknown to
  // Qt, to be asked for again at the next resize (KeepQtSize). The
  // MapNotify that goes with them is not missed: Qt is never to see the
  // window mapped (ResidentFilter would take it).
  constexpr long kStructureNotify = 1L << 17;
  x11::SetEventMask(connection, id, eventMask & ~kStructureNotify);
  popup->resize(size);
  popup->setCursor(Qt::CrossCursor);
  popup->move(kOffScreen, kOffScreen);
  popup->show();
  // Qt knows the frame of a window no ConfigureNotify has reached (none);
  // should it not, it asks the server (three round trips) here, in idle
  // time, and keeps the answer for good.
  if (QWindow* native = popup->windowHandle()) native->frameMargins();
  return true;
}

void HideNow(WindowRec* w) {
  if (!Widget(w)->isVisible()) return;
  Widget(w)->hide();
  // Off the screen by the next frame, whatever the event loop does next.
  FlushNow();
}

void FlushNow() { x11::Flush(Connection()); }

void ResidentOnShow(WindowRec* w) {
  if (w->kind != platform::WindowKind::Popup || !OnX11()) return;
  auto* popup = static_cast<PopupWindow*>(Widget(w));
  if (popup->resident || popup->isVisible() ||
      popup->madeUnderCompositor != x11::CompositorActive()) {
    return;
  }
  // Mapped at its own size: a compositing manager (mutter) may miss the
  // first showing of a window mapped at another.
  MakeResident(popup, PopupEventMaskOf(popup),
               QSize(std::max(1, w->width), std::max(1, w->height)));
}

void StartWindowWatch() {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) return;
  InstallResidentFilter();
  x11::StartCompositorWatch(connection, x11::NamedScreen());
  x11::StartFullscreenWatch(connection, x11::NamedScreen());
  g_yielding = false;
  Yielded().clear();
  g_lookQueued = false;
  // A window may be fullscreen already.
  QueueFullscreenLook();
}

bool MadeUnderCompositor(const QWidget* widget) {
  return static_cast<const PopupWindow*>(widget)->madeUnderCompositor;
}

bool IsResident(const QWidget* widget) {
  // Dialogs are never pooled, so only a Popup can be resident.
  const auto* popup = dynamic_cast<const PopupWindow*>(widget);
  return popup != nullptr && popup->resident;
}

void ContentChanged(WindowRec* w) {
  if (PopupWindow* popup = ResidentOf(w)) MarkDirty(popup);
}

void ZonesAdded(WindowRec* w) { Widget(w)->setMouseTracking(true); }

void Update(WindowRec* w) {
  if (PopupWindow* popup = ResidentOf(w)) {
    MarkDirty(popup);
  } else {
    Widget(w)->update();
  }
}

}  // namespace qtb

namespace platform::hooks {

using detail::LiveWindow;
using qtb::kFar;
using qtb::Widget;

bool CreateNativeWindow(WindowRec* w) {
  if (!qtb::HaveApp()) return false;
  w->native = new NativeWindow;
  if (w->kind == WindowKind::Dialog) {
    w->native->widget = new qtb::DialogWindow(w);
  } else if (QWidget* pooled = qtb::TakePooledWidget()) {
    qtb::AdoptWidget(pooled, w);
    w->native->widget = pooled;
  } else {
    w->native->widget = new qtb::PopupWindow(w);
  }
  // Placed and sized now, before it is first shown, so Qt neither centres
  // nor resizes it then. A resident window takes the record's geometry
  // when it is shown.
  if (!qtb::IsResident(Widget(w))) {
    Widget(w)->move(0, 0);
    qtb::ApplySize(w);
  }
  qtb::UpdateTitle(w);
  return true;
}

void DestroyNativeWindow(WindowRec* w) {
  if (qtb::PopupWindow* popup = qtb::ResidentOf(w)) {
    qtb::HideResident(popup);
  } else {
    qtb::HideNow(w);
  }
}

void FreeNativeWindow(WindowRec* w) {
  qtb::FreeWidget(w);
  for (ControlRec* c : w->controls) delete c->native;
  delete w->native;
}

// Handlers run inside the widgets' event functions; DoEvents and
// WaitForEvents free destroyed windows instead.
void HandlersReturned() {}

void CaptionChanged(WindowRec* w) { qtb::UpdateTitle(w); }

// A move of a shown top-level costs round trips to the X server, so only a
// change of place reaches Qt.
void PlaceWindow(WindowRec* w) {
  if (qtb::PopupWindow* popup = qtb::ResidentOf(w)) {
    qtb::PlaceResident(popup, w);
  } else if (qtb::PlacedAt(w) != QPoint(w->left, w->top)) {
    qtb::MoveTo(w, w->left, w->top);
  }
}
void SizeWindow(WindowRec* w) {
  if (qtb::PopupWindow* popup = qtb::ResidentOf(w)) {
    qtb::PlaceResident(popup, w);
    qtb::ContentChanged(w);
  } else {
    qtb::ApplySize(w);
  }
}

// A Dialog under a window manager has a frame: once shown as Qt knows it,
// before that as the window manager says it will be. With no window
// manager, and for a Popup, the frame is the client area.
void OuterSize(const WindowRec* w, int* width, int* height) {
  *width = w->width;
  *height = w->height;
  if (qtb::ResidentOf(w) != nullptr) return;
  if (Widget(w)->isVisible()) {
    const QRect frame = Widget(w)->frameGeometry();
    *width = std::max(w->width, frame.width());
    *height = std::max(w->height, frame.height());
  } else if (w->kind == WindowKind::Dialog) {
    const QMargins m = qtb::desktop::FrameExtents(Widget(w));
    *width += m.left() + m.right();
    *height += m.top() + m.bottom();
  }
}
void FrameExtra(const WindowRec*, int* width, int* height) {
  *width = *height = 0;
}

void ShowNativeWindow(WindowRec* w, bool visible) {
  w->visible = visible;
  if (visible) qtb::ResidentOnShow(w);
  if (qtb::PopupWindow* popup = qtb::ResidentOf(w)) {
    if (visible && !popup->shown) qtb::ShowResident(popup, w);
    if (!visible) qtb::HideResident(popup);
    return;
  }
  if (Widget(w)->isVisible() == visible) return;
  qtb::PlacePending();
  if (visible) {
    qtb::Show(w);
  } else {
    qtb::HideNow(w);
  }
}
// The close box and modal windows hide widgets too: Qt knows.
bool IsShown(const WindowRec* w) {
  if (const qtb::PopupWindow* popup = qtb::ResidentOf(w)) return popup->shown;
  return Widget(w)->isVisible();
}
void EnabledChanged(WindowRec* w) { Widget(w)->setEnabled(w->enabled); }
void Repaint(WindowRec* w) { qtb::Update(w); }
void PictureChanged(WindowRec* w) { qtb::Update(w); }
void IconChanged(WindowRec* w) {
  Widget(w)->setWindowIcon(
      w->icon ? QIcon(QPixmap::fromImage(w->icon->native->image)) : QIcon());
}
void CursorChanged(WindowRec* w) {
  if (qtb::PopupWindow* popup = qtb::ResidentOf(w)) {
    // Set on the native window when it is shown, and only if it differs
    // from the one it has.
    if (popup->shown) qtb::ApplyCursor(popup, w);
    return;
  }
  if (w->cursor) {
    Widget(w)->setCursor(w->cursor->native->cursor);
  } else {
    Widget(w)->unsetCursor();
  }
}

// With no window manager nothing keeps a window on top, so HWND_TOPMOST
// raises it; HWND_TOP raises it too.
bool ShowAndStack(WindowRec* w, const WindowPos& pos) {
  if (pos.show) qtb::ResidentOnShow(w);
  if (qtb::PopupWindow* popup = qtb::ResidentOf(w)) {
    if (pos.show && !popup->shown) qtb::ShowResident(popup, w);
    if (pos.hide) qtb::HideResident(popup);
    if (pos.order == WindowPos::Order::Topmost ||
        pos.order == WindowPos::Order::Top) {
      // Shown on top, or lifted, with nothing stacked since: already there.
      if (qtb::g_lastLifted != popup && popup->shown) {
        qtb::PlacePending();
        qtb::x11::Raise(qtb::Connection(),
                        static_cast<unsigned long>(popup->winId()));
        qtb::g_lastLifted = popup;
        qtb::QueuePass();
      }
    } else if (pos.order == WindowPos::Order::Under && pos.under != w) {
      qtb::PlacePending();
      popup->stackUnder(Widget(pos.under));
      qtb::g_lastLifted = nullptr;
    }
    return true;
  }
  qtb::g_lastLifted = nullptr;
  // Resident windows shown before this one come on screen before it.
  qtb::PlacePending();
  if (pos.show && !Widget(w)->isVisible()) qtb::Show(w);
  if (pos.hide) qtb::HideNow(w);
  if (pos.order == WindowPos::Order::Topmost ||
      pos.order == WindowPos::Order::Top) {
    Widget(w)->raise();
  } else if (pos.order == WindowPos::Order::Under && pos.under != w) {
    Widget(w)->stackUnder(Widget(pos.under));
  }
  return true;
}

// Qt paints a window only inside its mask, so the pixels of the old
// outline that the new one leaves would keep their last look where a
// compositor shows the whole window. A shown window is cut to both
// outlines here; once the record holds the new outline it is painted
// (cleared, then only the new outline) and cut to the new one.
bool ApplyMask(WindowRec* w, HRGN region, bool redraw) {
  if (qtb::PopupWindow* popup = qtb::ResidentOf(w)) {
    // Under a compositor the old outline's pixels that the new one leaves
    // are cleared by the next paint, made while the window is cut to both;
    // it is cut to the new one right after (PaintResident). With no
    // compositor nothing outside the outline shows: cut at once.
    const bool both = region && popup->shown && popup->depth == 32 &&
                      qtb::x11::CompositorActive() && !popup->mask().isEmpty();
    if (both) {
      qtb::CutTo(popup, popup->mask() + qtb::ToRegion(region->rects));
      popup->shrinkOutline = true;
    } else if (region) {
      qtb::CutTo(popup, qtb::ToRegion(region->rects));
      popup->shrinkOutline = false;
    } else {
      popup->clearMask();
      popup->shrinkOutline = false;
    }
    if (redraw || both) qtb::MarkDirty(popup);
    return true;
  }
  QWidget* widget = Widget(w);
  const bool clearOld = region &&
                        widget->testAttribute(Qt::WA_TranslucentBackground) &&
                        (!qtb::OnX11() || qtb::x11::CompositorActive()) &&
                        widget->isVisible() && !widget->mask().isEmpty();
  if (clearOld) {
    widget->setMask(widget->mask() + qtb::ToRegion(region->rects));
  } else if (region) {
    widget->setMask(qtb::ToRegion(region->rects));
  } else {
    widget->clearMask();
  }
  if (redraw) widget->update();
  return true;
}
void MaskApplied(WindowRec* w) {
  if (!w->region || qtb::ResidentOf(w) != nullptr) return;
  QWidget* widget = Widget(w);
  const QRegion outline = qtb::ToRegion(w->region->rects);
  if (widget->mask() == outline) return;
  widget->repaint();
  widget->setMask(outline);
}

void RunModal(WindowRec* w) {
  QWidget* widget = Widget(w);
  // Modality takes effect when a window is shown.
  if (widget->isVisible()) widget->hide();
  widget->setWindowModality(Qt::ApplicationModal);
  qtb::Show(w);
  // Without a window manager nobody gives the window the keyboard; it needs
  // it for Enter to reach the default button.
  widget->activateWindow();
  widget->setFocus(Qt::ActiveWindowFocusReason);
  while (LiveWindow(w) && widget->isVisible()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  if (LiveWindow(w)) widget->setWindowModality(Qt::NonModal);
}

void DrawingCleared(WindowRec* w) {
  w->native->drawings.clear();
  qtb::Update(w);
}

// Pixels far outside the window are brought near: it clips them anyway.
void Drew(WindowRec* w) {
  const Drawing& d = w->drawings.back();
  const auto near = [](int px) { return std::clamp(px, -kFar, kFar); };
  QtDrawing q;
  q.kind = d.kind;
  q.x1 = near(d.x1);
  q.y1 = near(d.y1);
  q.rgb = d.rgb;
  if (d.kind == Drawing::Kind::Text) {
    q.text = qtb::ToQString(d.text);
    q.font = qtb::MakeFont(d.font);
  } else {
    q.x2 = near(d.x2);
    q.y2 = near(d.y2);
    q.width = std::clamp(d.width, 1, kFar);
  }
  w->native->drawings.push_back(std::move(q));
  qtb::Update(w);
}

}  // namespace platform::hooks
