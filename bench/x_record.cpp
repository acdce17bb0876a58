/*
 * Counts the X11 protocol traffic of one client through the RECORD extension and reports it by
 * request, event and window. The constructor opens two connections: one controls the recording
 * context, the other carries the recorded data. Start enables the context, waits for the server to
 * confirm it, then hands the data connection to a reader thread whose callback, Intercept, fills
 * the shared tally under a mutex. Stop disables the context over the control connection, joins the
 * reader and returns a copy of the tally with property atoms turned into names. Start does nothing
 * unless ok() holds and no context is active, and Stop without a context returns an empty result.
 */
#include "bench/x_record.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Xlib last: its macros would clash with the standard headers.
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

namespace bench {

namespace {

// Indexed by the core event code, so 12 gives "Expose". The first two slots are blank because
// codes 0 and 1 mark errors and replies, which Intercept counts separately.
const char* const kEventNames[] = {
    "",
    "",
    "KeyPress",
    "KeyRelease",
    "ButtonPress",
    "ButtonRelease",
    "MotionNotify",
    "EnterNotify",
    "LeaveNotify",
    "FocusIn",
    "FocusOut",
    "KeymapNotify",
    "Expose",
    "GraphicsExpose",
    "NoExpose",
    "VisibilityNotify",
    "CreateNotify",
    "DestroyNotify",
    "UnmapNotify",
    "MapNotify",
    "MapRequest",
    "ReparentNotify",
    "ConfigureNotify",
    "ConfigureRequest",
    "GravityNotify",
    "ResizeRequest",
    "CirculateNotify",
    "CirculateRequest",
    "PropertyNotify",
    "SelectionClear",
    "SelectionRequest",
    "SelectionNotify",
    "ColormapNotify",
    "ClientMessage",
    "MappingNotify",
    "GenericEvent",
};

// Reads four bytes in this machine's order, then reverses them if the recorded client uses the
// other byte order. The caller must make sure that four bytes are there.
std::uint32_t Card32(const unsigned char* bytes, bool swapped) {
  std::uint32_t v = 0;
  std::memcpy(&v, bytes, 4);
  return swapped ? __builtin_bswap32(v) : v;
}

// Core requests that carry the window or drawable they act on at bytes
// 4..7: attributes, destroy, map and unmap, configure, geometry, tree,
// properties, send event, pointer, coordinates, clear and PutImage.
bool WindowAtFour(int major) {
  static const int kinds[] = {2,  3,  4,  5,  7,  8,  9,  10, 11, 12, 13,
                              14, 15, 18, 19, 20, 21, 25, 38, 40, 61, 72};
  return std::find(std::begin(kinds), std::end(kinds), major) !=
         std::end(kinds);
}

}  // namespace

// Adds up the counts of every request name seen for the window. A window with no recorded requests
// gives 0.
long XTraffic::RequestsOn(unsigned long window) const {
  const auto it = requestsByWindow.find(window);
  if (it == requestsByWindow.end()) return 0;
  long n = 0;
  for (const auto& [name, count] : it->second) n += count;
  return n;
}

long XTraffic::PaintsOn(unsigned long window) const {
  const auto it = requestsByWindow.find(window);
  if (it == requestsByWindow.end()) return 0;
  // The key must match what RequestName produces for core opcode 72. Image requests of extensions
  // have other names and are not counted here.
  const auto paint = it->second.find("PutImage");
  return paint == it->second.end() ? 0 : paint->second;
}

struct XRecorder::State {
  Display* control = nullptr;  // makes and ends the context
  Display* data = nullptr;     // carries the recorded protocol
  // Any resource id of the client to record; RECORD takes it to mean the client that owns it.
  XID client = 0;
  XRecordContext context = 0;
  std::thread reader;
  // Set by the callback, which can run on the reader thread, and polled by the loops in Start,
  // hence atomic.
  std::atomic<bool> started{false}, ended{false};
  std::mutex mutex;
  XTraffic traffic;
  // Filled in the constructor and only read afterwards, so the reader thread uses it without the
  // lock.
  std::map<int, std::string> extensions;  // major opcode -> name

  // Looks the opcode up in Xlib's error text database, which needs no round trip. Core opcode 72
  // gives "X_PutImage", returned as "PutImage". Extension requests use a key such as "SHAPE.1",
  // name and minor opcode. The key is also the default text, so an unlisted request is reported by
  // its numbers.
  std::string RequestName(const unsigned char* bytes) {
    const int major = bytes[0];
    char text[128] = "";
    if (major < 128) {
      const std::string key = std::to_string(major);
      XGetErrorDatabaseText(control, "XRequest", key.c_str(), key.c_str(), text,
                            sizeof text);
    } else {
      const auto it = extensions.find(major);
      const std::string ext =
          it != extensions.end() ? it->second : std::to_string(major);
      const std::string key = ext + "." + std::to_string(bytes[1]);
      XGetErrorDatabaseText(control, "XRequest", key.c_str(), key.c_str(), text,
                            sizeof text);
    }
    std::string name = text;
    if (name.rfind("X_", 0) == 0) name = name.substr(2);
    return name;
  }

