// The events the Qt backend watches on X (the resident windows' map and
// expose, the compositing manager, the work area, the fullscreen window)
// and the strip's yielding to a fullscreen window.
#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QScreen>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/qt/windows.h"
#include "platform/qt/work_area.h"

namespace qtb {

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

namespace {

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
    if (it->second->resident) {
      MarkDirty(it->second);
      PaintAfterMove(it->second);
    }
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

}  // namespace

void InstallResidentFilter() {
  static std::unique_ptr<ResidentFilter> filter;
  static QPointer<QCoreApplication> installedOn;
  if (installedOn == qApp) return;
  if (filter) qApp->removeNativeEventFilter(filter.get());
  filter = std::make_unique<ResidentFilter>();
  qApp->installNativeEventFilter(filter.get());
  installedOn = qApp;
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

}  // namespace qtb
