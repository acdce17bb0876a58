// Windows of the Qt backend: one top-level widget per record, its geometry
// in whole device pixels, its outline as a widget mask (an X SHAPE region on
// X11), its background and drawings, its mouse events, modal showing, and
// the pool of Popup widgets made ahead of need.
#include <QtGui/qguiapplication_platform.h>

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
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "platform/qt/desktop.h"
#include "platform/qt/internal.h"
#include "platform/qt/x11.h"

namespace qtb {
namespace {

using platform::Drawing;

// Pixel coordinates beyond this reach no window; values from far away are
// pulled in to it, so that pixel arithmetic cannot overflow.
constexpr int kFar = 1 << 20;

// A line `width` pixels wide with both end points included. Horizontal and
// vertical lines grow down and to the right of their path, so a 2-pixel
// rule drawn one pixel below a 1-pixel one lies just beneath it; any other
// line is drawn with a square-capped pen.
void PaintLine(QPainter& painter, const Drawing& d) {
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

// What both kinds of window do: paint the record, pass mouse events to the
// handlers, and ignore everything once the record has been destroyed.
// A pooled widget has no record.
template <typename Base>
class GameWindow : public Base {
 public:
  explicit GameWindow(WindowRec* rec) : rec_(rec) {}
  void Adopt(WindowRec* rec) { rec_ = rec; }

 protected:
  bool Live() const { return LiveWindow(rec_) != nullptr; }

  void paintEvent(QPaintEvent*) override {
    if (rec_ == nullptr) return;
    QPainter painter(this);
    if (rec_->hasBackColor || rec_->kind == platform::WindowKind::Popup) {
      painter.fillRect(this->rect(), ToColor(rec_->backColor));
    } else {
      painter.fillRect(this->rect(), this->palette().window());
    }
    if (platform::PictureRec* picture = LivePicture(rec_->picture)) {
      painter.drawImage(QPoint(0, 0), picture->image);
    }
    for (const Drawing& d : rec_->drawings) {
      if (d.kind == Drawing::Kind::Line) {
        PaintLine(painter, d);
      } else {
        painter.setFont(d.font);
        painter.setPen(ToColor(d.rgb));
        const QFontMetrics metrics(d.font);
        painter.drawText(QPoint(d.x1, d.y1 + metrics.ascent()), d.text);
      }
    }
  }

  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    if (!Live()) return;
    const int button = ButtonCode(event->button());
    if (button == 0) return;
    if (button == platform::kLeftButton) rec_->leftDown = true;
    const QPoint at = event->position().toPoint();
    RunHandler(rec_->onDown, button, ShiftState(event->modifiers()),
               at.x() * platform::TwipsPerPixelX(),
               at.y() * platform::TwipsPerPixelY());
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    if (!Live() || event->button() != Qt::LeftButton) return;
    const bool pressed = std::exchange(rec_->leftDown, false);
    const QPoint at = event->position().toPoint();
    const bool inside = this->rect().contains(at) &&
                        (this->mask().isEmpty() || this->mask().contains(at));
    if (pressed && inside) RunHandler(rec_->onClick);
  }

  WindowRec* rec_;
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
        return static_cast<QMoveEvent*>(event)->pos() ==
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
  }

 protected:
  // The native window's QWindow exists from here on.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::WinIdChange && !echoFilter_ &&
        windowHandle() != nullptr) {
      echoFilter_ = new GeometryEchoFilter(this);
      windowHandle()->installEventFilter(echoFilter_);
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
    if (Live()) hide();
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
             ? w->widget->pos()
             : w->widget->geometry().topLeft();
}

// Places a window's corner. A hidden Dialog whose frame the window manager
// has told (desktop::FrameExtents) is placed by its client area, that frame
// inside the corner: Qt places the client area of a native window it has
// already made at the point given, frame or not.
void MoveTo(WindowRec* w, int x, int y) {
  const QMargins frame =
      w->kind == platform::WindowKind::Dialog && !w->widget->isVisible()
          ? desktop::KnownFrame(w->widget)
          : QMargins();
  if (frame.isNull()) {
    w->widget->move(x, y);
  } else {
    w->widget->setGeometry(
        QRect(QPoint(x + frame.left(), y + frame.top()), w->widget->size()));
  }
}

// The window title: the caption when the game gave one, else its name.
void UpdateTitle(WindowRec* w) {
  w->widget->setWindowTitle(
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
    if (w->widget->size() != size) w->widget->resize(size);
    return;
  }
  if (w->widget->size() != size || w->widget->minimumSize() != size) {
    w->widget->setFixedSize(size);
  }
}

// The core event mask Qt selects on a Popup's native window, the same for
// all of them; read from the first pooled one (FillWindowPool).
long g_popupEventMask = -1;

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
  QWidget* widget = w->widget;
  QWindow* native = widget->windowHandle();
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || native == nullptr || g_popupEventMask < 0 ||
      widget->isVisible() || !widget->testAttribute(Qt::WA_WState_Created)) {
    return;
  }
  const QRect r = widget->geometry();
  x11::RaiseAndPlaceQuietly(x11->connection(),
                            static_cast<unsigned long>(widget->winId()),
                            g_popupEventMask, native->geometry() != r, r.x(),
                            r.y(), r.width(), r.height());
}

