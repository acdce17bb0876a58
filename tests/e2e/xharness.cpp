#include "tests/e2e/xharness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Windows come and go while the tests look at them: a window destroyed
// between XQueryTree and XGetWindowAttributes is an error to skip, not a
// reason to end the test program (Xlib's default handler exits).
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// argv or envp for execve, built before fork so that the child only makes
// async-signal-safe calls.
struct CStrings {
  // Stores pointers into the given strings, not copies, so the vector must outlive this object and
  // stay unchanged until exec.
  explicit CStrings(const std::vector<std::string>& strings) {
    for (const std::string& s : strings) {
      pointers.push_back(const_cast<char*>(s.c_str()));
    }
    // exec finds the end of the list by this null pointer; an empty list becomes just the null.
    pointers.push_back(nullptr);
  }
  char** data() { return pointers.data(); }
  std::vector<char*> pointers;
};

// In the child after fork: die with the parent, then redirect and exec.
[[noreturn]] void ExecChild(pid_t parent, const char* folder, const char* out,
                            const char* err, char** argv, char** envp,
                            int keepFd) {
  // Must come before the getppid check: a parent that died before this call sends no signal, and
  // only the check notices that.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);  // the parent is already gone
  // Runs before the opens below, so a relative out or err path is resolved inside folder.
  if (folder && chdir(folder) != 0) _exit(127);
  int in = open("/dev/null", O_RDONLY);
  int o = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int e = open(err, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || o < 0 || e < 0) _exit(127);
  // Standard input becomes /dev/null, so a program that reads it gets end of file instead of
  // waiting.
  dup2(in, 0);
  dup2(o, 1);
  dup2(e, 2);
  // Clears close-on-exec in this child alone, so the descriptor survives the exec here but not in
  // other children.
  if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
  // Own process group, so a terminal's signals do not reach it.
  setpgid(0, 0);
  // Returns only on failure. The parent then sees an ordinary exit with status 127, the same as
  // for the failures above.
  execvpe(argv[0], argv, envp);
  _exit(127);
}

// Fills either code or signal: exit(3) gives exited with code 3, a SIGKILL gives exited false with
// signal 9.
ExitStatus FromWaitStatus(int status) {
  ExitStatus s;
  if (WIFEXITED(status)) {
    s.exited = true;
    s.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    s.signal = WTERMSIG(status);
  }
  return s;
}

std::string GetUtf8Property(Display* d, Window w, const char* property) {
  Atom prop = XInternAtom(d, property, False);
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string result;
  // The length counts 32-bit units, so at most 4096 bytes are read; a longer value is cut there.
  if (XGetWindowProperty(d, w, prop, 0, 1024, False, utf8, &type, &format,
                         &count, &after, &data) == Success &&
      data) {
    // A property of another type is treated as not set. The data still has to be freed in that
    // case, so XFree stands outside this test.
    if (type == utf8 && format == 8) {
      result.assign(reinterpret_cast<char*>(data), count);
    }
    XFree(data);
  }
  return result;
}

std::string GetName(Display* d, Window w) {
  char* name = nullptr;
  std::string result;
  if (XFetchName(d, w, &name) && name) {
    result = name;
    XFree(name);
  }
  return result;
}

}  // namespace

// The condition is tested before the clock, so it runs at least once even with a zero limit, and
// once more after the last sleep. With a quick condition and a limit of 50 ms the tests fall at
// about 0, 20, 40 and 60 ms. The steady clock keeps changes of the system time out of it.
bool WaitFor(const std::function<bool()>& done,
             std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
}

// ---------------------------------------------------------------------------
// Mask

Mask::Mask(int width, int height)
    : width_(width),
      height_(height),
      bits_(static_cast<std::size_t>(width * height), false) {}

// Overlapping rectangles set the same bit again, so Count sees each pixel once. Set does the
// clipping: x = -2 with width 5 sets columns 0 to 2.
Mask Mask::FromRects(int width, int height,
                     const std::vector<PixelRect>& rects) {
  Mask m(width, height);
  for (const PixelRect& r : rects) {
    for (int y = r.y; y < r.y + r.height; ++y) {
      for (int x = r.x; x < r.x + r.width; ++x) m.Set(x, y, true);
    }
  }
  return m;
}

bool Mask::At(int x, int y) const {
  // Without this test an x past the right edge would read from the next row. Bits lie row by row:
  // (3, 2) in a mask 10 wide is bit 23.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  return bits_[static_cast<std::size_t>(y * width_ + x)];
}

