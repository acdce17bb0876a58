// One game on one X screen: the running game owns the selection
// _PMK_S<screen>, the manager-selection pattern of the ICCCM. A second
// start finds the owner, asks it to come forward with a ClientMessage and
// ends. The server drops the selection with the owner's connection, so a
// game that crashed or was killed leaves nothing that blocks the next.
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "platform/qt/x11.h"

namespace {

constexpr char kComeForward[] = "_PMK_COME_FORWARD";

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_window_t OwnerOf(xcb_connection_t* c, xcb_atom_t selection) {
  Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
      c, xcb_get_selection_owner(c, selection), nullptr));
  return owner ? owner->owner : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

// Lifts every shown window of the game above the other windows, keeping
// their order among themselves: the unmanaged ones (the cells, the panel,
// the balloon, the start button, an open menu) in the server's stacking
// order from the bottom, then a framed one (the version window, a message
// box) through its window manager, so that a modal window stays on top.
void ComeForward(xcb_connection_t* c, xcb_window_t root) {
  std::vector<QPointer<QWidget>> framed;
  std::vector<xcb_window_t> ours;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget->testAttribute(Qt::WA_WState_Created))
      ours.push_back(static_cast<xcb_window_t>(widget->winId()));
  Reply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
  std::vector<xcb_window_t> stacked;
  if (tree) {
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i)
      for (xcb_window_t window : ours)
        if (children[i] == window) stacked.push_back(window);
  }
  for (xcb_window_t window : stacked) qtb::x11::Raise(c, window);
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    const auto window = static_cast<xcb_window_t>(
        widget->testAttribute(Qt::WA_WState_Created) ? widget->winId() : 0);
    if (widget->isVisible() &&
        std::find(stacked.begin(), stacked.end(), window) == stacked.end())
      framed.emplace_back(widget);
  }
  qtb::x11::Flush(c);
  for (const QPointer<QWidget>& widget : framed)
    if (!widget.isNull()) widget->raise();
  if (QWidget* modal = QApplication::activeModalWidget()) modal->raise();
}

// The owner's side: the come-forward message, and the requests for the
// selection's contents, which hold none (refused at once, as the ICCCM
// asks, so no client waits).
class ClaimFilter : public QAbstractNativeEventFilter {
 public:
  ClaimFilter(xcb_connection_t* c, xcb_window_t owner, xcb_window_t root,
              xcb_atom_t comeForward)
      : c_(c), owner_(owner), root_(root), comeForward_(comeForward) {}

  bool nativeEventFilter(const QByteArray& type, void* message,
                         qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const int kind = event->response_type & 0x7F;
    if (kind == XCB_CLIENT_MESSAGE) {
      const auto* ask =
          reinterpret_cast<const xcb_client_message_event_t*>(event);
      if (ask->window != owner_ || ask->type != comeForward_) return false;
      ComeForward(c_, root_);
      return true;
    }
    if (kind == XCB_SELECTION_REQUEST) {
      const auto* request =
          reinterpret_cast<const xcb_selection_request_event_t*>(event);
      if (request->owner != owner_) return false;
      xcb_selection_notify_event_t none{};
      none.response_type = XCB_SELECTION_NOTIFY;
      none.time = request->time;
      none.requestor = request->requestor;
      none.selection = request->selection;
      none.target = request->target;
      none.property = XCB_ATOM_NONE;
      xcb_send_event(c_, 0, request->requestor, 0,
                     reinterpret_cast<const char*>(&none));
      xcb_flush(c_);
      return true;
    }
    return false;
  }

 private:
  xcb_connection_t* c_;
  xcb_window_t owner_;
  xcb_window_t root_;
  xcb_atom_t comeForward_;
};

std::unique_ptr<ClaimFilter> g_filter;
// The claim this process holds, and on which connection.
xcb_connection_t* g_claimedOn = nullptr;
xcb_window_t g_claim = XCB_WINDOW_NONE;

// The atoms of the claim, asked for together: one round trip.
struct ClaimAtoms {
  xcb_atom_t selection = XCB_ATOM_NONE;
  xcb_atom_t comeForward = XCB_ATOM_NONE;
  xcb_atom_t manager = XCB_ATOM_NONE;  // none: the claim is not announced
  bool known = false;  // the selection's and the request's atoms
};

