#include "tests/e2e/desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

namespace e2e {
namespace {

// With False the server creates an atom that does not exist yet, so asking for a property nobody
// has set is a normal lookup that finds nothing.
Atom AtomOf(Display* d, const std::string& name) {
  return XInternAtom(d, name.c_str(), False);
}

// The 32-bit items of a property of any type, as longs (Xlib's format 32).
std::vector<unsigned long> Items(Display* d, XId window,
                                 const std::string& property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  if (XGetWindowProperty(d, window, AtomOf(d, property), 0, 4096, False,
                         AnyPropertyType, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr) {
    if (format == 32) {
      const auto* v = reinterpret_cast<const unsigned long*>(data);
      items.assign(v, v + count);
    }
    XFree(data);
  }
  return items;
}

// Depth first through the tree under `window`.
void Walk(Display* d, Window window, const std::function<void(Window)>& visit) {
  // The parent is visited before its children, which lets a search settle on the outermost match.
  visit(window);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, window, &root, &parent, &children, &count)) return;
  // The ids are copied so that Xlib's array is freed before the recursion; a visit or a deeper
  // call then holds no Xlib memory.
  std::vector<Window> list(children, children + count);
  if (children) XFree(children);
  for (Window child : list) Walk(d, child, visit);
}

// Reads the title as UTF-8 only: a property of another type or item size yields an empty name,
// which callers take as a reason to try the older title.
std::string Utf8Name(Display* d, Window w) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string name;
  if (XGetWindowProperty(d, w, AtomOf(d, "_NET_WM_NAME"), 0, 1024, False,
                         AtomOf(d, "UTF8_STRING"), &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    if (format == 8) name.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return name;
}

// The child of the root that holds `window`.
Window RootChild(Display* d, Window window) {
  // Climbs one parent at a time. Under a window manager that reparents, the result is the frame
  // around the client; on a bare server it is the window itself. The root has no parent and
  // returns itself, and a failed query returns 0.
  for (;;) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, window, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == root || parent == 0) return window;
    window = parent;
  }
}

// A running manager sets this property on the root to the id of a window of its own, and on that
// window to the same id. Both are compared because the root's copy alone can outlive the manager
// that wrote it.
bool WindowManagerRuns(const XServer& server) {
  const std::vector<unsigned long> check = NumbersProperty(
      server, DefaultRootWindow(server.display()), "_NET_SUPPORTING_WM_CHECK");
  return check.size() == 1 &&
         NumbersProperty(server, check[0], "_NET_SUPPORTING_WM_CHECK") == check;
}

}  // namespace

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  // Without PATH the two usual system folders are searched. Empty entries, as between the colons
  // of "/bin::/usr/bin", are skipped rather than read as the current folder.
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> AtomsProperty(const XServer& server, XId window,
                                       const std::string& property) {
  std::vector<std::string> names;
  for (unsigned long atom : Items(server.display(), window, property)) {
    char* name = XGetAtomName(server.display(), atom);
    // An atom without a name still adds an empty string, so the names keep the positions of the
    // atoms in the property.
    names.push_back(name ? name : "");
    if (name) XFree(name);
  }
  return names;
}

std::vector<unsigned long> NumbersProperty(const XServer& server, XId window,
                                           const std::string& property) {
  return Items(server.display(), window, property);
}

bool HasAtom(const std::vector<std::string>& atoms, const std::string& atom) {
  return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

// The list is kept by the window manager on the root, so it is empty where no manager provides it.
std::vector<XId> ClientList(const XServer& server) {
  const std::vector<unsigned long> list = NumbersProperty(
      server, DefaultRootWindow(server.display()), "_NET_CLIENT_LIST");
  return std::vector<XId>(list.begin(), list.end());
}

// Finds the first window, parents before children, whose UTF-8 title or else plain title equals
// the name, and gathers its place, size and frame. Nothing is returned when no window matches.
std::optional<Client> FindClient(const XServer& server,
                                 const std::string& utf8Name) {
  Display* d = server.display();
  std::optional<Client> found;
  Walk(d, DefaultRootWindow(d), [&](Window w) {
    // The walk cannot be stopped from inside, so once a match is stored the remaining visits
    // return at once.
    if (found) return;
    if (Utf8Name(d, w) != utf8Name) {
      char* name = nullptr;
      // XFetchName allocates the title, so it is freed whether or not it matches, before the visit
      // can return.
      const bool same = XFetchName(d, w, &name) && name && utf8Name == name;
      if (name) XFree(name);
      if (!same) return;
    }
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return;
    Client c;
    c.id = w;
    c.frame = RootChild(d, w);
    Window child = 0;
    // The attributes give a position relative to the parent, which may be a frame. Translating the
    // window's own (0, 0) gives its place on the root instead.
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &c.x, &c.y, &child);
    c.width = a.width;
    c.height = a.height;
    c.viewable = a.map_state == IsViewable;
    const std::vector<unsigned long> extents =
        Items(d, w, "_NET_FRAME_EXTENTS");
    // The property holds left, right, top and bottom in that order. Without exactly four numbers
    // the client keeps its default extents.
    if (extents.size() == 4) {
      c.left = static_cast<int>(extents[0]);
      c.right = static_cast<int>(extents[1]);
      c.top = static_cast<int>(extents[2]);
      c.bottom = static_cast<int>(extents[3]);
    }
    found = c;
  });
  return found;
}