void Show(WindowRec* w) {
  if (w->kind == platform::WindowKind::Dialog && !w->widget->isVisible()) {
    desktop::PrepareDialog(w->widget);
  }
  if (w->kind == platform::WindowKind::Popup) PrepareNativeForShow(w);
  w->widget->show();
}

// The outline as a widget mask. Qt takes an empty mask for "no mask", so a
// region of no pixels becomes one pixel outside the window: nothing shows.
QRegion ToRegion(const std::vector<platform::Rect>& rects) {
  const auto near = [](int v) { return std::clamp(v, -kFar, kFar); };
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

// The pool. Creating a native top-level window costs Qt's xcb plugin
// several round trips to the X server (a sync, the WM_HINTS read, the
// checked XInput selection), so Popup widgets are made, with their native
// windows, while the game waits for input, and CreateWindow takes one from
// here. Destroyed Popups come back, reset, instead of being freed, so the
// next stage's boards cost no creation either and memory stays flat.
// Dialogs never pass through the pool.
//
// Enough for the windows of a stage (100 cells, the panel, the balloon's
// three pieces) beside the start button and the menu's owner, counting the
// Popups that live; a few always wait for the balloon's next message.
constexpr int kPoolTarget = 112;
constexpr int kPoolMinimum = 8;
// Made per call of FillWindowPool, so input waits for a few windows at most.
constexpr int kPoolBatch = 8;
// Returned widgets beyond this are freed.
constexpr int kPoolLimit = 128;

std::vector<PopupWindow*>& Pool() {
  static std::vector<PopupWindow*> pool;
  return pool;
}

int LivePopups() {
  int n = 0;
  for (const WindowRec* w : S().windows) {
    if (w->kind == platform::WindowKind::Popup) ++n;
  }
  return n;
}

int PoolWanted() { return std::max(kPoolMinimum, kPoolTarget - LivePopups()); }

// A hidden Popup widget with its native window, as CreateWindow leaves a
// new one: at (0, 0), 1 x 1 pixel.
PopupWindow* MakePooled() {
  auto* widget = new PopupWindow(nullptr);
  widget->move(0, 0);
  widget->resize(1, 1);
  widget->winId();
  return widget;
}

// Gives a destroyed Popup's widget back to the pool as a new one would be:
// no controls, outline, cursor, icon or modality, enabled. Its record goes;
// place, size and title are set again by CreateWindow.
void Recycle(PopupWindow* widget) {
  widget->Adopt(nullptr);
  const QList<QWidget*> children =
      widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  qDeleteAll(children);
  if (!widget->mask().isEmpty()) widget->clearMask();
  if (widget->testAttribute(Qt::WA_SetCursor)) {
    // Qt keeps a top-level's flag, as if the arrow were its own cursor.
    widget->unsetCursor();
    widget->setAttribute(Qt::WA_SetCursor, false);
  }
  if (!widget->isEnabled()) widget->setEnabled(true);
  if (widget->testAttribute(Qt::WA_SetWindowIcon)) {
    widget->setWindowIcon(QIcon());
  }
  if (widget->windowModality() != Qt::NonModal) {
    widget->setWindowModality(Qt::NonModal);
  }
  Pool().push_back(widget);
}

}  // namespace

