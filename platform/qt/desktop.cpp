#include "platform/qt/desktop.h"

#include <QtGui/qguiapplication_platform.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/qt/x11.h"

namespace qtb::desktop {
namespace {

// How long a window manager may take to answer a frame request.
constexpr int kFrameAnswerMs = 1000;
// The widget property that keeps a dialog's frame once asked for.
constexpr char kFrameProperty[] = "pmkFrameExtents";

// Qt's X11 interface when Qt talks to an X server; the offscreen platform
// may answer with one that has no connection.
QNativeInterface::QX11Application* X11() {
  auto* x11 = qApp != nullptr
                  ? qApp->nativeInterface<QNativeInterface::QX11Application>()
                  : nullptr;
  return x11 != nullptr && x11->connection() != nullptr &&
                 x11->display() != nullptr
             ? x11
             : nullptr;
}

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      c,
      xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)),
                      name),
      nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// A property of 32-bit items, empty when it is not set or of another kind.
std::vector<std::uint32_t> Property32(xcb_connection_t* c, xcb_window_t window,
                                      xcb_atom_t property, xcb_atom_t type) {
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr));
  if (!reply || reply->format != 32 || reply->type != type) return {};
  const auto* items =
      static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  const int n = xcb_get_property_value_length(reply.get()) / 4;
  return std::vector<std::uint32_t>(items, items + n);
}

// Whether a window manager runs that answers _NET_REQUEST_FRAME_EXTENTS:
// its check window names itself, as EWMH asks, so a stale property left by
// one that has gone does not count.
bool FrameRequestsAnswered(xcb_connection_t* c, xcb_window_t root) {
  const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
  const std::vector<std::uint32_t> wm =
      Property32(c, root, check, XCB_ATOM_WINDOW);
  if (wm.size() != 1 || Property32(c, wm[0], check, XCB_ATOM_WINDOW) != wm) {
    return false;
  }
  const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  for (std::uint32_t atom :
       Property32(c, root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM)) {
    if (atom == request) return true;
  }
  return false;
}

// The running window manager's name (_NET_WM_NAME of its check window),
// empty with none.
QByteArray WindowManagerName(xcb_connection_t* c, xcb_window_t root) {
  const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
  const std::vector<std::uint32_t> wm =
      Property32(c, root, check, XCB_ATOM_WINDOW);
  if (wm.size() != 1 || Property32(c, wm[0], check, XCB_ATOM_WINDOW) != wm) {
    return {};
  }
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      c,
      xcb_get_property(c, 0, wm[0], Atom(c, "_NET_WM_NAME"),
                       Atom(c, "UTF8_STRING"), 0, 256),
      nullptr));
  if (!reply || reply->format != 8) return {};
  return QByteArray(
      static_cast<const char*>(xcb_get_property_value(reply.get())),
      xcb_get_property_value_length(reply.get()));
}

// mutter (GNOME Shell's window manager, and those built on it) lists a
// dialog in the taskbar and Alt-Tab, whatever its _NET_WM_STATE asks,
// unless it is transient for a window mutter manages; Qt makes it
// transient for its client leader, which nobody manages.
bool WantsManagedParent(xcb_connection_t* c, xcb_window_t root) {
  const QByteArray name = WindowManagerName(c, root);
  return name == "GNOME Shell" || name.contains("Mutter");
}

// Waits until the window is mapped (a window manager maps a managed one
// once it manages it), on a connection of its own, at most `ms`.
void WaitUntilMapped(xcb_window_t window, int ms) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c) == 0) {
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
    Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(
        c, xcb_get_window_attributes(c, window), nullptr));
    bool mapped = a && a->map_state != XCB_MAP_STATE_UNMAPPED;
    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    while (!mapped && !deadline.hasExpired() &&
           xcb_connection_has_error(c) == 0) {
      while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
        mapped |= (e->response_type & 0x7F) == XCB_MAP_NOTIFY;
        std::free(e);
      }
      if (mapped) break;
      pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(deadline.remainingTime()));
    }
  }
  xcb_disconnect(c);
}

