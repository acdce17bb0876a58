// The floor under the boards figure: plain Qt, no game, creating and showing
// 100 shaped 12 x 12 top-level windows with the cells' window flags, events
// pumped after every pair, as BuildBoards does. Each run writes the steady
// clock (CLOCK_MONOTONIC, nanoseconds) at its start as one line on standard
// output, so that the X benchmark can time the mappings the server reports
// against it, the same way as the game's.
//
// Usage: pmk_bench_bare_windows <runs>
#include <QApplication>
#include <QPainter>
#include <QRegion>
#include <QThread>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class Cell : public QWidget {
 public:
  Cell()
      : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool |
                             Qt::WindowStaysOnTopHint |
                             Qt::X11BypassWindowManagerHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), QColor(0, 128, 192));
  }
};

// Pumps events for `ms` milliseconds.
void Settle(int ms) {
  const auto end =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication app(argc, argv);
  Settle(300);
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    std::printf("%lld\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(
                        start.time_since_epoch())
                        .count()));
    std::fflush(stdout);
    std::vector<Cell*> cells;
    for (int i = 0; i < 100; ++i) {
      auto* cell = new Cell;
      cell->move(30 + 10 * (i % 50), 600 + 20 * (i / 50) + 2 * (i % 10));
      cell->setFixedSize(12, 12);
      cell->setMask(QRegion(0, 2, 12, 9));
      cell->show();
      cell->raise();
      cells.push_back(cell);
      if (i % 2 == 1) QCoreApplication::processEvents();
    }
    Settle(400);
    for (Cell* cell : cells) delete cell;
    Settle(300);
  }
  return 0;
}