void Mask::Set(int x, int y, bool on) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  bits_[static_cast<std::size_t>(y * width_ + x)] = on;
}

int Mask::Count() const {
  return static_cast<int>(std::count(bits_.begin(), bits_.end(), true));
}

bool Mask::operator==(const Mask& other) const {
  // The sizes count too: a 2x3 and a 3x2 mask can hold the same six bits.
  return width_ == other.width_ && height_ == other.height_ &&
         bits_ == other.bits_;
}

std::string Mask::Ascii() const {
  std::string s;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) s += At(x, y) ? '#' : '.';
    s += '\n';
  }
  return s;
}

// Draws this mask, the other one, and a column with '^' where they differ: "##." against "#.."
// gives " ^ ". The larger of both sizes is walked, and At reads pixels beyond a mask as clear.
// Masks that differ only by a clear margin therefore show no '^', only different sizes in the
// first line.
std::string Mask::Compare(const Mask& other) const {
  std::ostringstream out;
  out << "this " << width_ << "x" << height_ << " (" << Count()
      << " set), other " << other.width_ << "x" << other.height_ << " ("
      << other.Count() << " set)\n";
  const int h = std::max(height_, other.height_);
  const int w = std::max(width_, other.width_);
  for (int y = 0; y < h; ++y) {
    std::string a, b, diff;
    for (int x = 0; x < w; ++x) {
      a += At(x, y) ? '#' : '.';
      b += other.At(x, y) ? '#' : '.';
      diff += At(x, y) == other.At(x, y) ? ' ' : '^';
    }
    out << a << "  " << b << "  " << diff << "\n";
  }
  return out.str();
}

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// Mask.
void PrintTo(const Mask& mask, std::ostream* out) {
  *out << mask.width() << "x" << mask.height() << " mask, " << mask.Count()
       << " pixels set";
}

// ---------------------------------------------------------------------------
// TopWindow and Image

Mask TopWindow::ShapeMask() const {
  return Mask::FromRects(width, height, shape);
}

// Works in window coordinates: for a window at x = 100, a shape rectangle with x = 5 and width 10
// covers root columns 105 to 114. A shape may reach past the window, so the size is tested first,
// which matches the clipping in ShapeMask. An empty shape covers nothing.
bool TopWindow::Covers(int rx, int ry) const {
  const int wx = rx - x, wy = ry - y;
  if (wx < 0 || wy < 0 || wx >= width || wy >= height) return false;
  for (const PixelRect& r : shape) {
    if (wx >= r.x && wx < r.x + r.width && wy >= r.y && wy < r.y + r.height) {
      return true;
    }
  }
  return false;
}

std::string TopWindow::Describe() const {
  std::ostringstream out;
  out << "0x" << std::hex << id << std::dec << " at (" << x << ", " << y << ") "
      << width << "x" << height
      << (overrideRedirect ? " override-redirect" : "")
      << (shaped ? " shaped(" + std::to_string(shape.size()) + ")" : "")
      << " name \"" << (utf8Name.empty() ? name : utf8Name) << "\"";
  return out.str();
}

bool Image::Contains(int rx, int ry) const {
  return rx >= x && ry >= y && rx < x + width && ry < y + height;
}

std::uint32_t Image::At(int rx, int ry) const {
  if (!Contains(rx, ry)) return 0xFFFFFFFFu;  // no colour has this value
  // The index counts from the image's own corner: for an image at (10, 5) and 20 wide, root pixel
  // (12, 6) is entry 22.
  return rgb[static_cast<std::size_t>((ry - y) * width + (rx - x))];
}

// Writes binary PPM, three bytes a pixel: 0xFF8040 becomes FF 80 40. If the file cannot be opened,
// the writes do nothing and the result is false.
bool Image::SavePpm(const std::string& path) const {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width << " " << height << "\n255\n";
  for (std::uint32_t p : rgb) {
    const char px[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8),
                        static_cast<char>(p)};
    out.write(px, 3);
  }
  return static_cast<bool>(out);
}

// ---------------------------------------------------------------------------
// XServer

bool XServer::Installed() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    if (access((dir + "/Xvfb").c_str(), X_OK) == 0) return true;
  }
  return false;
}