// The managed parent a dialog is made transient for where the window
// manager wants one: a borderless 1 x 1 window with no pixels (its shape
// is empty), out of taskbars and pagers, of the utility type (so that
// mutter does not attach the dialog to it), mapped under the dialog while
// the dialog is shown.
class DialogParent : public QObject {
 public:
  QWidget* Show(QWidget* dialog) {
    if (widget_.isNull()) {
      widget_ = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
      widget_->setAttribute(Qt::WA_ShowWithoutActivating);
      widget_->setAttribute(Qt::WA_TranslucentBackground);
      widget_->resize(1, 1);
      widget_->setMask(QRegion(-1, -1, 1, 1));
    }
    if (!widget_->isVisible()) {
      QNativeInterface::QX11Application* x11 = X11();
      x11::SkipTaskbar(x11->display(),
                       static_cast<unsigned long>(widget_->winId()));
      const QRect screen = dialog->screen() != nullptr
                               ? dialog->screen()->geometry()
                               : QRect(0, 0, 1, 1);
      widget_->move(screen.center());
      widget_->show();
      x11::Sync(x11->display());
      WaitUntilMapped(static_cast<xcb_window_t>(widget_->winId()),
                      kFrameAnswerMs);
    }
    dialog->installEventFilter(this);
    return widget_;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide || event->type() == QEvent::Destroy) {
      watched->removeEventFilter(this);
      if (!widget_.isNull()) widget_->hide();
    }
    return false;
  }

 private:
  QPointer<QWidget> widget_;
};

std::optional<QMargins> ExtentsOf(xcb_connection_t* c, xcb_window_t window,
                                  xcb_atom_t extents) {
  const std::vector<std::uint32_t> v =
      Property32(c, window, extents, XCB_ATOM_CARDINAL);
  if (v.size() != 4) return std::nullopt;
  // left, right, top, bottom
  return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]),
                  static_cast<int>(v[1]), static_cast<int>(v[3]));
}

// The root window of screen `screen` of the connection.
xcb_window_t RootOf(xcb_connection_t* c, int screen) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screen && it.rem > 0; ++i) xcb_screen_next(&it);
  return it.data->root;
}

// Asks the window manager to set the window's _NET_FRAME_EXTENTS.
void RequestFrameExtents(xcb_connection_t* c, xcb_window_t root,
                         xcb_window_t window) {
  union {
    xcb_client_message_event_t message;
    char bytes[32];
  } event{};
  event.message.response_type = XCB_CLIENT_MESSAGE;
  event.message.format = 32;
  event.message.window = window;
  event.message.type = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  xcb_send_event(
      c, 0, root,
      XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
      event.bytes);
  xcb_flush(c);
}

// Waits, at most `ms`, until the window's property `atom` changes; its
// PropertyNotify events must be selected on `c`.
void WaitForProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom,
                     int ms) {
  const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
  bool answered = false;
  while (!answered && !deadline.hasExpired() &&
         xcb_connection_has_error(c) == 0) {
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
      if ((e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
        const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
        answered |= p->window == window && p->atom == atom;
      }
      std::free(e);
    }
    if (answered) break;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(deadline.remainingTime()));
  }
}

// Asks the window manager for the frame of an unmapped window and waits
// for its answer, a change of the window's _NET_FRAME_EXTENTS. The wait
// listens on a connection of its own: Qt reads the events of its own.
QMargins AskWindowManager(xcb_window_t window) {
  int screen = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen);
  if (xcb_connection_has_error(c) != 0) {
    xcb_disconnect(c);
    return {};
  }
  const xcb_window_t root = RootOf(c, screen);
  QMargins frame;
  if (FrameRequestsAnswered(c, root)) {
    const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
    if (std::optional<QMargins> known = ExtentsOf(c, window, extents)) {
      frame = *known;
    } else {
      RequestFrameExtents(c, root, window);
      WaitForProperty(c, window, extents, kFrameAnswerMs);
      if (std::optional<QMargins> got = ExtentsOf(c, window, extents)) {
        frame = *got;
      }
    }
  }
  xcb_disconnect(c);
  return frame;
}

