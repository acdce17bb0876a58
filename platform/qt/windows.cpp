// Windows of the Qt backend: one top-level widget per record, its geometry
// in whole device pixels, its outline as a widget mask (an X SHAPE region on
// X11), its background and drawings, its mouse events and modal showing.
// The widget classes are in windows.h, the resident X11 path in
// resident.cpp, the watched events in watch.cpp, the common layer's hooks
// in window_hooks.cpp, the pool of Popup widgets made ahead of need in
// pool.cpp.
#include "platform/qt/windows.h"

#include <algorithm>

#include "platform/qt/desktop.h"

namespace qtb {

// Qt's xcb connection, or null (no X: the offscreen platform).
xcb_connection_t* Connection() {
  auto* x11 = qApp != nullptr
                  ? qApp->nativeInterface<QNativeInterface::QX11Application>()
                  : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

bool OnX11() { return Connection() != nullptr; }

namespace {

using platform::QtDrawing;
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

}  // namespace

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
namespace {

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

}  // namespace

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

QWidget* MakePopupWidget() { return new PopupWindow(nullptr); }

void AdoptWidget(QWidget* widget, WindowRec* rec) {
  auto* popup = static_cast<PopupWindow*>(widget);
  popup->Adopt(rec);
  popup->shown = false;
  popup->dirty = false;
  popup->shrinkOutline = false;
}

void HideNow(WindowRec* w) {
  if (!Widget(w)->isVisible()) return;
  Widget(w)->hide();
  // Off the screen by the next frame, whatever the event loop does next.
  FlushNow();
}

void FlushNow() { x11::Flush(Connection()); }

bool MadeUnderCompositor(const QWidget* widget) {
  return static_cast<const PopupWindow*>(widget)->madeUnderCompositor;
}

void ZonesAdded(WindowRec* w) { Widget(w)->setMouseTracking(true); }

}  // namespace qtb