XServer::XServer(int width, int height, const std::string& logPath)
    : width_(width), height_(height) {
  Start("Xvfb",
        {"-screen", "0",
         std::to_string(width) + "x" + std::to_string(height) + "x24", "-dpi",
         "96", "-nolisten", "tcp", "-noreset"},
        logPath);
}

bool XServer::DummyXorgInstalled() {
  return access("/usr/lib/xorg/modules/drivers/dummy_drv.so", R_OK) == 0 &&
         (access("/usr/lib/xorg/Xorg", X_OK) == 0 ||
          access("/usr/bin/Xorg", X_OK) == 0);
}

std::unique_ptr<XServer> XServer::DummyXorg(int width, int height,
                                            const std::string& configPath,
                                            const std::string& logPath) {
  std::unique_ptr<XServer> server(new XServer(nullptr));
  // A framebuffer of the driver's own memory, no input device but XTest's,
  // and room for monitors side by side; the first output starts at
  // width x height, the others off until xrandr gives them a mode.
  std::ofstream config(configPath);
  config << "Section \"ServerFlags\"\n"
            "  Option \"AutoAddDevices\" \"false\"\n"
            "  Option \"AutoEnableDevices\" \"false\"\n"
            "  Option \"DontVTSwitch\" \"true\"\n"
            "EndSection\n"
            "Section \"Device\"\n"
            "  Identifier \"dummy\"\n"
            "  Driver \"dummy\"\n"
            "  VideoRam 256000\n"
            "EndSection\n"
            "Section \"Monitor\"\n"
            "  Identifier \"monitor\"\n"
            "  HorizSync 5.0 - 1000.0\n"
            "  VertRefresh 5.0 - 200.0\n"
            "EndSection\n"
            "Section \"Screen\"\n"
            "  Identifier \"screen\"\n"
            "  Device \"dummy\"\n"
            "  Monitor \"monitor\"\n"
            "  DefaultDepth 24\n"
            "  SubSection \"Display\"\n"
            "    Depth 24\n"
            "    Modes \""
         << width << "x" << height << "\"";
  // Further modes the tests give outputs with xrandr; the first is the one
  // the server starts in.
  for (const char* mode : {"1280x1024", "1024x768", "800x600"}) {
    if (std::to_string(width) + "x" + std::to_string(height) != mode) {
      config << " \"" << mode << "\"";
    }
  }
  config << "\n"
            "  EndSubSection\n"
            "EndSection\n";
  config.close();
  if (!config) {
    server->error_ = "cannot write " + configPath;
    return server;
  }
  // -sharevts and -novtswitch: the server never takes a virtual console
  // from whoever runs the tests. An empty -configdir keeps the machine's
  // own xorg.conf.d out of it. The server itself, not Debian's wrapper,
  // where it is installed.
  const std::string none = configPath + ".d";
  mkdir(none.c_str(), 0755);
  const char* xorg =
      access("/usr/lib/xorg/Xorg", X_OK) == 0 ? "/usr/lib/xorg/Xorg" : "Xorg";
  server->Start(xorg,
                {"-config", configPath, "-configdir", none, "-logfile", logPath,
                 "-nolisten", "tcp", "-noreset", "-novtswitch", "-sharevts",
                 "-keeptty", "-dpi", "96"},
                logPath + ".out");
  return server;
}

void XServer::Start(const std::string& program,
                    const std::vector<std::string>& options,
                    const std::string& logPath) {
  XSetErrorHandler(IgnoreXError);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  std::vector<std::string> args = {program, "-displayfd",
                                   std::to_string(fds[1])};
  args.insert(args.end(), options.begin(), options.end());
  CStrings argv(args);
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    ExecChild(parent, nullptr, logPath.c_str(), logPath.c_str(), argv.data(),
              environ, fds[1]);
  }
  close(fds[1]);
  if (pid_ < 0) {
    error_ = std::string("fork: ") + std::strerror(errno);
    close(fds[0]);
    return;
  }
  // The server writes the display number and a newline once it takes
  // clients.
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (number.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[32];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;  // the server ended before it was ready
    number.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    error_ = program + " did not report a display number (see " + logPath + ")";
    return;
  }
  number_ = std::atoi(number.c_str());
  display_ = XOpenDisplay(DisplayName().c_str());
  if (!display_) {
    error_ = "cannot connect to " + program + " on " + DisplayName();
    return;
  }
  int event = 0, err = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display_, &event, &err, &major, &minor) ||
      !XShapeQueryExtension(display_, &event, &err)) {
    error_ = program + " lacks the XTEST or SHAPE extension";
    XCloseDisplay(display_);
    display_ = nullptr;
    return;
  }
  width_ = DisplayWidth(display_, 0);
  height_ = DisplayHeight(display_, 0);
}

