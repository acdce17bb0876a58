// The Qt backend's life cycle and its links to the system: start-up (the
// display check, the QApplication, SIGTERM), shutdown, screen metrics, the
// tick count, the event pump with its idle work, the clock and the
// executable's folder. Windows live in windows.cpp (with resident.cpp,
// watch.cpp and window_hooks.cpp), their pool in pool.cpp, controls and
// text in controls.cpp, pictures, cursors, menus and message boxes in
// objects.cpp, the font faces in fonts.cpp, mouse presses in input.cpp, the
// Xlib calls in x11.cpp.
#include <QtGui/qguiapplication_platform.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/common/catalogs.h"
#include "platform/common/scale.h"
#include "platform/qt/internal.h"
#include "platform/qt/work_area.h"
#include "platform/qt/x11.h"

namespace qtb {

QString ToQString(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QColor ToColor(std::uint32_t rgb) {
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

bool HaveApp() { return QApplication::instance() != nullptr; }

namespace {

// The QApplication keeps references to argc and argv for its whole life.
int g_argc = 0;
std::vector<char*> g_argv;
std::unique_ptr<QApplication> g_app;

// Idle work begins once the game has waited this long, so that what it has
// just shown is painted first.
constexpr int kIdleSettleMs = 30;
QTimer* g_idleTimer = nullptr;  // a child of the QApplication
bool g_idleDue = false;

// SIGTERM (and SIGINT) write a byte to this pipe; a QSocketNotifier on its
// read end ends the program from inside the event loop, where hiding the
// windows and talking to the X server is safe.
int g_signalPipe[2] = {-1, -1};
QSocketNotifier* g_signalNotifier = nullptr;

void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(g_signalPipe[1], &byte, 1);
  errno = saved;
}

void InstallSignalHandlers() {
  if (g_signalPipe[0] < 0 && pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_signalPipe[0] = g_signalPipe[1] = -1;
    return;  // the default action stays: the process just ends
  }
  g_signalNotifier =
      new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read);
  QObject::connect(g_signalNotifier, &QSocketNotifier::activated, [] {
    HideAllAndFlush();
    _exit(0);
  });
  struct sigaction action {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

// Qt ends the process with exit(1) when the X connection breaks (the
// server died, the session ended), and so does Xlib's default handler. The
// exit handlers would then destroy the QApplication, whose windows cannot
// be torn down without the server, and the process would crash on its way
// out. Registered once the QApplication exists, this runs before that
// destruction and ends the process at once in that case. No stored data is
// at risk: the high-score file is only ever replaced whole.
void EndAtOnceWithoutTheServer() {
  auto* x11 = g_app
                  ? g_app->nativeInterface<QNativeInterface::QX11Application>()
                  : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (connection == nullptr || xcb_connection_has_error(connection) == 0) {
    return;
  }
  std::fputs("pmk: the X display went away; the game ends\n", stderr);
  std::fflush(nullptr);
  _exit(1);
}

void RemoveSignalHandlers() {
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  delete g_signalNotifier;
  g_signalNotifier = nullptr;
}

// Whether Qt will talk to an X server: the xcb platform, named or by
// default. Other platforms (offscreen for the tests) need no display.
bool UsesX11() {
  const char* qpa = std::getenv("QT_QPA_PLATFORM");
  return qpa == nullptr || *qpa == '\0' || QByteArray(qpa).startsWith("xcb");
}

// Whether a QT_QPA_PLATFORM value names a Wayland platform ("wayland",
// "wayland-egl", with or without arguments after a colon) alone or first
// in its list of platforms to try.
bool AsksForWaylandFirst(const char* qpa) {
  const QByteArray first = QByteArray(qpa).split(';').first().trimmed();
  return first.startsWith("wayland");
}

void PrepareEnvironment() {
  // Scaling off: the game's outlines are device pixels, and a 12 x 12 cell
  // must stay 12 x 12 at any Xft.dpi.
  setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
  unsetenv("QT_SCALE_FACTOR");
  unsetenv("QT_SCREEN_SCALE_FACTORS");
  unsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
  // No MIT-SHM for the backing stores: Qt's xcb plugin would make a shared
  // memory segment for every window (a round trip to the server to create
  // it, another to free it) and wait for the server before repainting one
  // still being read. The game's windows are a few hundred pixels each;
  // sending their pixels costs less.
  setenv("QT_XCB_NO_MITSHM", "1", 0);
  // Native Wayland allows no absolute placement; XWayland does. A Wayland
  // platform asked for first (setup guides for some compositors put
  // "wayland" or "wayland;xcb" in every session) would leave the game
  // unplayable, so it runs on X all the same, and says so when there is an
  // X display to run on; without one Init fails.
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* qpa = std::getenv("QT_QPA_PLATFORM");
  if (qpa != nullptr && AsksForWaylandFirst(qpa)) {
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') {
      std::fprintf(stderr,
                   "pmk: QT_QPA_PLATFORM=%s asks for Wayland; the game needs "
                   "X11 and runs on XWayland (xcb)\n",
                   qpa);
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  } else if (wayland != nullptr && *wayland != '\0' &&
             (qpa == nullptr || *qpa == '\0')) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
}

QScreen* Primary() {
  return HaveApp() ? QGuiApplication::primaryScreen() : nullptr;
}

// The primary monitor's work area. Qt's availableGeometry is it while the
// screen has one monitor; with several, Qt 6.4 gives the monitor's whole
// rectangle (see work_area.h), and the work area is read from the desktop.
QRect PrimaryWorkArea() {
  QScreen* screen = Primary();
  if (screen == nullptr) return QRect(0, 0, 1024, 768);
  if (screen->virtualSiblings().size() < 2) return screen->availableGeometry();
  auto* native = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (native == nullptr) return screen->availableGeometry();
  const auto box = [](const QRect& r) {
    return x11::Box{r.x(), r.y(), r.width(), r.height()};
  };
  const x11::Box area =
      x11::MonitorWorkArea(native->connection(), box(screen->geometry()),
                           box(screen->virtualGeometry()));
  return QRect(area.x, area.y, area.width, area.height);
}

double LogicalDpiY() {
  QScreen* screen = Primary();
  const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
  return dpi > 0 ? dpi : 96.0;
}

// The caption bar height the game counts with: 19 pixels at 96 dpi, times
// the scale.
int CaptionHeight() { return 19 * platform::Scale(); }

// Menus, message boxes and the version window's frame take the
// application's font: at a scale above 1 it is set to the scale times its
// pixel size at 96 dpi, as the game's own fonts are; at scale 1 it stays as
// Qt chose it.
void ScaleApplicationFont() {
  if (platform::Scale() == 1) return;
  QFont font = QApplication::font();
  const double points = font.pointSizeF();
  if (points <= 0) return;  // already in pixels
  font.setPixelSize(platform::detail::FontPixelSize(points));
  QApplication::setFont(font);
}

// Game code ran from no handler: destroyed windows and Qt's own deferred
// deletions can go now.
void CollectAtTopLevel() {
  if (Handles().handlerDepth > 0) return;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  platform::detail::CollectDestroyed();
}

bool IdleWorkLeft() { return !g_fontsChosen || WindowPoolShort(); }

// What the backend does ahead of need while the game waits for input, a
// slice per call: the font faces first, then the window pool. The first
// wait with work left starts a short timer and blocks; from its firing on,
// each wait does one slice. Returns whether it did one; once all is done it
// does nothing (and starts no timer) until windows are taken from the pool
// again.
bool IdleWork() {
  if (!HaveApp() || Handles().handlerDepth > 0 || !IdleWorkLeft()) return false;
  if (!g_idleDue) {
    if (g_idleTimer == nullptr) {
      g_idleTimer = new QTimer(qApp);
      g_idleTimer->setSingleShot(true);
      QObject::connect(g_idleTimer, &QTimer::timeout, [] { g_idleDue = true; });
    }
    if (!g_idleTimer->isActive()) g_idleTimer->start(kIdleSettleMs);
    return false;
  }
  if (!g_fontsChosen) {
    EnsureFonts();
  } else {
    FillWindowPool();
  }
  g_idleDue = IdleWorkLeft();
  return true;
}

}  // namespace

bool IdleWorkPending() { return IdleWorkLeft(); }

void HideAllAndFlush() {
  for (WindowRec* w : Handles().windows) {
    if (w->native) Widget(w)->hide();
  }
  if (auto* x11 =
          g_app ? g_app->nativeInterface<QNativeInterface::QX11Application>()
                : nullptr) {
    x11::Sync(x11->display());
  }
}

void DestroyEverything() {
  platform::detail::DestroyEverything();
  const int depth = std::exchange(Handles().handlerDepth, 0);
  platform::detail::CollectDestroyed();
  DrainWindowPool();
  Handles().handlerDepth = depth;
}

}  // namespace qtb

namespace platform {

bool Init(int argc, char** argv) {
  if (qtb::g_app) return true;
  qtb::PrepareEnvironment();
  if (qtb::UsesX11() && !qtb::x11::CanOpenDisplay()) return false;
  qtb::g_argc = argc > 0 ? argc : 1;
  qtb::g_argv.clear();
  static char kName[] = "pmk";
  for (int i = 0; i < argc; ++i) qtb::g_argv.push_back(argv[i]);
  if (qtb::g_argv.empty()) qtb::g_argv.push_back(kName);
  qtb::g_argv.push_back(nullptr);
  qtb::g_app = std::make_unique<QApplication>(qtb::g_argc, qtb::g_argv.data());
  QApplication::setApplicationName(QStringLiteral("pmk"));
  // The game ends itself; closing its last window must not quit a modal
  // loop that is still running.
  QApplication::setQuitOnLastWindowClosed(false);
  // Qt's own scaling is off; the DPI desktops set (Xft.dpi) is the screen's
  // logical DPI, and the game scales itself by the whole number nearest it.
  detail::InitScale(qtb::LogicalDpiY());
  qtb::ScaleApplicationFont();
  qtb::StartWindowWatch();
  // The build tree's catalogs, or the installed ones.
  detail::UseCatalogFolder(detail::FindCatalogFolder(ExeFolder()));
  qtb::InstallSignalHandlers();
  static const bool endsWithoutTheServer =
      std::atexit(&qtb::EndAtOnceWithoutTheServer) == 0;
  (void)endsWithoutTheServer;
  return true;
}

void Shutdown() {
  if (!qtb::g_app) return;
  qtb::DestroyEverything();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  qtb::RemoveSignalHandlers();
  delete std::exchange(qtb::g_idleTimer, nullptr);
  qtb::g_idleDue = false;
  qtb::x11::EndCompositorWatch();
  qtb::x11::EndWorkAreaWatch();
  qtb::x11::EndFullscreenWatch();
  qtb::g_app.reset();
  qtb::g_fontsChosen = false;
  detail::SetScale(1);
}

void ExitProcess(int code) {
  std::fflush(nullptr);
  qtb::HideAllAndFlush();
  std::_Exit(code);
}

int GetSystemMetrics(int index) {
  QScreen* screen = qtb::Primary();
  const QRect full = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  const QRect work = qtb::PrimaryWorkArea();
  switch (index) {
    case SM_CXSCREEN:
      return full.width();
    case SM_CYSCREEN:
      return full.height();
    case SM_CYCAPTION:
      return qtb::CaptionHeight();
    case SM_CYFULLSCREEN:
      return work.height() - qtb::CaptionHeight();
    default:
      return 0;
  }
}

void GetPrimaryMonitorOrigin(int* x, int* y) {
  QScreen* screen = qtb::Primary();
  const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
  if (x) *x = origin.x();
  if (y) *y = origin.y();
}

// The work area follows _NET_WORKAREA (with several monitors also the
// desktop's per-monitor work areas and the docks' struts) as the panels
// change it.
int GetPrimaryWorkAreaTop() { return qtb::PrimaryWorkArea().top(); }
int GetPrimaryWorkAreaLeft() { return qtb::PrimaryWorkArea().left(); }

double TwipsPerPixelX() { return detail::ScaledTwipsPerPixel(); }
double TwipsPerPixelY() { return detail::ScaledTwipsPerPixel(); }

void GetCursorPos(int* x, int* y) {
  const QPoint at = qtb::HaveApp() ? QCursor::pos() : QPoint();
  if (x) *x = at.x();
  if (y) *y = at.y();
}

DWORD GetTickCount() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<DWORD>(static_cast<std::uint64_t>(ms.count()));
}

void DoEvents() {
  if (!qtb::HaveApp()) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  qtb::CollectAtTopLevel();
}

void WaitForEvents(DWORD timeoutMs) {
  if (!qtb::HaveApp()) return;
  if (timeoutMs == INFINITE) {
    // An endless wait is idle time: one slice of the work ahead, then back
    // to the caller's loop, which pumps what came meanwhile and waits
    // again. Only when there is nothing left to do does the wait block.
    if (qtb::IdleWork()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    } else {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
  } else if (timeoutMs == 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  } else {
    // A precise timer at the deadline wakes the wait at the latest then; the
    // default (coarse) kind may fire several milliseconds early.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.start(static_cast<int>(
        std::min<DWORD>(timeoutMs, static_cast<DWORD>(INT_MAX))));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  qtb::CollectAtTopLevel();
}

LocalTime GetLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                   tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

std::string ExeFolder() {
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return ".";
  path.resize(static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace platform
