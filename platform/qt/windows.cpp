// Windows of the Qt backend: one top-level widget per record, its geometry
// in whole device pixels, its outline as a widget mask (an X SHAPE region on
// X11), its background and drawings, its mouse events and modal showing.
// The pool of Popup widgets made ahead of need is in pool.cpp.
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
    if (this->testAttribute(Qt::WA_TranslucentBackground)) {
      // A compositor may show the whole rectangle, outline or not: every
      // pixel is cleared to transparent and only the outline painted.
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.fillRect(this->rect(), Qt::transparent);
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
      if (rec_->region) painter.setClipRegion(ToRegion(rec_->region->rects));
    }
    if (rec_->hasBackColor || rec_->kind == platform::WindowKind::Popup) {
      painter.fillRect(this->rect(), ToColor(rec_->backColor));
    } else {
      painter.fillRect(this->rect(), this->palette().window());
    }
    if (platform::PictureRec* picture = LivePicture(rec_->picture)) {
      painter.drawImage(QPoint(0, 0), picture->native->image);
    }
    for (const QtDrawing& d : rec_->native->drawings) {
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

  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    if (Live()) PassPress(event, rec_->onDown, rec_->native->leftDown);
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    if (!Live() || event->button() != Qt::LeftButton) return;
    const bool pressed = std::exchange(rec_->native->leftDown, false);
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
    // An ARGB visual where the server offers one, so a compositor that
    // draws windows without their SHAPE (Weston's XWayland) shows only the
    // outline's pixels; SHAPE still cuts the window for input and for
    // servers without a compositor.
    setAttribute(Qt::WA_TranslucentBackground);
  }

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
void UpdateTitle(WindowRec* w) {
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

}  // namespace

QWidget* MakePopupWidget() { return new PopupWindow(nullptr); }

void AdoptWidget(QWidget* widget, WindowRec* rec) {
  static_cast<PopupWindow*>(widget)->Adopt(rec);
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
  // nor resizes it then.
  Widget(w)->move(0, 0);
  qtb::ApplySize(w);
  qtb::UpdateTitle(w);
  return true;
}

void DestroyNativeWindow(WindowRec* w) { Widget(w)->hide(); }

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
  if (qtb::PlacedAt(w) != QPoint(w->left, w->top)) {
    qtb::MoveTo(w, w->left, w->top);
  }
}
void SizeWindow(WindowRec* w) { qtb::ApplySize(w); }

// A Dialog under a window manager has a frame: once shown as Qt knows it,
// before that as the window manager says it will be. With no window
// manager, and for a Popup, the frame is the client area.
void OuterSize(const WindowRec* w, int* width, int* height) {
  *width = w->width;
  *height = w->height;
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
  if (Widget(w)->isVisible() == visible) return;
  if (visible) {
    qtb::Show(w);
  } else {
    Widget(w)->hide();
  }
}
// The close box and modal windows hide widgets too: Qt knows.
bool IsShown(const WindowRec* w) { return Widget(w)->isVisible(); }
void EnabledChanged(WindowRec* w) { Widget(w)->setEnabled(w->enabled); }
void Repaint(WindowRec* w) { Widget(w)->update(); }
void PictureChanged(WindowRec* w) { Widget(w)->update(); }
void IconChanged(WindowRec* w) {
  Widget(w)->setWindowIcon(
      w->icon ? QIcon(QPixmap::fromImage(w->icon->native->image)) : QIcon());
}
void CursorChanged(WindowRec* w) {
  if (w->cursor) {
    Widget(w)->setCursor(w->cursor->native->cursor);
  } else {
    Widget(w)->unsetCursor();
  }
}

// With no window manager nothing keeps a window on top, so HWND_TOPMOST
// raises it; HWND_TOP raises it too.
bool ShowAndStack(WindowRec* w, const WindowPos& pos) {
  if (pos.show && !Widget(w)->isVisible()) qtb::Show(w);
  if (pos.hide) Widget(w)->hide();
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
  QWidget* widget = Widget(w);
  const bool clearOld = region &&
                        widget->testAttribute(Qt::WA_TranslucentBackground) &&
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
  if (!w->region) return;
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
  Widget(w)->update();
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
  Widget(w)->update();
}

}  // namespace platform::hooks