// Leaves pid_ at -1, so the destructor only disconnects and does not touch the server process.
std::unique_ptr<XServer> XServer::Attach(const std::string& displayName) {
  XSetErrorHandler(IgnoreXError);
  std::unique_ptr<XServer> server(new XServer(nullptr));
  // Skips a leading colon, and atoi stops at the first non-digit: ":1.0" gives 1.
  server->number_ = std::atoi(displayName.c_str() + (displayName[0] == ':'));
  server->display_ = XOpenDisplay(displayName.c_str());
  if (!server->display_) {
    server->error_ = "cannot connect to " + displayName;
    return server;
  }
  server->width_ = DisplayWidth(server->display_, 0);
  server->height_ = DisplayHeight(server->display_, 0);
  return server;
}

XServer::~XServer() {
  if (display_) XCloseDisplay(display_);
  // Guards attached servers and failed forks: kill with -1 would signal every process this user
  // may reach.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // waitpid also reaps the child, so no zombie is left behind.
  const bool ended = WaitFor(
      [this] { return waitpid(pid_, nullptr, WNOHANG) == pid_; }, 5000ms);
  if (!ended) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void XServer::ReadSize() const {
  if (!display_) return;
  Window root = 0;
  int x = 0, y = 0;
  unsigned int width = 0, height = 0, border = 0, depth = 0;
  if (XGetGeometry(display_, DefaultRootWindow(display_), &root, &x, &y, &width,
                   &height, &border, &depth)) {
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
  }
}

int XServer::width() const {
  ReadSize();
  return width_;
}

int XServer::height() const {
  ReadSize();
  return height_;
}

std::string XServer::DisplayName() const {
  return ":" + std::to_string(number_);
}

std::vector<TopWindow> XServer::MappedWindows() const {
  return ListWindows(false);
}

std::vector<TopWindow> XServer::WindowsOnScreen() const {
  return ListWindows(true);
}

std::vector<TopWindow> XServer::ListWindows(bool unmappedToo) const {
  std::vector<TopWindow> result;
  Display* d = display_;
  Window rootReturn = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &rootReturn, &parent, &children,
                  &count)) {
    return result;
  }
  // The screen as it is now, should its resolution have changed.
  const int screenWidth = width(), screenHeight = height();
  for (unsigned int i = 0; i < count; ++i) {
    const Window w = children[i];
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) ||
        (a.map_state != IsViewable && !unmappedToo)) {
      continue;
    }
    TopWindow t;
    t.id = w;
    t.viewable = a.map_state == IsViewable;
    Window child = 0;
    if (!XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &t.x, &t.y,
                               &child)) {
      continue;
    }
    t.width = a.width;
    t.height = a.height;
    // A window wholly off the screen shows nothing (the game keeps pooled
    // windows mapped there).
    if (t.x + t.width <= 0 || t.y + t.height <= 0 || t.x >= screenWidth ||
        t.y >= screenHeight) {
      continue;
    }
    t.overrideRedirect = a.override_redirect;
    t.name = GetName(d, w);
    t.utf8Name = GetUtf8Property(d, w, "_NET_WM_NAME");
    XClassHint hint{};
    if (XGetClassHint(d, w, &hint)) {
      if (hint.res_class) t.wmClass = hint.res_class;
      XFree(hint.res_name);
      XFree(hint.res_class);
    }
    Bool bShaped = False, cShaped = False;
    int xb, yb, xc, yc;
    unsigned int wb, hb, wc, hc;
    if (XShapeQueryExtents(d, w, &bShaped, &xb, &yb, &wb, &hb, &cShaped, &xc,
                           &yc, &wc, &hc)) {
      t.shaped = bShaped;
    }
    int n = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(d, w, ShapeBounding, &n, &ordering);
    for (int k = 0; k < n; ++k) {
      t.shape.push_back(
          {rects[k].x, rects[k].y, rects[k].width, rects[k].height});
    }
    if (rects) XFree(rects);
    result.push_back(std::move(t));
  }
  if (children) XFree(children);
  return result;
}

// Takes a new snapshot on each call, so it can be polled from WaitFor. When several windows match,
// the lowest in the stack is returned.
std::optional<TopWindow> XServer::FindWindow(
    const std::function<bool(const TopWindow&)>& match) const {
  for (TopWindow& w : MappedWindows()) {
    if (match(w)) return std::move(w);
  }
  return std::nullopt;
}