  // The window or drawable a request acts on, 0 when it names none this
  // knows of.
  unsigned long RequestTarget(const unsigned char* bytes, unsigned long length,
                              bool swapped) {
    const int major = bytes[0];
    int at = -1;
    if (WindowAtFour(major)) {
      at = 4;
    } else if (major == 62) {  // CopyArea: the destination
      at = 8;
    } else if (major >= 128) {
      const auto it = extensions.find(major);
      // SHAPE's Rectangles, Mask, Combine and Offset: the destination.
      if (it != extensions.end() && it->second == "SHAPE" && bytes[1] >= 1 &&
          bytes[1] <= 4) {
        at = 8;
      }
    }
    // The whole 4-byte field must lie within the recorded data: an offset of 8 needs at least 12
    // bytes.
    if (at < 0 || length < static_cast<unsigned long>(at) + 4) return 0;
    return Card32(bytes + at, swapped);
  }

  // Runs inside XRecordProcessReplies, on whichever thread calls it: first the caller of Start,
  // later the reader.
  static void Intercept(XPointer closure, XRecordInterceptData* d) {
    auto* self = reinterpret_cast<State*>(closure);
    if (d->category == XRecordStartOfData) {
      self->started = true;
    } else if (d->category == XRecordEndOfData) {
      self->ended = true;
    } else if (d->data != nullptr && d->data_len > 0) {
      std::lock_guard<std::mutex> lock(self->mutex);
      XTraffic& t = self->traffic;
      if (d->category == XRecordFromClient) {
        ++t.requests;
        std::string name = self->RequestName(d->data);
        // Which property: named once recording stops (a round trip of the
        // bench's own, not on this thread).
        const bool swapped = d->client_swapped != 0;
        // ChangeProperty and DeleteProperty hold the property atom at bytes 8 to 11, so three
        // 4-byte units must be present. The "#" marks the number for Stop to replace.
        if ((d->data[0] == 18 || d->data[0] == 19) && d->data_len >= 3) {
          name += "#" + std::to_string(Card32(d->data + 8, swapped));
        }
        ++t.requestsByName[name];
        // data_len counts 4-byte units.
        const unsigned long target =
            self->RequestTarget(d->data, d->data_len * 4UL, swapped);
        // Requests without a known target still count in the totals, so the per-window counts can
        // add up to less than requests.
        if (target != 0) ++t.requestsByWindow[target][name];
      } else if (d->category == XRecordFromServer) {
        // The top bit marks events made by SendEvent. For example, 0xA1 masks to 33 and is counted
        // as "ClientMessage (sent)".
        const int type = d->data[0] & 0x7F;
        if (type == 0) {
          ++t.errors;
        } else if (type == 1) {
          ++t.replies;
        } else {
          ++t.events;
          const bool sent = (d->data[0] & 0x80) != 0;
          std::string name = type < static_cast<int>(std::size(kEventNames))
                                 ? kEventNames[type]
                                 : "event " + std::to_string(type);
          if (sent) name += " (sent)";
          ++t.eventsByName[name];
        }
      }
    }
    // The callback owns the record data, so each category must reach this call.
    XRecordFreeData(d);
  }
};

// Lists the largest counts first, at most `most` of them. With MapWindow 1, PutImage 5 and a limit
// of 1 the result is "5 PutImage". Names with equal counts come in no fixed order.
std::string Breakdown(const std::map<std::string, long>& byName, int most) {
  std::vector<std::pair<long, std::string>> items;
  for (const auto& [name, n] : byName) items.emplace_back(n, name);
  std::sort(items.begin(), items.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  std::string out;
  for (int i = 0; i < static_cast<int>(items.size()) && i < most; ++i) {
    if (!out.empty()) out += ", ";
    out += std::to_string(items[static_cast<std::size_t>(i)].first) + " " +
           items[static_cast<std::size_t>(i)].second;
  }
  return out.empty() ? "none" : out;
}

XRecorder::XRecorder(const std::string& display, unsigned long anyXid)
    : state_(std::make_unique<State>()) {
  state_->client = anyXid;
  state_->control = XOpenDisplay(display.c_str());
  state_->data = XOpenDisplay(display.c_str());
  int major = 0, minor = 0;
  // Returning here leaves the extension map empty, which is how ok() reports failure.
  if (state_->control == nullptr || state_->data == nullptr ||
      !XRecordQueryVersion(state_->control, &major, &minor)) {
    return;
  }
  int n = 0;
  char** names = XListExtensions(state_->control, &n);
  for (int i = 0; i < n; ++i) {
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(state_->control, names[i], &opcode, &event, &error)) {
      state_->extensions[opcode] = names[i];
    }
  }
  XFreeExtensionList(names);
}

XRecorder::~XRecorder() {
  // Stop joins the reader, which must happen before its connection closes and before the
  // std::thread is destroyed.
  if (state_->context != 0) Stop();
  if (state_->data != nullptr) XCloseDisplay(state_->data);
  if (state_->control != nullptr) XCloseDisplay(state_->control);
}

bool XRecorder::ok() const { return !state_->extensions.empty(); }

void XRecorder::Start() {
  if (!ok() || state_->context != 0) return;
  state_->traffic = XTraffic{};
  state_->started = false;
  state_->ended = false;
  XRecordRange* range = XRecordAllocRange();
  range->core_requests.first = 1;
  range->core_requests.last = 127;
  range->ext_requests.ext_major.first = 128;
  range->ext_requests.ext_major.last = 255;
  range->ext_requests.ext_minor.first = 0;
  range->ext_requests.ext_minor.last = 65535;
  // Replies are selected by the opcode of the request they answer, hence the same split at 128 as
  // for requests.
  range->core_replies.first = 1;
  range->core_replies.last = 127;
  range->ext_replies.ext_major.first = 128;
  range->ext_replies.ext_major.last = 255;
  range->ext_replies.ext_minor.first = 0;
  range->ext_replies.ext_minor.last = 65535;
  range->delivered_events.first = 2;
  range->delivered_events.last = 255;
  range->errors.first = 0;
  range->errors.last = 255;
  XRecordClientSpec recorded = state_->client;
  state_->context =
      XRecordCreateContext(state_->control, 0, &recorded, 1, &range, 1);
  XFree(range);
  // The server keeps no order between two connections, so the context must exist before the data
  // connection refers to it.
  XSync(state_->control, False);
  if (state_->context == 0) return;
  State* s = state_.get();
  // Returns without waiting for the recording to end; callbacks fire later, from
  // XRecordProcessReplies.
  XRecordEnableContextAsync(s->data, s->context, &State::Intercept,
                            reinterpret_cast<XPointer>(s));
  XFlush(s->data);
  // Recording has begun once the server says so (its StartOfData).
  while (!s->started) {
    pollfd p{ConnectionNumber(s->data), POLLIN, 0};
    // Five seconds without input, or a poll failure, ends the wait, and the reader is started all
    // the same.
    if (poll(&p, 1, 5000) <= 0) break;
    XRecordProcessReplies(s->data);
  }
  s->reader = std::thread([s] {
    while (!s->ended) {
      pollfd p{ConnectionNumber(s->data), POLLIN, 0};
      // The short timeout makes the loop call XRecordProcessReplies regularly, even when the
      // socket is quiet but Xlib has already buffered data.
      poll(&p, 1, 50);
      XRecordProcessReplies(s->data);
    }
  });
}

XTraffic XRecorder::Stop() {
  if (state_->context == 0) return {};
  // Makes the server send EndOfData on the data connection. That sets ended and lets the reader
  // leave its loop, so the join must come after this and the sync.
  XRecordDisableContext(state_->control, state_->context);
  XSync(state_->control, False);
  if (state_->reader.joinable()) state_->reader.join();
  XRecordFreeContext(state_->control, state_->context);
  XSync(state_->control, False);
  state_->context = 0;
  std::lock_guard<std::mutex> lock(state_->mutex);
  XTraffic traffic = state_->traffic;
  // "ChangeProperty#<atom>" becomes "ChangeProperty(<name>)".
  const auto named = [&](const std::string& key) {
    const auto hash = key.find('#');
    if (hash == std::string::npos) return key;
    const Atom atom = std::stoul(key.substr(hash + 1));
    char* text = XGetAtomName(state_->control, atom);
    const std::string name =
        key.substr(0, hash) + "(" + (text ? text : key.substr(hash + 1)) + ")";
    if (text) XFree(text);
    return name;
  };
  const auto rename = [&](std::map<std::string, long>& byName) {
    std::map<std::string, long> out;
    // Adding rather than assigning keeps the totals right should two keys end up with the same
    // name.
    for (const auto& [key, n] : byName) out[named(key)] += n;
    byName = std::move(out);
  };
  rename(traffic.requestsByName);
  for (auto& [window, byName] : traffic.requestsByWindow) rename(byName);
  return traffic;
}

}  // namespace bench