void CollectDestroyed() {
  if (S().handlerDepth > 0) return;
  std::vector<WindowRec*> dead;
  dead.swap(S().graveyard);
  for (WindowRec* w : dead) {
    if (w->kind == platform::WindowKind::Popup &&
        static_cast<int>(Pool().size()) < kPoolLimit) {
      Recycle(static_cast<PopupWindow*>(w->widget));  // and its controls
    } else {
      delete w->widget;  // with its child controls
    }
    for (ControlRec* c : w->controls) delete c;
    delete w;
  }
}

bool WindowPoolShort() {
  return static_cast<int>(Pool().size()) < PoolWanted();
}

bool FillWindowPool() {
  if (!HaveApp() || S().handlerDepth > 0) return false;
  const int wanted = PoolWanted();
  if (static_cast<int>(Pool().size()) >= wanted) return false;
  for (int i = 0; i < kPoolBatch && static_cast<int>(Pool().size()) < wanted;
       ++i) {
    Pool().push_back(MakePooled());
  }
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (g_popupEventMask < 0 && x11 != nullptr) {
    g_popupEventMask = x11::EventMask(
        x11->connection(), static_cast<unsigned long>(Pool().back()->winId()));
  }
  return true;
}

void DrainWindowPool() {
  std::vector<PopupWindow*> pool;
  pool.swap(Pool());
  for (PopupWindow* widget : pool) delete widget;
}

int PooledWindowCount() { return static_cast<int>(Pool().size()); }

bool IsPooled(const QWidget* widget) {
  return std::find(Pool().begin(), Pool().end(), widget) != Pool().end();
}

void EmptyWindowPool() { DrainWindowPool(); }

}  // namespace qtb

namespace platform {

using qtb::LiveWindow;
using qtb::S;

using qtb::kFar;

HWND CreateWindow(WindowKind kind, const std::string& name) {
  if (!qtb::HaveApp()) return nullptr;
  auto* w = new WindowRec;
  w->kind = kind;
  w->name = name;
  if (kind == WindowKind::Dialog) {
    w->widget = new qtb::DialogWindow(w);
  } else if (!qtb::Pool().empty()) {
    qtb::PopupWindow* widget = qtb::Pool().back();
    qtb::Pool().pop_back();
    widget->Adopt(w);
    w->widget = widget;
  } else {
    w->widget = new qtb::PopupWindow(w);
  }
  // Placed and sized now, before it is first shown, so Qt neither centres
  // nor resizes it then.
  w->widget->move(0, 0);
  qtb::ApplySize(w);
  qtb::UpdateTitle(w);
  S().windows.push_back(w);
  S().liveWindows.insert(w);
  return w;
}

void DestroyWindow(HWND window) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  auto& s = S();
  s.liveWindows.erase(w);
  std::erase(s.windows, w);
  for (ControlRec* c : w->controls) s.liveControls.erase(c);
  detail::ReleaseRegion(w->region);
  w->region = nullptr;
  w->onDown = nullptr;
  w->onClick = nullptr;
  w->onClose = nullptr;
  w->widget->hide();
  s.graveyard.push_back(w);
  qtb::CollectDestroyed();
}

bool IsWindow(HWND window) { return LiveWindow(window) != nullptr; }

void SetWindowTag(HWND window, int tag) {
  if (WindowRec* w = LiveWindow(window)) w->tag = tag;
}
int GetWindowTag(HWND window) {
  WindowRec* w = LiveWindow(window);
  return w ? w->tag : -1;
}
const std::string& GetWindowName(HWND window) {
  static const std::string kNone;
  WindowRec* w = LiveWindow(window);
  return w ? w->name : kNone;
}
void SetWindowCaption(HWND window, const std::string& caption) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->caption = caption;
  qtb::UpdateTitle(w);
}