// The first item is the state: 0 withdrawn, 1 normal, 3 iconic. A window without the property
// counts as withdrawn, so 0 covers both cases.
int WmState(const XServer& server, XId client) {
  const std::vector<unsigned long> state =
      NumbersProperty(server, client, "WM_STATE");
  return state.empty() ? 0 : static_cast<int>(state[0]);
}

void RequestIconify(const XServer& server, XId client) {
  Display* d = server.display();
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = client;
  e.xclient.message_type = AtomOf(d, "WM_CHANGE_STATE");
  e.xclient.format = 32;
  e.xclient.data.l[0] = 3;  // IconicState
  // The message names the client but is sent to the root with the substructure masks, because that
  // is where a window manager listens for such requests. The sync only makes sure the server has
  // it; the manager acts later, so callers have to wait for the result.
  XSendEvent(d, DefaultRootWindow(d), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XSync(d, False);
}

namespace {

void SendToRoot(const XServer& server, XId client, const std::string& type,
                std::initializer_list<long> data) {
  Display* d = server.display();
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = client;
  e.xclient.message_type = AtomOf(d, type);
  e.xclient.format = 32;
  int i = 0;
  for (long item : data) e.xclient.data.l[i++] = item;
  XSendEvent(d, DefaultRootWindow(d), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XSync(d, False);
}

}  // namespace

void RequestFullscreen(const XServer& server, XId client, bool on) {
  // Action 1 adds the state, 0 removes it; the second property none.
  SendToRoot(
      server, client, "_NET_WM_STATE",
      {on ? 1 : 0,
       static_cast<long>(AtomOf(server.display(), "_NET_WM_STATE_FULLSCREEN")),
       0, 2});
}

void RequestActivate(const XServer& server, XId client) {
  SendToRoot(server, client, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0});
}

XId ActiveWindow(const XServer& server) {
  const std::vector<unsigned long> active = NumbersProperty(
      server, DefaultRootWindow(server.display()), "_NET_ACTIVE_WINDOW");
  return active.empty() ? 0 : active[0];
}

// A connection of its own keeps these events out of the queue of the server's shared display. The
// sync puts the event selection in force before the constructor returns, so a change made right
// afterwards is seen.
MapWatch::MapWatch(const XServer& server, XId window) : window_(window) {
  display_ = XOpenDisplay(server.DisplayName().c_str());
  if (display_ == nullptr) return;
  XSelectInput(display_, window, StructureNotifyMask);
  XSync(display_, False);
}

MapWatch::~MapWatch() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

// True once the window has been unmapped and then mapped again since the start or the last
// restart. A map alone does not count: map, unmap gives false, and a further map gives true. The
// answer stays true over later calls until Restart clears it.
bool MapWatch::CameBack() {
  if (display_ == nullptr) return false;
  // Brings the events the server has already sent into the local queue, so the loop below does not
  // miss them.
  XSync(display_, False);
  while (XPending(display_) > 0) {
    XEvent e;
    XNextEvent(display_, &e);
    if (e.type == UnmapNotify && e.xunmap.window == window_) unmapped_ = true;
    if (e.type == MapNotify && e.xmap.window == window_ && unmapped_)
      back_ = true;
  }
  return back_;
}

void MapWatch::Restart() {
  // Called for its side effect: it drains the events that are already waiting, so that they are
  // not counted after the flags are cleared.
  CameBack();
  unmapped_ = back_ = false;
}

// Expects a direct child of the root, such as the frame of a found client, and not a client inside
// a frame. The index follows the order of MappedWindows; -1 means the window is not in that list.
int StackIndex(const XServer& server, XId rootChild) {
  const std::vector<TopWindow> stack = server.MappedWindows();
  for (std::size_t i = 0; i < stack.size(); ++i) {
    if (stack[i].id == rootChild) return static_cast<int>(i);
  }
  return -1;
}

// HOME is the test's folder, so settings written there are the ones the program finds. The output
// goes to files named after the program, such as picom.err, which callers can read when a wait
// fails.
std::unique_ptr<Process> RunOn(const XServer& server, const TempFolder& folder,
                               const std::string& name,
                               const std::vector<std::string>& argv) {
  return std::make_unique<Process>(
      argv, folder.path(),
      Environment({{"DISPLAY", server.DisplayName()},
                   {"HOME", folder.path()},
                   {"WAYLAND_DISPLAY", std::nullopt}}),
      folder.File(name + ".out"), folder.File(name + ".err"));
}

std::unique_ptr<Process> StartWindowManager(const XServer& server,
                                            const TempFolder& folder,
                                            const std::string& name) {
  std::vector<std::string> argv = {name};
  if (name == "icewm") {
    // Its own taskbar would shrink the work area; the tests want the whole
    // screen, as on the bare server. Its workspace's name, which it shows
    // above the bottom edge for 700 ms after it starts, would stand in the
    // strip while a test grabs what the desktop shows there without the
    // game, and be gone later.
    mkdir(folder.File(".icewm").c_str(), 0755);
    std::ofstream(folder.File(".icewm/preferences"))
        << "ShowTaskBar=0\nShowWorkspaceStatus=0\n";
  }
  auto wm = RunOn(server, folder, name, argv);
  if (!WaitFor([&] { return WindowManagerRuns(server) || !wm->Running(); }) ||
      !wm->Running()) {
    ADD_FAILURE_AT(__FILE__, __LINE__)
        << name << " did not take the screen: " << wm->Stderr();
    return nullptr;
  }
  return wm;
}

// ---------------------------------------------------------------------------
// Desktop sessions

Desktop::~Desktop() {
  while (!processes.empty()) processes.pop_back();
}

bool DesktopInstalled(const std::string& name) {
  if (name == "gnome-shell-wayland") {
    return DesktopInstalled("gnome-shell") && OnPath("Xwayland");
  }
  if (name == "kwin_wayland" && !OnPath("Xwayland")) return false;
  if (!OnPath("dbus-run-session") || !OnPath(name)) return false;
  if (name == "gnome-shell") return OnPath("dbus-daemon");
  if (name == "xfwm4") return OnPath("xfdesktop");
  return true;
}

bool IsSession(const std::string& name) {
  return name == "gnome-shell" || name == "gnome-shell-wayland" ||
         name == "kwin_x11" || name == "kwin_wayland" || name == "xfwm4";
}

namespace {

// The first program that `name` or one of `others` needs and this machine
// lacks; "" when every one is installed.
std::string MissingProgram(const std::string& name,
                           const std::vector<std::string>& others) {
  const bool session = IsSession(name);
  const std::string binary =
      name == "gnome-shell-wayland" ? "gnome-shell" : name;
  std::vector<std::string> programs = {binary};
  if (name == "picom") programs.push_back("openbox");
  programs.insert(programs.end(), others.begin(), others.end());
  for (const std::string& program : programs) {
    if (!OnPath(program)) return program;
  }
  return session && !DesktopInstalled(name) ? name : "";
}

}  // namespace

void StartSurroundings(const XServer& server, const TempFolder& folder,
                       const std::string& name,
                       const std::vector<std::string>& others,
                       Surroundings* into) {
  const std::string missing = MissingProgram(name, others);
  if (!missing.empty()) {
    GTEST_SKIP() << missing << " is not installed (scripts/setup test "
                 << "installs it)";
  }
  if (IsSession(name)) {
    into->desktop = StartDesktop(server, folder, name);
    ASSERT_TRUE(into->desktop);
  } else if (name == "picom") {
    into->wm = StartWindowManager(server, folder, "openbox");
    ASSERT_TRUE(into->wm);
    into->compositor =
        RunOn(server, folder, "picom",
              {"picom", "--config", "/dev/null", "--backend", "xrender"});
    Process& picom = *into->compositor;
    ASSERT_TRUE(WaitFor([&] {
                  Display* d = server.display();
                  return XGetSelectionOwner(
                             d, XInternAtom(d, "_NET_WM_CM_S0", False)) != 0 ||
                         !picom.Running();
                }) &&
                picom.Running())
        << "picom never owned _NET_WM_CM_S0:\n"
        << ReadFile(folder.File("picom.err"));
  } else {
    into->wm = StartWindowManager(server, folder, name);
    ASSERT_TRUE(into->wm);
  }
}

std::vector<unsigned long> WorkArea(const XServer& server) {
  std::vector<unsigned long> area = NumbersProperty(
      server, DefaultRootWindow(server.display()), "_NET_WORKAREA");
  // The property has four numbers (x, y, width, height) for each virtual desktop. Four desktops
  // give 16 numbers, of which the first desktop's four are kept; fewer than four count as no work
  // area.
  if (area.size() > 4) area.resize(4);
  return area.size() == 4 ? area : std::vector<unsigned long>{};
}

void WaitForWorkAreaBottom(const XServer& server, int line) {
  std::vector<unsigned long> area;
  ASSERT_TRUE(WaitFor([&] {
    area = WorkArea(server);
    return area.size() == 4 && static_cast<int>(area[1] + area[3]) == line;
  })) << "the work area's bottom is not at "
      << line << ": "
      << (area.size() == 4
              ? std::to_string(area[1]) + " + " + std::to_string(area[3])
              : std::string("no _NET_WORKAREA"));
}

std::unique_ptr<Desktop> StartDesktop(const XServer& server,
                                      const TempFolder& folder,
                                      const std::string& name) {
  auto desktop = std::make_unique<Desktop>();
  desktop->name = name;
  const std::string runtime = folder.File("runtime-" + name);
  mkdir(runtime.c_str(), 0700);
  std::map<std::string, std::optional<std::string>> env = {
      {"DISPLAY", server.DisplayName()},
      {"HOME", folder.path()},
      {"XDG_RUNTIME_DIR", runtime},
      {"XDG_CONFIG_HOME", std::nullopt},
      {"XDG_DATA_HOME", std::nullopt},
      {"XDG_CURRENT_DESKTOP", std::nullopt},
      {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
      {"WAYLAND_DISPLAY", std::nullopt}};
  const auto run = [&](const std::string& tag,
                       const std::vector<std::string>& argv) {
    desktop->processes.push_back(std::make_unique<Process>(
        argv, folder.path(), Environment(env), folder.File(tag + ".out"),
        folder.File(tag + ".err")));
    return desktop->processes.back().get();
  };
  std::vector<std::string> argv = {"dbus-run-session", "--"};
  const bool nested = name == "gnome-shell-wayland";
  if (name == "gnome-shell" || nested) {
    // It asks the system bus for the login manager and gives up without
    // one; a private bus of the same kind answers that nobody is there.
    const std::string bus = folder.File("system_bus");
    Process* system = run("system-bus", {"dbus-daemon",
                                         "--config-file=/usr/share/dbus-1/"
                                         "session.conf",
                                         "--address=unix:path=" + bus,
                                         "--nofork", "--nopidfile"});
    struct stat st;
    if (!WaitFor([&] {
          return stat(bus.c_str(), &st) == 0 || !system->Running();
        }) ||
        !system->Running()) {
      ADD_FAILURE() << "no private system bus: " << system->Stderr();
      return nullptr;
    }
    env["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=" + bus;
    if (nested) {
      // One output of the test's screen size, drawn into a window of the
      // test's server.
      env["MUTTER_DEBUG_DUMMY_MODE_SPECS"] = std::to_string(server.width()) +
                                             "x" +
                                             std::to_string(server.height());
      argv.insert(argv.end(), {"gnome-shell", "--wayland", "--nested"});
    } else {
      argv.insert(argv.end(), {"gnome-shell", "--x11", "--replace"});
    }
  } else if (name == "kwin_wayland") {
    // Its binary carries a file capability, which a process may be unable
    // to take (where the capability is out of its bounding set, exec fails
    // with EPERM); a copy carries none and runs the same. The program it
    // starts writes where its XWayland listens.
    const std::string copy = folder.File("kwin_wayland");
    const std::string tell = folder.File("xwayland.sh");
    std::ofstream(tell) << "#!/bin/sh\n"
                        << "echo \"$DISPLAY $XAUTHORITY\" > '"
                        << folder.File("xwayland.tmp") << "'\n"
                        << "mv '" << folder.File("xwayland.tmp") << "' '"
                        << folder.File("xwayland.env") << "'\n"
                        << "exec sleep 100000\n";
    chmod(tell.c_str(), 0755);
    std::string path;
    for (const char* dir : {"/usr/bin", "/usr/local/bin"}) {
      if (access((std::string(dir) + "/kwin_wayland").c_str(), X_OK) == 0) {
        path = std::string(dir) + "/kwin_wayland";
      }
    }
    if (path.empty() || !CopyExecutable(path, copy)) {
      ADD_FAILURE() << "cannot copy kwin_wayland";
      return nullptr;
    }
    env["KWIN_COMPOSE"] = "O2";
    argv.insert(argv.end(),
                {copy, "--x11-display", server.DisplayName(), "--xwayland",
                 "--width", std::to_string(server.width()), "--height",
                 std::to_string(server.height()), tell});
  } else if (name == "kwin_x11") {
    // OpenGL compositing on the software renderer, which kwin would
    // otherwise judge too slow to composite with.
    env["KWIN_COMPOSE"] = "O2";
    argv.insert(argv.end(), {"kwin_x11", "--replace"});
  } else if (name == "xfwm4") {
    // The desktop window and the window manager share the session bus
    // (xfconf); the shell goes when the window manager does.
    argv.insert(argv.end(), {"sh", "-c",
                             "xfdesktop --disable-wm-check & exec xfwm4 "
                             "--compositor=on --replace"});
  } else {
    ADD_FAILURE() << "no such desktop: " << name;
    return nullptr;
  }
  Process* session = run(name, argv);
  if (name == "kwin_wayland") {
    std::string line;
    if (!WaitFor(
            [&] {
              line = ReadFile(folder.File("xwayland.env"));
              return !line.empty() || !session->Running();
            },
            std::chrono::seconds(60)) ||
        line.empty()) {
      ADD_FAILURE() << "kwin_wayland started no XWayland: "
                    << ReadFile(folder.File(name + ".err"));
      return nullptr;
    }
    std::istringstream words(line);
    words >> desktop->xdisplay >> desktop->xauthority;
    return desktop;
  }
  if (!nested &&
      (!WaitFor(
           [&] { return WindowManagerRuns(server) || !session->Running(); },
           std::chrono::seconds(60)) ||
       !session->Running())) {
    ADD_FAILURE() << name << " did not take the screen: " << session->Stderr();
    return nullptr;
  }
  // GNOME Shell opens its overview at the end of its start-up animation,
  // and logs that moment: a test that closed the overview before would
  // see it open again over the game.
  if ((name == "gnome-shell" || nested) &&
      (!WaitFor(
           [&] {
             return ReadFile(folder.File(name + ".err"))
                            .find("GNOME Shell started at") !=
                        std::string::npos ||
                    !session->Running();
           },
           std::chrono::seconds(60)) ||
       !session->Running())) {
    ADD_FAILURE() << "gnome-shell never finished starting: "
                  << ReadFile(folder.File(name + ".err"));
    return nullptr;
  }
  if (nested) {
    // "Using public X11 display :18, (using :19 for managed services)"
    const std::regex using_("Using public X11 display (:[0-9]+)");
    std::smatch m;
    const std::string log = ReadFile(folder.File(name + ".err"));
    if (!std::regex_search(log, m, using_)) {
      ADD_FAILURE() << "gnome-shell named no XWayland display: " << log;
      return nullptr;
    }
    desktop->xdisplay = m[1];
    // mutter writes XWayland's cookie into the runtime folder.
    const std::string prefix = ".mutter-Xwaylandauth.";
    if (DIR* dir = opendir(runtime.c_str())) {
      while (dirent* e = readdir(dir)) {
        if (std::string(e->d_name).rfind(prefix, 0) == 0) {
          desktop->xauthority = runtime + "/" + e->d_name;
        }
      }
      closedir(dir);
    }
    if (desktop->xauthority.empty()) {
      ADD_FAILURE() << "no XWayland cookie in " << runtime;
      return nullptr;
    }
  }
  if (name == "xfwm4" && !WaitFor([&] {
        for (XId id : ClientList(server)) {
          if (HasAtom(AtomsProperty(server, id, "_NET_WM_WINDOW_TYPE"),
                      "_NET_WM_WINDOW_TYPE_DESKTOP")) {
            return true;
          }
        }
        return false;
      })) {
    ADD_FAILURE() << "xfdesktop showed no desktop window: "
                  << ReadFile(folder.File(name + ".err"));
    return nullptr;
  }
  return desktop;
}

Panel::Panel(const XServer& server, bool top, int height)
    : Panel(server, top ? Edge::Top : Edge::Bottom, height) {}

Panel::Panel(const XServer& server, Edge edge, int thickness,
             std::optional<PixelRect> monitor)
    : display_(XOpenDisplay(server.DisplayName().c_str())),
      thickness_(thickness),
      edge_(edge) {
  if (display_ == nullptr) return;
  Display* d = display_;
  // The screen as it is now (a test may have resized it with RandR).
  screenWidth_ = DisplayWidth(d, DefaultScreen(d));
  screenHeight_ = DisplayHeight(d, DefaultScreen(d));
  monitor_ = monitor.value_or(PixelRect{0, 0, screenWidth_, screenHeight_});
  const PixelRect r = Rect();
  XSetWindowAttributes a{};
  a.background_pixel = 0x404040;
  window_ = XCreateWindow(d, DefaultRootWindow(d), r.x, r.y, r.width, r.height,
                          0, CopyFromParent, InputOutput, CopyFromParent,
                          CWBackPixel, &a);
  XStoreName(d, window_, "pmk-e2e-panel");
  const Atom dock = AtomOf(d, "_NET_WM_WINDOW_TYPE_DOCK");
  XChangeProperty(d, window_, AtomOf(d, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
                  PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&dock), 1);
  // Placed where it asks, as docks are.
  XSizeHints hints{};
  hints.flags = PPosition | USPosition | PSize;
  hints.x = r.x;
  hints.y = r.y;
  hints.width = r.width;
  hints.height = r.height;
  XSetWMNormalHints(d, window_, &hints);
  Reserve();
  XMapWindow(d, window_);
  XSync(d, False);
}

Panel::~Panel() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

PixelRect Panel::Rect() const {
  const PixelRect& m = monitor_;
  switch (edge_) {
    case Edge::Top:
      return {m.x, m.y, m.width, thickness_};
    case Edge::Bottom:
      return {m.x, m.y + m.height - thickness_, m.width, thickness_};
    case Edge::Left:
      break;
  }
  return {m.x, m.y, thickness_, m.height};
}

Marker::Marker(const XServer& server, int right, int bottom)
    : display_(XOpenDisplay(server.DisplayName().c_str())),
      right_(right),
      bottom_(bottom) {
  if (display_ == nullptr) return;
  Display* d = display_;
  const PixelRect r = Place(step_);
  XSetWindowAttributes a{};
  a.background_pixel = Colour(step_);
  a.override_redirect = True;
  window_ = XCreateWindow(d, DefaultRootWindow(d), r.x, r.y, r.width, r.height,
                          0, CopyFromParent, InputOutput, CopyFromParent,
                          CWBackPixel | CWOverrideRedirect, &a);
  XStoreName(d, window_, "pmk-e2e-marker");
  XMapRaised(d, window_);
  XSync(d, False);
}

Marker::~Marker() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

PixelRect Marker::Place(int step) const {
  return {right_ - (step % kPlaces + 1) * kSize, bottom_ - kSize, kSize, kSize};
}

std::uint32_t Marker::Colour(int step) const {
  // Seven colours over four places: a place and a colour come together
  // again only after 28 steps.
  static const std::uint32_t kColours[] = {
      0xff00ff, 0x00ffff, 0xffff00, 0xff8000, 0x8000ff, 0x00ff80, 0xff0080};
  return kColours[step % 7];
}

void Marker::Step() {
  if (display_ == nullptr) return;
  ++step_;
  Display* d = display_;
  const PixelRect r = Place(step_);
  XSetWindowBackground(d, window_, Colour(step_));
  XMoveWindow(d, window_, r.x, r.y);
  XRaiseWindow(d, window_);
  XClearWindow(d, window_);
  XSync(d, False);
}

void Marker::SetBackground(std::uint32_t colour) {
  if (display_ == nullptr) return;
  Display* d = display_;
  const Window root = DefaultRootWindow(d);
  const Pixmap tile = XCreatePixmap(d, root, 1, 1, DefaultDepth(d, 0));
  GC gc = XCreateGC(d, tile, 0, nullptr);
  XSetForeground(d, gc, colour);
  XFillRectangle(d, tile, gc, 0, 0, 1, 1);
  XFreeGC(d, gc);
  XChangeProperty(d, root, AtomOf(d, "_XROOTPMAP_ID"), XA_PIXMAP, 32,
                  PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&tile), 1);
  XSetWindowBackground(d, root, colour);
  XClearWindow(d, root);
  XSync(d, False);
}

bool Marker::ShownIn(const Image& image) const {
  const PixelRect r = Place(step_);
  const std::uint32_t colour = Colour(step_);
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) {
      if (!image.Contains(x, y) || image.At(x, y) != colour) return false;
    }
  }
  return true;
}

