// Resident windows of the Qt backend on X: Popups mapped once, off screen,
// then moved on and off the screen and painted by the backend itself.
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "platform/common/scale.h"
#include "platform/qt/windows.h"

namespace qtb {
namespace {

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

}  // namespace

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

namespace {

bool g_passQueued = false;

void Pass();
void OutlineFollowsSize(PopupWindow* popup);

// The windows shown since the last pass, in the order they were shown.
std::vector<PopupWindow*>& Placing() {
  static std::vector<PopupWindow*> placing;
  return placing;
}

}  // namespace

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

// Under XWayland the compositor hears of a window's place over X (its
// window manager reads the ConfigureNotify) and of its picture over
// Wayland (XWayland's commit), and reads the two in either order. Weston
// takes a new place at its next repaint, and repaints for a new picture:
// a picture read before the place left the window where it stood, so a
// shown window never came on screen and a hidden one stayed. XWayland
// sends a pass's commits before the events of the same pass, so here
// the moves of a pass go first, then one round trip (XWayland has sent
// their events on when it answers), then the pictures.
bool g_movedSinceAnswer = false;  // moves still to be answered first

// Whether the server is XWayland, whose outputs are named XWAYLAND<n>.
bool UnderXWayland() {
  static const bool xwayland = [] {
    for (const QScreen* screen : QGuiApplication::screens()) {
      if (screen->name().startsWith(QLatin1String("XWAYLAND"))) return true;
    }
    return false;
  }();
  return xwayland;
}

// A move of a shown window that the compositor must hear of before its
// next picture: under XWayland the picture waits for the pass's answer
// (true), elsewhere it may go at once.
bool PaintAfterMove(PopupWindow* popup) {
  if (!UnderXWayland()) return false;
  g_movedSinceAnswer = true;
  popup->dirty = true;
  QueuePass();
  return true;
}

namespace {

// The record painted into an image and put on the window whole, whether
// the window is shown or not; PaintResident paints a shown one.
void PutPicture(PopupWindow* popup);

void PaintResident(PopupWindow* popup) {
  popup->dirty = false;
  if (!popup->shown) return;
  SendPendingOutline(popup);
  PutPicture(popup);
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
    PaintAfterMove(popup);
    return;
  }
  x11::Configure(Connection(), id, w->left, w->top, width, height, true);
  if (g_yielding) Yield(id);
  KeepQtSize(popup, w);
  OutlineFollowsSize(popup);
  if (!PaintAfterMove(popup)) PaintResident(popup);
}

}  // namespace

void PlacePending() {
  std::vector<PopupWindow*> placing;
  placing.swap(Placing());
  for (PopupWindow* popup : placing) {
    if (popup->placing) PlaceShown(popup);
  }
}

namespace {

void DrawHidden(PopupWindow* popup);

void Pass() {
  g_passQueued = false;
  PlacePending();
  if (std::exchange(g_movedSinceAnswer, false)) x11::RoundTrip(Connection());
  for (const auto& [id, popup] : Residents()) {
    SendPendingOutline(popup);
    // A shown window resized since its outline was last sent.
    if (popup->shown) OutlineFollowsSize(popup);
    if (popup->dirty) PaintResident(popup);
    if (std::exchange(popup->redrawHidden, false) && !popup->shown) {
      DrawHidden(popup);
    }
  }
  x11::Flush(Connection());
}

}  // namespace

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

namespace {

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

}  // namespace

// Cuts a resident window to `outline`, which reaches the server only when
// it differs from the window's last one, and notes the size it was cut at.
void CutTo(PopupWindow* popup, const QRegion& outline) {
  if (popup->mask() == outline) return;
  popup->setMask(outline);
  popup->shapedFor = popup->size();
}

// A shown window's new outline leaves in the pass, right before the
// picture painted inside it and in the same flush: the server takes both
// in one read, before any other client's request (a screen grab), so that
// none sees the new outline with the old picture. Cut at once, the
// outline would leave with the flush that ends the event loop's round,
// and the picture only in the next round's pass.
void SendPendingOutline(PopupWindow* popup) {
  if (!popup->pendingOutline) return;
  CutTo(popup, *popup->pendingOutline);
  popup->pendingOutline.reset();
}

namespace {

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

}  // namespace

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
    SendPendingOutline(popup);
    QueuePass();
    return;
  }
  const auto id = static_cast<unsigned long>(popup->winId());
  x11::Move(Connection(), id, kOffScreen, kOffScreen);
  // Off the screen: a waiting outline can go now.
  SendPendingOutline(popup);
  if (UnderXWayland()) {
    // Drawn after the pass's answer (g_movedSinceAnswer).
    g_movedSinceAnswer = true;
    popup->redrawHidden = true;
    QueuePass();
  } else {
    DrawHidden(popup);
  }
  x11::Flush(Connection());
}

namespace {

// Under a compositor a hidden window is drawn once more off screen:
// XWayland's compositor (Weston) takes a window's new place only with a
// new picture, and a 32-bit window is cleared to nothing, so that the
// first frame of its next showing shows nothing rather than its old
// picture.
void DrawHidden(PopupWindow* popup) {
  const auto id = static_cast<unsigned long>(popup->winId());
  if (popup->depth == 32) {
    x11::Clear(Connection(), id);
  } else if (x11::CompositorActive()) {
    PutPicture(popup);
  }
}

}  // namespace

// A new place or size of a shown resident window; one still to come on
// screen takes the record's at the pass.
void PlaceResident(PopupWindow* popup, const WindowRec* w) {
  if (!popup->shown || popup->placing) return;
  const auto id = static_cast<unsigned long>(popup->winId());
  const int width = std::max(1, w->width), height = std::max(1, w->height);
  x11::Configure(Connection(), id, w->left, w->top, width, height, false);
  KeepQtSize(popup, w);
  PaintAfterMove(popup);
  QueuePass();
}

PopupWindow::~PopupWindow() {
  if (resident) Residents().erase(static_cast<unsigned long>(winId()));
  Yielded().erase(static_cast<unsigned long>(internalWinId()));
  auto& placing = Placing();
  placing.erase(std::remove(placing.begin(), placing.end(), this),
                placing.end());
  if (g_lastLifted == this) g_lastLifted = nullptr;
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

bool IsResident(const QWidget* widget) {
  // Dialogs are never pooled, so only a Popup can be resident.
  const auto* popup = dynamic_cast<const PopupWindow*>(widget);
  return popup != nullptr && popup->resident;
}

void ContentChanged(WindowRec* w) {
  if (PopupWindow* popup = ResidentOf(w)) MarkDirty(popup);
}

void Update(WindowRec* w) {
  if (PopupWindow* popup = ResidentOf(w)) {
    MarkDirty(popup);
  } else {
    Widget(w)->update();
  }
}

}  // namespace qtb