// Starts from the window's own shape and clears what later entries of stack cover. A 4x1 window at
// (100, 100) under an unshaped one at (102, 100) keeps its first two pixels if the upper one is at
// least two wide. Take window and stack from the same snapshot, since the stored positions are
// compared.
Mask XServer::VisibleMask(const TopWindow& window,
                          const std::vector<TopWindow>& stack) {
  Mask m = window.ShapeMask();
  auto self = std::find_if(stack.begin(), stack.end(), [&](const TopWindow& t) {
    return t.id == window.id;
  });
  // A window that is not in the stack counts as uncovered.
  if (self == stack.end()) return m;
  for (auto above = self + 1; above != stack.end(); ++above) {
    for (int y = 0; y < window.height; ++y) {
      for (int x = 0; x < window.width; ++x) {
        if (m.At(x, y) && above->Covers(window.x + x, window.y + y)) {
          m.Set(x, y, false);
        }
      }
    }
  }
  return m;
}

Image XServer::GrabFrom(XId drawable, int originX, int originY, int x, int y,
                        int width, int height) const {
  Image img;
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  ReadSize();
  const int x1 = std::min(width_, x + width),
            y1 = std::min(height_, y + height);
  img.x = x0;
  img.y = y0;
  img.width = std::max(0, x1 - x0);
  img.height = std::max(0, y1 - y0);
  if (img.width == 0 || img.height == 0) return img;
  // A window gone since it was listed is an error the handler skips.
  XImage* xi = XGetImage(display_, drawable, x0 - originX, y0 - originY,
                         static_cast<unsigned>(img.width),
                         static_cast<unsigned>(img.height), AllPlanes, ZPixmap);
  if (!xi) {
    img.width = img.height = 0;
    return img;
  }
  // Each channel's mask tells where it sits in a pixel; scale to 8 bits.
  auto channel = [](unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0u;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long max = mask >> shift;
    return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / max);
  };
  img.rgb.resize(static_cast<std::size_t>(img.width * img.height));
  for (int row = 0; row < img.height; ++row) {
    for (int col = 0; col < img.width; ++col) {
      const unsigned long p = XGetPixel(xi, col, row);
      img.rgb[static_cast<std::size_t>(row * img.width + col)] =
          channel(p, xi->red_mask) << 16 | channel(p, xi->green_mask) << 8 |
          channel(p, xi->blue_mask);
    }
  }
  XDestroyImage(xi);
  return img;
}

Image XServer::Grab(int x, int y, int width, int height) const {
  if (view_ != nullptr) return view_->Grab(x, y, width, height);
  return GrabFrom(DefaultRootWindow(display_), 0, 0, x, y, width, height);
}

Image XServer::GrabOwn(const TopWindow& window) const {
  return GrabFrom(window.id, window.x, window.y, window.x, window.y,
                  window.width, window.height);
}

Image XServer::Grab(const TopWindow& window) const {
  return Grab(window.x, window.y, window.width, window.height);
}

Image XServer::GrabScreen() const { return Grab(0, 0, width(), height()); }

void XServer::MoveMouse(int x, int y) const {
  if (view_ != nullptr) return view_->MoveMouse(x, y);
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  XSync(display_, False);
}

void XServer::ButtonDown(int button) const {
  if (view_ != nullptr) return view_->ButtonDown(button);
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True,
                       CurrentTime);
  XSync(display_, False);
}

void XServer::ButtonUp(int button) const {
  if (view_ != nullptr) return view_->ButtonUp(button);
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False,
                       CurrentTime);
  XSync(display_, False);
}

void XServer::Click(int x, int y, int button) const {
  MoveMouse(x, y);
  ButtonDown(button);
  ButtonUp(button);
  if (button != kRightButton) ParkPointer();
}

void XServer::TapKey(const std::string& keysym) const {
  if (view_ != nullptr) return view_->TapKey(keysym);
  const KeySym sym = XStringToKeysym(keysym.c_str());
  const KeyCode code = XKeysymToKeycode(display_, sym);
  if (sym == NoSymbol || code == 0) return;
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XSync(display_, False);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  XSync(display_, False);
}