PixelRect Marker::Area() const {
  // With a margin for the shadow a compositor may draw around it (GNOME
  // Shell does).
  constexpr int kMargin = 16;
  return {right_ - kPlaces * kSize - kMargin, bottom_ - kSize - kMargin,
          kPlaces * kSize + 2 * kMargin, kSize + 2 * kMargin};
}

void Marker::Blank(Image* image) const {
  const PixelRect r = Area();
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) {
      if (image->Contains(x, y)) {
        image->rgb[static_cast<std::size_t>(y - image->y) * image->width +
                   (x - image->x)] = 0;
      }
    }
  }
}

void Panel::Reserve() {
  Display* d = display_;
  const PixelRect& m = monitor_;
  // left, right, top, bottom, then the first and last row of the left and
  // the right band, the first and last column of the top and the bottom
  // band; each counted from the screen's edge.
  long strut[12] = {};
  switch (edge_) {
    case Edge::Top:
      strut[2] = m.y + thickness_;
      strut[8] = m.x;
      strut[9] = m.x + m.width - 1;
      break;
    case Edge::Bottom:
      strut[3] = screenHeight_ - (m.y + m.height) + thickness_;
      strut[10] = m.x;
      strut[11] = m.x + m.width - 1;
      break;
    case Edge::Left:
      strut[0] = m.x + thickness_;
      strut[4] = m.y;
      strut[5] = m.y + m.height - 1;
      break;
  }
  XChangeProperty(d, window_, AtomOf(d, "_NET_WM_STRUT_PARTIAL"), XA_CARDINAL,
                  32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(strut), 12);
  XChangeProperty(d, window_, AtomOf(d, "_NET_WM_STRUT"), XA_CARDINAL, 32,
                  PropModeReplace,
                  reinterpret_cast<const unsigned char*>(strut), 4);
}