// A move of a shown top-level costs round trips to the X server, so only a
// change of place reaches Qt.
void MoveWindowTwips(HWND window, double left, double top) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  const int x = TwipsToPixelsX(left), y = TwipsToPixelsY(top);
  if (x == w->left && y == w->top && qtb::PlacedAt(w) == QPoint(x, y)) return;
  w->left = x;
  w->top = y;
  qtb::MoveTo(w, x, y);
}
void SetWindowWidthTwips(HWND window, double width) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->width = std::max(0, TwipsToPixelsX(width));
  qtb::ApplySize(w);
}
void SetWindowHeightTwips(HWND window, double height) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->height = std::max(0, TwipsToPixelsY(height));
  qtb::ApplySize(w);
}
double WindowLeftTwips(HWND window) {
  WindowRec* w = LiveWindow(window);
  return w ? w->left * TwipsPerPixelX() : 0.0;
}
double WindowTopTwips(HWND window) {
  WindowRec* w = LiveWindow(window);
  return w ? w->top * TwipsPerPixelY() : 0.0;
}
double WindowWidthTwips(HWND window) {
  WindowRec* w = LiveWindow(window);
  return w ? w->width * TwipsPerPixelX() : 0.0;
}
double WindowHeightTwips(HWND window) {
  WindowRec* w = LiveWindow(window);
  return w ? w->height * TwipsPerPixelY() : 0.0;
}
// A Dialog under a window manager has a frame: once shown as Qt knows it,
// before that as the window manager says it will be. With no window
// manager, and for a Popup, the frame is the client area.
namespace {
QMargins FrameBeforeShowing(WindowRec* w) {
  return w->kind == WindowKind::Dialog ? qtb::desktop::FrameExtents(w->widget)
                                       : QMargins();
}
}  // namespace
double WindowOuterWidthTwips(HWND window) {
  WindowRec* w = LiveWindow(window);
  if (!w) return 0.0;
  const QMargins m =
      w->widget->isVisible() ? QMargins() : FrameBeforeShowing(w);
  const int frame = w->widget->isVisible()
                        ? std::max(w->width, w->widget->frameGeometry().width())
                        : w->width + m.left() + m.right();
  return frame * TwipsPerPixelX();
}
double WindowOuterHeightTwips(HWND window) {
  WindowRec* w = LiveWindow(window);
  if (!w) return 0.0;
  const QMargins m =
      w->widget->isVisible() ? QMargins() : FrameBeforeShowing(w);
  const int frame =
      w->widget->isVisible()
          ? std::max(w->height, w->widget->frameGeometry().height())
          : w->height + m.top() + m.bottom();
  return frame * TwipsPerPixelY();
}

void ShowWindow(HWND window, bool visible) {
  WindowRec* w = LiveWindow(window);
  if (!w || w->widget->isVisible() == visible) return;
  if (visible) {
    qtb::Show(w);
  } else {
    w->widget->hide();
  }
}
bool IsWindowVisible(HWND window) {
  WindowRec* w = LiveWindow(window);
  return w && w->widget->isVisible();
}
void EnableWindow(HWND window, bool enabled) {
  if (WindowRec* w = LiveWindow(window)) w->widget->setEnabled(enabled);
}
void SetWindowBackColor(HWND window, std::uint32_t rgb) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->hasBackColor = true;
  w->backColor = rgb & 0xFFFFFFu;
  w->widget->update();
}
void SetWindowPicture(HWND window, HPICTURE picture) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->picture = qtb::LivePicture(picture);
  w->widget->update();
}
HPICTURE GetWindowPicture(HWND window) {
  WindowRec* w = LiveWindow(window);
  return w ? w->picture : nullptr;
}
void SetWindowIcon(HWND window, HPICTURE picture) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->icon = qtb::LivePicture(picture);
  w->widget->setWindowIcon(w->icon ? QIcon(QPixmap::fromImage(w->icon->image))
                                   : QIcon());
}
void SetWindowCursor(HWND window, HCURSOR cursor) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->cursor = qtb::LiveCursor(cursor);
  if (w->cursor) {
    w->widget->setCursor(w->cursor->cursor);
  } else {
    w->widget->unsetCursor();
  }
}

void SetMouseDownHandler(HWND window, MouseDownHandler handler) {
  if (WindowRec* w = LiveWindow(window)) w->onDown = std::move(handler);
}
void SetClickHandler(HWND window, ClickHandler handler) {
  if (WindowRec* w = LiveWindow(window)) w->onClick = std::move(handler);
}
void SetCloseHandler(HWND window, ClickHandler handler) {
  if (WindowRec* w = LiveWindow(window)) w->onClose = std::move(handler);
}