void XServer::SetWorkArea(int x, int y, int width, int height) const {
  // Format 32 properties are passed as longs, whatever their size.
  const long area[4] = {x, y, width, height};
  XChangeProperty(display_, DefaultRootWindow(display_),
                  XInternAtom(display_, "_NET_WORKAREA", False), XA_CARDINAL,
                  32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(area), 4);
  XSync(display_, False);
}

// Xlib reads this property when a client connects, so set it before starting the program that
// should see it.
void XServer::SetResources(const std::string& resources) const {
  XChangeProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER,
                  XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources.data()),
                  static_cast<int>(resources.size()));
  XSync(display_, False);
}

XId XServer::FocusedWindow() const {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  // PointerRoot is a special value, not a window id, so it is folded into 0 like None.
  return focus == PointerRoot ? 0 : focus;
}

// ---------------------------------------------------------------------------
// Processes

std::string ExitStatus::Describe() const {
  if (exited) return "exit status " + std::to_string(code);
  return std::string("killed by signal ") + std::to_string(signal) + " (" +
         strsignal(signal) + ")";
}

std::vector<std::string> Environment(
    const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // Changed names are left out here and added below, so each appears once with its new value;
    // those with nullopt stay out. An empty string is still a value and gives "NAME=".
    if (changes.count(name) == 0) env.push_back(entry);
  }
  for (const auto& [name, value] : changes) {
    if (value) env.push_back(name + "=" + *value);
  }
  return env;
}

Process::Process(const std::vector<std::string>& argv,
                 const std::string& folder, const std::vector<std::string>& env,
                 const std::string& stdoutPath, const std::string& stderrPath)
    : stdoutPath_(stdoutPath), stderrPath_(stderrPath) {
  CStrings args(argv);
  // env is the program's whole environment, not an addition; build it with Environment() to
  // inherit this process's variables.
  CStrings envp(env);
  // A bare program name is looked up on the PATH; a path with a slash is
  // taken as it is.
  const pid_t parent = getpid();
  // started() reports only that fork worked. A program that cannot be run shows up later as exit
  // status 127.
  pid_ = fork();
  if (pid_ == 0) {
    ExecChild(parent, folder.c_str(), stdoutPath.c_str(), stderrPath.c_str(),
              args.data(), envp.data(), -1);
  }
}

Process::~Process() {
  if (pid_ > 0 && !status_) {
    // The whole group: a launcher (a shell, Wine) may have started others.
    kill(-pid_, SIGKILL);
    // The child may not have reached setpgid yet; then its group does not exist and the call above
    // fails, but this one still hits it.
    kill(pid_, SIGKILL);
    Reap(true);
  }
}

void Process::Reap(bool block) {
  // Once the child is reaped its pid may be given to another process, so it is not waited for
  // again.
  if (pid_ <= 0 || status_) return;
  int status = 0;
  const pid_t r = waitpid(pid_, &status, block ? 0 : WNOHANG);
  // waitpid returns 0 while the child runs, which leaves status_ empty.
  if (r == pid_) status_ = FromWaitStatus(status);
}

// Reaps as a side effect, so status() can change from empty to set through this call.
bool Process::Running() {
  Reap(false);
  return pid_ > 0 && !status_;
}

std::optional<ExitStatus> Process::WaitExit(std::chrono::milliseconds limit) {
  // The result can be ignored, because status_ is still empty when the time runs out.
  WaitFor([this] { return !Running(); }, limit);
  return status_;
}

void Process::Signal(int sig) {
  // Running reaps first, so a pid that has already been collected is not signalled. Only the
  // program itself gets the signal, not its group.
  if (Running()) kill(pid_, sig);
}

std::string Process::Stdout() const { return ReadFile(stdoutPath_); }
std::string Process::Stderr() const { return ReadFile(stderrPath_); }

// ---------------------------------------------------------------------------
// Files

TempFolder::TempFolder(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs a writable buffer with a terminating
  // null.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data())) path_ = buf.data();
}

TempFolder::~TempFolder() {
  // An empty path_ means that mkdtemp failed and there is nothing to remove.
  if (keep_ || path_.empty()) return;
  std::error_code ec;
  // The error_code overload reports failures without a filesystem exception, which must not leave
  // a destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::File(const std::string& name) const {
  return path_ + "/" + name;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool CopyExecutable(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::copy_file(
      from, to, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return false;
  // Adds the owner's bits and keeps the others: a copy with mode 0644 ends up as 0744.
  std::filesystem::permissions(to, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  return !ec;
}

}  // namespace e2e