void Panel::MoveTo(bool top) {
  if (display_ == nullptr) return;
  edge_ = top ? Edge::Top : Edge::Bottom;
  Reserve();
  const PixelRect r = Rect();
  XMoveResizeWindow(display_, window_, r.x, r.y, r.width, r.height);
  XSync(display_, False);
}

// ---------------------------------------------------------------------------
// Weston

bool Weston::Installed() { return OnPath("weston") && OnPath("Xwayland"); }

// Comes up in stages: the log names the XWayland display, that display takes a connection, and the
// output windows appear and are spread out. A stage that fails stores its reason in error_ and
// returns, leaving xwayland_ null.
Weston::Weston(const XServer& outer, const TempFolder& folder, int outputs,
               int width, int height)
    : outer_(&outer), logPath_(folder.File("weston.log")) {
  const std::string runtime = folder.File("runtime");
  mkdir(runtime.c_str(), 0700);
  // No panel, a plain background: what lies beneath the game is one colour.
  const std::string config = folder.File("weston.ini");
  std::ofstream(config) << "[core]\nidle-time=0\n"
                        << "[shell]\npanel-position=none\n"
                        << "background-color=0xff204060\n"
                        << "locking=false\nanimation=none\n";
  std::vector<std::string> argv = {"weston",
                                   "--backend=x11-backend.so",
                                   "--output-count=" + std::to_string(outputs),
                                   "--width=" + std::to_string(width),
                                   "--height=" + std::to_string(height),
                                   "--xwayland",
                                   "--socket=pmk-wayland",
                                   "--config=" + config,
                                   "--log=" + logPath_};
  process_ = std::make_unique<Process>(
      argv, folder.path(),
      Environment({{"DISPLAY", outer.DisplayName()},
                   {"XDG_RUNTIME_DIR", runtime},
                   {"WAYLAND_DISPLAY", std::nullopt},
                   {"WAYLAND_SOCKET", std::nullopt}}),
      folder.File("weston.out"), folder.File("weston.err"));
  // The xwayland module names its display once it listens.
  const std::regex listening("xserver listening on display (:[0-9]+)");
  std::smatch m;
  const bool named = WaitFor([&] {
    const std::string log = Log();
    if (std::regex_search(log, m, listening)) {
      // Copied here because the match points into the log text, which is gone when this call
      // returns.
      display_ = m[1];
      return true;
    }
    return !process_->Running();
  });
  // The wait also succeeds when weston ends, so the display name has to be checked as well.
  if (!named || display_.empty()) {
    error_ = "weston named no XWayland display:\n" + Log() + process_->Stderr();
    return;
  }
  // The first client starts XWayland; wait for it to take connections.
  std::unique_ptr<XServer> x;
  WaitFor([&] {
    // Each round makes a new connection attempt; the last one is kept and judged after the wait.
    x = XServer::Attach(display_);
    return x->ok();
  });
  if (!x || !x->ok()) {
    error_ = "XWayland on " + display_ + " takes no connection:\n" + Log();
    return;
  }
  // Every output has its window on the outer server; side by side there.
  if (!WaitFor([&] { return static_cast<int>(Outputs().size()) == outputs; })) {
    error_ = "weston's output windows did not show on the outer server";
    return;
  }
  // The windows are sorted by title, so index i is output i in the moves below and in the later
  // calls.
  const std::vector<TopWindow> windows = Outputs();
  for (int i = 1; i < outputs; ++i) {
    // Leaves a gap of 8 pixels: with outputs 640 wide, the second stands at x 648. Without the
    // move they could overlap, and a grab or click meant for one could hit another.
    XMoveWindow(outer.display(), windows[i].id, i * (width + 8), 0);
  }
  XSync(outer.display(), False);
  // The sync only delivers the requests; the positions are polled until the outer server reports
  // each output at its place.
  if (!WaitFor([&] {
        const std::vector<TopWindow> now = Outputs();
        for (int i = 0; i < outputs; ++i) {
          if (now[i].x != i * (width + 8)) return false;
        }
        return true;
      })) {
    error_ = "weston's output windows stay on top of each other";
    return;
  }
  // Handed over last, so a non-null xwayland_ means every stage above succeeded.
  xwayland_ = std::move(x);
}

