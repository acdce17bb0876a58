// Build-time tool: writes the game's icon as PNG files for the desktop's
// icon theme, from the same pixel grid the version window shows.
// Usage: make_icon <size> <out.png> [<size> <out.png> ...]
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "shapes/pictures.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 == 0) {
    std::fputs("usage: make_icon <size> <out.png> ...\n", stderr);
    return 2;
  }
  const pmk::PixelGrid& grid = pmk::IconGrid();
  QImage image(grid.width, grid.height, QImage::Format_ARGB32);
  for (int y = 0; y < grid.height; ++y)
    for (int x = 0; x < grid.width; ++x) image.setPixel(x, y, grid.At(x, y));
  for (int i = 1; i + 1 < argc; i += 2) {
    const int size = std::atoi(argv[i]);
    // Whole multiples keep the pixel art sharp.
    const QImage scaled =
        image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (size <= 0 || !scaled.save(QString::fromLocal8Bit(argv[i + 1]), "PNG")) {
      std::fprintf(stderr, "make_icon: cannot write %s\n", argv[i + 1]);
      return 1;
    }
  }
  return 0;
}
