// The floor under the boards figure: plain Qt, no game, creating and showing
// 100 shaped 12 x 12 top-level windows with the cells' window flags, events
// pumped after every pair, as BuildBoards does. Each run writes the steady
// clock (CLOCK_MONOTONIC, nanoseconds) at its start as one line on standard
// output, so that the X benchmark can time the mappings the server reports
// against it, the same way as the game's.
//
//
// With "hold" it shows the 100 windows once, writes "shown" and keeps them
// until it is ended: the floor under a stage's memory. "hold texts" adds
// what a stage draws in type: a 73 x 33 panel with two labels of digits
// and a balloon's line in the Japanese face the game stands in with, at
// the game's 11 pixels.
//
// Usage: pmk_bench_bare_windows <runs> | hold [texts]
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QRegion>
#include <QThread>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A line of type on a window of its own, as the balloon's middle shows it.
class Line : public Cell {
 public:
  explicit Line(const QString& text) : text_(text) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text_);
  }

 private:
  QString text_;
};

std::vector<QWidget*> MakeCells() {
  std::vector<QWidget*> cells;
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
  return cells;
}

int Hold(bool texts) {
  std::vector<QWidget*> windows = MakeCells();
  if (texts) {
    QFont face(QStringLiteral("IPAPGothic"));
    face.setPixelSize(11);
    auto* panel = new Cell;
    panel->setGeometry(400, 500, 73, 33);
    for (int i = 0; i < 2; ++i) {
      auto* label = new QLabel(QStringLiteral("03"), panel);
      label->setFont(face);
      label->setGeometry(4 + 57 * i, 16, 15, 17);
    }
    panel->show();
    auto* line = new Line(QString::fromUtf8("あと2隻セットしてください"));
    line->setFont(face);
    line->setGeometry(30, 560, 160, 16);
    line->show();
    windows.push_back(panel);
    windows.push_back(line);
  }
  Settle(400);
  std::puts("shown");
  std::fflush(stdout);
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  const bool hold = argc > 1 && std::strcmp(argv[1], "hold") == 0;
  const int runs = argc > 1 && !hold ? std::atoi(argv[1]) : 5;
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication app(argc, argv);
  Settle(300);
  if (hold) return Hold(argc > 2 && std::strcmp(argv[2], "texts") == 0);
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    std::printf("%lld\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(
                        start.time_since_epoch())
                        .count()));
    std::fflush(stdout);
    const std::vector<QWidget*> cells = MakeCells();
    Settle(400);
    for (QWidget* cell : cells) delete cell;
    Settle(300);
  }
  return 0;
}
