// The X protocol traffic of one client as the server sees it, through the
// RECORD extension: every request the client sends, every reply and error
// the server sends back to it and every event it delivers to it, counted
// between Start and Stop. A regression in the traffic shows as a count.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace bench {

struct XTraffic {
  long requests = 0;  // of every kind
  long replies = 0;   // each one an answer the client asked for
  long errors = 0;
  long events = 0;
  // Requests by name ("PutImage", "SHAPE", "ChangeProperty", ...) and
  // events by name ("Expose", "PropertyNotify", ...).
  std::map<std::string, long> requestsByName, eventsByName;
  // Requests by the window or drawable they act on, then by name, for the
  // requests that name one (a window's place, outline, properties, its
  // PutImage paints); requests on graphics contexts, fonts and the like
  // count only above.
  std::map<unsigned long, std::map<std::string, long>> requestsByWindow;

  // Every request on `window`, and its paints (PutImage) alone.
  long RequestsOn(unsigned long window) const;
  long PaintsOn(unsigned long window) const;
};

// "12 PutImage, 3 ChangeProperty, ..." with the largest counts first, at
// most `most` of them.
std::string Breakdown(const std::map<std::string, long>& byName, int most);

class XRecorder {
 public:
  // Records the client that owns the resource `anyXid` (one of its
  // windows) on the display named `display`; ok() is false when the server
  // has no RECORD extension.
  XRecorder(const std::string& display, unsigned long anyXid);
  ~XRecorder();
  XRecorder(const XRecorder&) = delete;
  XRecorder& operator=(const XRecorder&) = delete;

  bool ok() const;
  // Counts from zero from here on.
  void Start();
  // What came since Start, once the server has handed over all of it.
  XTraffic Stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace bench