// A press reaches the X server's windows before Qt decides that the open
// modal window blocks it. Any press then brings the modal window back,
// restored, raised and active, whatever Qt believes its state to be: the
// window manager may have minimised it a moment ago without Qt having
// heard of it yet. So the player is never left with a game that waits for
// a window nobody can see. The press itself does nothing else (Qt blocks
// it from the game's other windows).
class BringBackFilter : public QAbstractNativeEventFilter {
 public:
  // Qt takes the mouse through XInput 2: a press comes as its generic
  // event, XI_ButtonPress (4); a core ButtonPress counts as well.
  explicit BringBackFilter(xcb_connection_t* c) : c_(c) {
    const char name[] = "XInputExtension";
    Reply<xcb_query_extension_reply_t> reply(xcb_query_extension_reply(
        c, xcb_query_extension(c, sizeof name - 1, name), nullptr));
    if (reply && reply->present) xinput_ = reply->major_opcode;
    activeWindow_ = Atom(c, "_NET_ACTIVE_WINDOW");
  }

  // The server time of a press, or none when `event` is no press.
  std::optional<xcb_timestamp_t> PressTime(
      const xcb_generic_event_t* event) const {
    const int type = event->response_type & 0x7F;
    if (type == XCB_BUTTON_PRESS)
      return reinterpret_cast<const xcb_button_press_event_t*>(event)->time;
    if (type != XCB_GE_GENERIC || xinput_ < 0) return std::nullopt;
    const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    constexpr int kXiButtonPress = 4;
    if (ge->extension != xinput_ || ge->event_type != kXiButtonPress)
      return std::nullopt;
    // XIDeviceEvent: the time follows the event type and the device id.
    std::uint32_t time = 0;
    std::memcpy(&time, reinterpret_cast<const char*>(event) + 12, 4);
    return time;
  }

  bool nativeEventFilter(const QByteArray& type, void* message,
                         qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const std::optional<xcb_timestamp_t> time =
        PressTime(static_cast<xcb_generic_event_t*>(message));
    if (!time) return false;
    QPointer<QWidget> modal = QApplication::activeModalWidget();
    if (modal.isNull() || !modal->isVisible()) return false;
    // Asked of the window manager at once, behind any minimise it was
    // asked for before the press: _NET_ACTIVE_WINDOW restores, raises and
    // focuses (source 2: the player's own action), and mapping the window
    // restores it under a manager of ICCCM alone. Either does nothing to
    // a window that is already shown.
    const auto window = static_cast<xcb_window_t>(modal->winId());
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr));
    if (geometry && activeWindow_ != XCB_ATOM_NONE) {
      xcb_client_message_event_t ask{};
      ask.response_type = XCB_CLIENT_MESSAGE;
      ask.format = 32;
      ask.window = window;
      ask.type = activeWindow_;
      ask.data.data32[0] = 2;
      ask.data.data32[1] = *time;
      xcb_send_event(c_, 0, geometry->root,
                     XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                         XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                     reinterpret_cast<const char*>(&ask));
    }
    xcb_map_window(c_, window);
    xcb_flush(c_);
    // Qt's own view of the window, after its handling of the event.
    QMetaObject::invokeMethod(
        modal.data(),
        [modal] {
          if (modal.isNull() || !modal->isVisible()) return;
          modal->setWindowState(modal->windowState() & ~Qt::WindowMinimized);
          modal->raise();
          modal->activateWindow();
        },
        Qt::QueuedConnection);
    return false;
  }

 private:
  xcb_connection_t* c_;
  int xinput_ = -1;
  xcb_atom_t activeWindow_ = XCB_ATOM_NONE;
};

// The dialogs waiting for their first frame extents (CentreOnceFramed), by
// native window, with the client area's corner as placed.
struct Unframed {
  QPointer<QWidget> dialog;
  QPoint placed;
};

class FrameFilter : public QAbstractNativeEventFilter {
 public:
  explicit FrameFilter(xcb_connection_t* c)
      : c_(c), extents_(Atom(c, "_NET_FRAME_EXTENTS")) {}

