// What a waiting state would cost if it polled: a Qt program that pumps its
// events, checks the clock and repeats, without ever blocking. The idle
// benchmark measures it beside the game, on the same X server.
//
// Usage: pmk_bench_busy_loop <seconds>
#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cstdlib>

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 12;
  QApplication app(argc, argv);
  // One small window, as the start button state has.
  QWidget window(nullptr, Qt::FramelessWindowHint | Qt::Tool |
                              Qt::X11BypassWindowManagerHint);
  window.setGeometry(200, 200, 80, 21);
  window.show();
  const auto end =
      std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  return 0;
}