// With no window manager nothing keeps a window on top, so HWND_TOPMOST
// raises it; a null insertAfter (HWND_TOP) raises it too. A window handle as
// insertAfter puts the window just beneath that one.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy,
                  unsigned flags) {
  constexpr unsigned kNoZOrder = 0x0004;
  constexpr unsigned kHideWindow = 0x0080;
  WindowRec* w = LiveWindow(window);
  if (!w) return 0;
  const bool zOrder = (flags & kNoZOrder) == 0;
  WindowRec* after = nullptr;
  if (zOrder && insertAfter != HWND_TOPMOST && insertAfter != nullptr) {
    after = LiveWindow(insertAfter);
    if (!after) return 0;
  }
  if ((flags & SWP_NOMOVE) == 0 &&
      (x != w->left || y != w->top || qtb::PlacedAt(w) != QPoint(x, y))) {
    w->left = x;
    w->top = y;
    qtb::MoveTo(w, x, y);
  }
  if ((flags & SWP_NOSIZE) == 0) {
    w->width = std::max(0, cx);
    w->height = std::max(0, cy);
    qtb::ApplySize(w);
  }
  if ((flags & SWP_SHOWWINDOW) && !w->widget->isVisible()) qtb::Show(w);
  if (flags & kHideWindow) w->widget->hide();
  if (zOrder && (insertAfter == HWND_TOPMOST || insertAfter == nullptr)) {
    w->widget->raise();
  } else if (after && after != w) {
    w->widget->stackUnder(after->widget);
  }
  return 1;
}

// A region that is dead or already another window's is refused and left
// alone; any other region belongs to the window from here on, and is
// released at once when there is no window to take it. A null region
// removes the outline.
int SetWindowRgn(HWND window, HRGN region, BOOL redraw) {
  WindowRec* w = LiveWindow(window);
  if (w && region != nullptr && region == w->region) return 1;
  if (region != nullptr && (!detail::IsRegion(region) || region->owned)) {
    return 0;
  }
  if (!w) {
    detail::ReleaseRegion(region);
    return 0;
  }
  detail::AdoptRegion(region);
  detail::ReleaseRegion(w->region);
  w->region = region;
  if (region) {
    w->widget->setMask(qtb::ToRegion(region->rects));
  } else {
    w->widget->clearMask();
  }
  if (redraw) w->widget->update();
  return 1;
}

void ShowModal(HWND window) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  // Modality takes effect when a window is shown.
  if (w->widget->isVisible()) w->widget->hide();
  w->widget->setWindowModality(Qt::ApplicationModal);
  qtb::Show(w);
  // Without a window manager nobody gives the window the keyboard; it needs
  // it for Enter to reach the default button.
  w->widget->activateWindow();
  w->widget->setFocus(Qt::ActiveWindowFocusReason);
  while (LiveWindow(window) && w->widget->isVisible()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  if (LiveWindow(window)) w->widget->setWindowModality(Qt::NonModal);
}

void ClearDrawing(HWND window) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->drawings.clear();
  w->widget->update();
}

void DrawTextTwips(HWND window, double x, double y, const std::string& text,
                   const Font& font, std::uint32_t rgb) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  Drawing d;
  d.kind = Drawing::Kind::Text;
  d.x1 = std::clamp(TwipsToPixelsX(x), -kFar, kFar);
  d.y1 = std::clamp(TwipsToPixelsY(y), -kFar, kFar);
  d.text = qtb::ToQString(text);
  d.font = qtb::MakeFont(font);
  d.rgb = rgb & 0xFFFFFFu;
  w->drawings.push_back(std::move(d));
  w->widget->update();
}

void DrawLineTwips(HWND window, double x1, double y1, double x2, double y2,
                   std::uint32_t rgb, int widthPx) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  // The window clips the line anyway.
  const auto near = [](int px) { return std::clamp(px, -kFar, kFar); };
  Drawing d;
  d.kind = Drawing::Kind::Line;
  d.x1 = near(TwipsToPixelsX(x1));
  d.y1 = near(TwipsToPixelsY(y1));
  d.x2 = near(TwipsToPixelsX(x2));
  d.y2 = near(TwipsToPixelsY(y2));
  d.rgb = rgb & 0xFFFFFFu;
  d.width = std::clamp(widthPx, 1, kFar);
  w->drawings.push_back(std::move(d));
  w->widget->update();
}

}  // namespace platform