  void Add(QWidget* dialog) {
    const auto window = static_cast<xcb_window_t>(dialog->winId());
    waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(),
                                  [&](const auto& w) {
                                    return w.first == window ||
                                           w.second.dialog.isNull();
                                  }),
                   waiting_.end());
    waiting_.push_back({window, {dialog, dialog->geometry().topLeft()}});
  }

  bool nativeEventFilter(const QByteArray& type, void* message,
                         qintptr*) override {
    if (type != "xcb_generic_event_t" || waiting_.empty()) return false;
    const auto* e = static_cast<xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
    const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
    if (p->atom != extents_ || p->state != XCB_PROPERTY_NEW_VALUE) {
      return false;
    }
    const auto it =
        std::find_if(waiting_.begin(), waiting_.end(),
                     [&](const auto& w) { return w.first == p->window; });
    if (it == waiting_.end()) return false;
    const Unframed unframed = it->second;
    waiting_.erase(it);
    const std::optional<QMargins> frame = ExtentsOf(c_, p->window, extents_);
    if (!frame || frame->isNull() || unframed.dialog.isNull()) return false;
    // The framed rectangle's centre where the unframed one's was: the
    // client area moves by half the difference of the opposite edges.
    const QPoint to = unframed.placed +
                      QPoint(qRound((frame->left() - frame->right()) / 2.0),
                             qRound((frame->top() - frame->bottom()) / 2.0));
    QPointer<QWidget> dialog = unframed.dialog;
    // After Qt's own handling of the event, not in the middle of it.
    QMetaObject::invokeMethod(
        dialog.data(),
        [dialog, to] {
          if (dialog.isNull() || !dialog->isVisible()) return;
          dialog->setGeometry(QRect(to, dialog->size()));
        },
        Qt::QueuedConnection);
    return false;
  }

 private:
  xcb_connection_t* c_;
  xcb_atom_t extents_;
  std::vector<std::pair<xcb_window_t, Unframed>> waiting_;
};

FrameFilter* Frames(xcb_connection_t* c) {
  static std::unique_ptr<FrameFilter> filter;
  static QPointer<QCoreApplication> installedOn;
  if (installedOn != qApp) {
    if (filter) qApp->removeNativeEventFilter(filter.get());
    filter = std::make_unique<FrameFilter>(c);
    qApp->installNativeEventFilter(filter.get());
    installedOn = qApp;
  }
  return filter.get();
}

void InstallBringBack(xcb_connection_t* c) {
  static std::unique_ptr<BringBackFilter> filter;
  static QPointer<QCoreApplication> installedOn;
  if (installedOn == qApp) return;
  if (filter) qApp->removeNativeEventFilter(filter.get());
  filter = std::make_unique<BringBackFilter>(c);
  qApp->installNativeEventFilter(filter.get());
  installedOn = qApp;
}

}  // namespace

void PrepareDialog(QWidget* dialog) {
  QNativeInterface::QX11Application* x11 = X11();
  if (x11 == nullptr || dialog == nullptr) return;
  InstallBringBack(x11->connection());
  if (!dialog->isVisible()) {
    x11::SkipTaskbar(x11->display(),
                     static_cast<unsigned long>(dialog->winId()));
    xcb_connection_t* c = x11->connection();
    const xcb_window_t root =
        xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (WantsManagedParent(c, root) && dialog->windowHandle() != nullptr) {
      static DialogParent parent;
      QWidget* managed = parent.Show(dialog);
      dialog->windowHandle()->setTransientParent(managed->windowHandle());
    }
  }
}

QMargins FrameExtents(QWidget* dialog) {
  QNativeInterface::QX11Application* x11 = X11();
  if (x11 == nullptr || dialog == nullptr) return {};
  const QVariant known = dialog->property(kFrameProperty);
  if (known.isValid()) return known.value<QMargins>();
  // The window and the properties the window manager decides the frame by
  // (type, Motif hints, size limits) reach the server first.
  const auto window = static_cast<xcb_window_t>(dialog->winId());
  x11::Sync(x11->display());
  const QMargins frame = AskWindowManager(window);
  dialog->setProperty(kFrameProperty, QVariant::fromValue(frame));
  return frame;
}

void CentreOnceFramed(QWidget* dialog) {
  QNativeInterface::QX11Application* x11 = X11();
  if (x11 == nullptr || dialog == nullptr || dialog->isVisible()) return;
  const QVariant known = dialog->property(kFrameProperty);
  // Placed by a frame the window manager told, or not by its frame at all.
  if (!known.isValid() || !known.value<QMargins>().isNull()) return;
  Frames(x11->connection())->Add(dialog);
}

QMargins KnownFrame(const QWidget* dialog) {
  return dialog != nullptr ? dialog->property(kFrameProperty).value<QMargins>()
                           : QMargins();
}

}  // namespace qtb::desktop
