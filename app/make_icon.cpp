// Build-time tool: writes the game's icon from the same pixel grid the
// version window shows, scaled nearest neighbour: PNG files for the
// desktop's icon theme, and the icon file of pmk.exe (app/pmk.ico, kept in
// the tree because the Windows cross build has no host tool to make it).
// Usage: make_icon <size> <out.png> ... | <size>,<size>,... <out.ico> ...
// An .ico holds one PNG image per size, as Windows Vista and later read.
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include "shapes/pictures.h"

namespace {

QImage Scaled(const QImage& image, int size) {
  return image.scaled(size, size, Qt::IgnoreAspectRatio,
                      Qt::FastTransformation);
}

void PutLe(QByteArray* out, unsigned value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out->append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The ICO layout: a 6-byte header (0, type 1, count), one 16-byte entry per
// image (width and height, 0 meaning 256; colours 0; planes 1; 32 bits;
// size and offset of the image data), then the PNG data of each image.
bool WriteIco(const QImage& image, const QStringList& sizes,
              const QString& path) {
  QList<QByteArray> pngs;
  for (const QString& size : sizes) {
    const int n = size.toInt();
    if (n <= 0 || n > 256) return false;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!Scaled(image, n).save(&buffer, "PNG")) return false;
    pngs.append(png);
  }
  QByteArray ico;
  PutLe(&ico, 0, 2);
  PutLe(&ico, 1, 2);
  PutLe(&ico, static_cast<unsigned>(pngs.size()), 2);
  unsigned offset = 6 + 16 * static_cast<unsigned>(pngs.size());
  for (int i = 0; i < pngs.size(); ++i) {
    const int n = sizes[i].toInt();
    PutLe(&ico, n == 256 ? 0 : static_cast<unsigned>(n), 1);
    PutLe(&ico, n == 256 ? 0 : static_cast<unsigned>(n), 1);
    PutLe(&ico, 0, 2);
    PutLe(&ico, 1, 2);
    PutLe(&ico, 32, 2);
    PutLe(&ico, static_cast<unsigned>(pngs[i].size()), 4);
    PutLe(&ico, offset, 4);
    offset += static_cast<unsigned>(pngs[i].size());
  }
  for (const QByteArray& png : pngs) ico.append(png);
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(ico) == ico.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 == 0) {
    std::fputs(
        "usage: make_icon <size> <out.png> ... | "
        "<size>,<size>,... <out.ico> ...\n",
        stderr);
    return 2;
  }
  const pmk::PixelGrid& grid = pmk::IconGrid();
  QImage image(grid.width, grid.height, QImage::Format_ARGB32);
  for (int y = 0; y < grid.height; ++y)
    for (int x = 0; x < grid.width; ++x) image.setPixel(x, y, grid.At(x, y));
  for (int i = 1; i + 1 < argc; i += 2) {
    const QString path = QString::fromLocal8Bit(argv[i + 1]);
    bool ok = false;
    if (path.endsWith(".ico")) {
      ok = WriteIco(image, QString::fromLatin1(argv[i]).split(','), path);
    } else {
      const int size = std::atoi(argv[i]);
      ok = size > 0 && Scaled(image, size).save(path, "PNG");
    }
    if (!ok) {
      std::fprintf(stderr, "make_icon: cannot write %s\n", argv[i + 1]);
      return 1;
    }
  }
  return 0;
}
