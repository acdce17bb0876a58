// The pool of Popup widgets of the Qt backend, made with their native
// windows ahead of need.
#include <QtGui/qguiapplication_platform.h>

#include <QApplication>
#include <QIcon>
#include <QWidget>
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "platform/qt/internal.h"
#include "platform/qt/x11.h"

namespace qtb {
namespace {

// The core event mask Qt selects on a Popup's native window, the same for
// all of them; read from the first pooled one (FillWindowPool).
long g_popupEventMask = -1;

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

std::vector<QWidget*>& Pool() {
  static std::vector<QWidget*> pool;
  return pool;
}

int LivePopups() {
  int n = 0;
  for (const WindowRec* w : Handles().windows) {
    if (w->kind == platform::WindowKind::Popup) ++n;
  }
  return n;
}

int PoolWanted() { return std::max(kPoolMinimum, kPoolTarget - LivePopups()); }

// Whether a compositing manager ran when the pooled widgets were made:
// they have its visuals (32-bit only under one).
bool g_madeUnderCompositor = false;

// Whether the pool makes its widgets resident (on X, where the server
// takes the backend's images).
bool g_residentPool = false;

// The widgets made for the pool (the others were made before it, or while
// it ran out).
std::unordered_set<const QWidget*>& MadeForPool() {
  static std::unordered_set<const QWidget*> made;
  return made;
}

// A hidden Popup widget with its native window, as CreateWindow leaves a
// new one: at (0, 0), 1 x 1 pixel; on X made resident (resident.cpp).
QWidget* MakePooled() {
  QWidget* widget = MakePopupWidget();
  widget->move(0, 0);
  widget->resize(1, 1);
  const auto id = static_cast<unsigned long>(widget->winId());
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 != nullptr && x11->connection() != nullptr) {
    if (g_popupEventMask < 0) {
      g_popupEventMask = x11::EventMask(x11->connection(), id);
    }
    if (MakeResident(widget, g_popupEventMask)) g_residentPool = true;
  }
  MadeForPool().insert(widget);
  return widget;
}

// Pooled widgets made before a compositing manager came or went have the
// wrong visual for what follows: they go, and new ones are made.
void DropStaleWidgets() {
  if (g_madeUnderCompositor == x11::CompositorActive()) return;
  g_madeUnderCompositor = x11::CompositorActive();
  DrainWindowPool();
}

// Gives a destroyed Popup's widget back to the pool as a new one would be:
// no controls, outline, cursor, icon or modality, enabled. Its record goes;
// place, size and title are set again by CreateWindow.
void Recycle(QWidget* widget) {
  AdoptWidget(widget, nullptr);
  const QList<QWidget*> children =
      widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  qDeleteAll(children);
  // A resident window keeps its outline and cursor until it is shown
  // again: each is sent then only if the next record's differs.
  const bool resident = IsResident(widget);
  if (!resident && !widget->mask().isEmpty()) widget->clearMask();
  if (!resident && widget->testAttribute(Qt::WA_SetCursor)) {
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

void FreeWidget(WindowRec* w) {
  // Only a widget with the pooled ones' visual goes back: one made before
  // a compositing manager came or went would be shown with the wrong one.
  // One not made for the pool (the start button's or the menu owner's,
  // made before it, or one made while it ran out) goes too: shown through
  // Qt, a board cell would cost the round trips a resident one saves, and
  // one made resident at its first show has its own size, not a cell's,
  // which under XWayland a cell would show for a while in its first frames.
  if (w->kind == platform::WindowKind::Popup &&
      (!g_residentPool || MadeForPool().count(Widget(w)) > 0) &&
      MadeUnderCompositor(Widget(w)) == g_madeUnderCompositor &&
      static_cast<int>(Pool().size()) < kPoolLimit) {
    Recycle(Widget(w));  // and its controls
  } else {
    MadeForPool().erase(Widget(w));
    delete Widget(w);  // with its child controls
  }
}

bool WindowPoolShort() {
  return g_madeUnderCompositor != x11::CompositorActive() ||
         static_cast<int>(Pool().size()) < PoolWanted();
}

bool FillWindowPool() {
  if (!HaveApp() || Handles().handlerDepth > 0) return false;
  DropStaleWidgets();
  const int wanted = PoolWanted();
  if (static_cast<int>(Pool().size()) >= wanted) return false;
  for (int i = 0; i < kPoolBatch && static_cast<int>(Pool().size()) < wanted;
       ++i) {
    Pool().push_back(MakePooled());
  }
  return true;
}

void DrainWindowPool() {
  std::vector<QWidget*> pool;
  pool.swap(Pool());
  for (QWidget* widget : pool) {
    MadeForPool().erase(widget);
    delete widget;
  }
}

int PooledWindowCount() { return static_cast<int>(Pool().size()); }

bool IsPooled(const QWidget* widget) {
  return std::find(Pool().begin(), Pool().end(), widget) != Pool().end();
}

void EmptyWindowPool() { DrainWindowPool(); }

bool CompositorFollowed() { return x11::CompositorActive(); }

QWidget* TakePooledWidget() {
  // A compositing manager may have come or gone since the last idle slice.
  DropStaleWidgets();
  if (Pool().empty()) return nullptr;
  QWidget* widget = Pool().back();
  Pool().pop_back();
  return widget;
}

long PopupEventMask() { return g_popupEventMask; }

long PopupEventMaskOf(QWidget* popup) {
  if (g_popupEventMask >= 0) return g_popupEventMask;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return -1;
  g_popupEventMask = x11::EventMask(x11->connection(),
                                    static_cast<unsigned long>(popup->winId()));
  return g_popupEventMask;
}

}  // namespace qtb