Weston::~Weston() {
  // The XWayland server goes down with weston, so the connection is given up first. By default
  // Xlib ends the whole program when a connection breaks under it.
  xwayland_.reset();
  if (process_ && process_->Running()) {
    process_->Signal(SIGTERM);
    process_->WaitExit(std::chrono::seconds(10));
  }
}

std::vector<TopWindow> Weston::Outputs() const {
  std::vector<TopWindow> outputs;
  for (const TopWindow& w : outer_->MappedWindows()) {
    // The title may be in either property, so both are joined for the search, and the sort below
    // uses the same joined text.
    const std::string title = w.utf8Name + w.name;
    if (!w.overrideRedirect && title.find("Weston") != std::string::npos) {
      outputs.push_back(w);
    }
  }
  // "Weston Compositor - screen0", "... - screen1": by output.
  std::sort(outputs.begin(), outputs.end(),
            [](const TopWindow& a, const TopWindow& b) {
              return a.utf8Name + a.name < b.utf8Name + b.name;
            });
  return outputs;
}

void Weston::EnterPointer(int index, int x, int y) const {
  const std::vector<TopWindow> outputs = Outputs();
  if (index >= static_cast<int>(outputs.size())) return;
  // Going to the far corner of the outer screen first makes the pointer cross the output's edge
  // again, even if it was already inside, provided that corner lies outside the output. An index
  // beyond the outputs does nothing.
  outer_->MoveMouse(outer_->width() - 1, outer_->height() - 1);
  outer_->MoveMouse(outputs[index].x + x, outputs[index].y + y);
}

// Grabs an output from the outer server and shifts the image to coordinates in which the output's
// corner is (originX, originY). With the output at outer x 648 and originX 640, the outer pixel
// 700 becomes 692. An index beyond the outputs gives an empty image.
Image Weston::Composite(int index, int originX, int originY) const {
  const std::vector<TopWindow> outputs = Outputs();
  if (index >= static_cast<int>(outputs.size())) return {};
  Image image = outer_->Grab(outputs[index]);
  image.x += originX - outputs[index].x;
  image.y += originY - outputs[index].y;
  return image;
}

// The reverse of the shift in Composite: with the output at outer x 648 and originX 640, a click
// at x 692 lands on the outer pixel 700.
void Weston::Click(int index, int originX, int originY, int x, int y,
                   int button) const {
  const std::vector<TopWindow> outputs = Outputs();
  if (index >= static_cast<int>(outputs.size())) return;
  outer_->Click(outputs[index].x + x - originX, outputs[index].y + y - originY,
                button);
}

// Reads the file afresh on each call, which is what lets the constructor poll it while weston is
// still writing.
std::string Weston::Log() const { return ReadFile(logPath_); }

}  // namespace e2e