ClaimAtoms AskClaimAtoms(xcb_connection_t* c, int screen) {
  char name[32];
  std::snprintf(name, sizeof name, "_PMK_S%d", screen);
  const xcb_intern_atom_cookie_t selectionCookie = xcb_intern_atom(
      c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  const xcb_intern_atom_cookie_t forwardCookie =
      xcb_intern_atom(c, 0, sizeof kComeForward - 1, kComeForward);
  const xcb_intern_atom_cookie_t managerCookie =
      xcb_intern_atom(c, 0, 7, "MANAGER");
  Reply<xcb_intern_atom_reply_t> selectionAtom(
      xcb_intern_atom_reply(c, selectionCookie, nullptr));
  Reply<xcb_intern_atom_reply_t> forwardAtom(
      xcb_intern_atom_reply(c, forwardCookie, nullptr));
  Reply<xcb_intern_atom_reply_t> managerAtom(
      xcb_intern_atom_reply(c, managerCookie, nullptr));
  ClaimAtoms atoms;
  if (!selectionAtom || !forwardAtom) return atoms;
  atoms.selection = selectionAtom->atom;
  atoms.comeForward = forwardAtom->atom;
  if (managerAtom) atoms.manager = managerAtom->atom;
  atoms.known = true;
  return atoms;
}

// Tells the root's listeners that `ours` owns the selection now, as a
// MANAGER client message.
void AnnounceClaim(xcb_connection_t* c, xcb_window_t root,
                   const ClaimAtoms& atoms, xcb_window_t ours) {
  xcb_client_message_event_t told{};
  told.response_type = XCB_CLIENT_MESSAGE;
  told.format = 32;
  told.window = root;
  told.type = atoms.manager;
  told.data.data32[0] = XCB_CURRENT_TIME;
  told.data.data32[1] = atoms.selection;
  told.data.data32[2] = ours;
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&told));
}

// Takes the free selection with a window of no size that is never mapped;
// whether this game won it. `owner` is the selection's owner afterwards.
bool TakeSelection(xcb_connection_t* c, xcb_window_t root,
                   const ClaimAtoms& atoms, xcb_window_t& owner) {
  const xcb_window_t ours = xcb_generate_id(c);
  const std::uint32_t values[] = {1};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, ours, root, -1, -1, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                    XCB_CW_OVERRIDE_REDIRECT, values);
  xcb_set_selection_owner(c, ours, atoms.selection, XCB_CURRENT_TIME);
  // Two games started at the same instant: the server's order decides.
  owner = OwnerOf(c, atoms.selection);
  if (owner == ours) {
    g_claimedOn = c;
    g_claim = ours;
    g_filter = std::make_unique<ClaimFilter>(c, ours, root, atoms.comeForward);
    qApp->installNativeEventFilter(g_filter.get());
    if (atoms.manager != XCB_ATOM_NONE) AnnounceClaim(c, root, atoms, ours);
    xcb_flush(c);
    return true;
  }
  xcb_destroy_window(c, ours);
  return false;
}

// Asks the game that owns the selection to come forward.
void AskOwnerForward(xcb_connection_t* c, xcb_window_t owner,
                     xcb_atom_t comeForward) {
  // No event mask: the server hands the message to the client that made
  // the owner window, the running game, and to no one else.
  xcb_client_message_event_t ask{};
  ask.response_type = XCB_CLIENT_MESSAGE;
  ask.format = 32;
  ask.window = owner;
  ask.type = comeForward;
  xcb_send_event(c, 0, owner, 0, reinterpret_cast<const char*>(&ask));
}

}  // namespace

namespace platform {

bool ClaimDesktop() {
  auto* x11 = qApp != nullptr
                  ? qApp->nativeInterface<QNativeInterface::QX11Application>()
                  : nullptr;
  xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
  if (c == nullptr) return true;  // not on X: nothing to share
  const int screen = qtb::x11::NamedScreen();
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screen && it.rem > 1; ++i) xcb_screen_next(&it);
  const xcb_window_t root = it.data->root;

  const ClaimAtoms atoms = AskClaimAtoms(c, screen);
  if (!atoms.known) return true;

  xcb_window_t owner = OwnerOf(c, atoms.selection);
  if (c == g_claimedOn && owner == g_claim) return true;  // claimed already
  if (owner == XCB_WINDOW_NONE) {
    if (TakeSelection(c, root, atoms, owner)) return true;
  }
  if (owner != XCB_WINDOW_NONE) AskOwnerForward(c, owner, atoms.comeForward);
  // Handled by the server before this game ends.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  return false;
}

}  // namespace platform
