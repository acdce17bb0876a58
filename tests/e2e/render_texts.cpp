// Draws a text as the game's own code draws it, with the Qt backend on
// Qt's offscreen platform, and writes the picture as a PPM file: the
// reference an end-to-end test compares the screen with.
//
// Usage: e2e_render_texts balloon TEXT OUT.ppm   the balloon's centre piece
//        e2e_render_texts box TEXT OUT.ppm       a message box titled PMK
//        e2e_render_texts menu ITEM,ITEM,... OUT.ppm
//            a popup menu: a submenu ITEM, a separator, ITEM, a separator,
//            ITEM, as the game's menu is made
//        e2e_render_texts version - OUT.ppm     the version window
// With PMK_RENDER_CATALOGS naming the catalogs' folder, the language the
// variables choose picks the faces, as in the game.
#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "balloon/balloon.h"
#include "platform/common/catalogs.h"
#include "platform/platform.h"
#include "platform/qt/test_access.h"
#include "shell/shell.h"

namespace {

bool WritePpm(const QImage& picture, const char* path) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << image.width() << " " << image.height() << "\n255\n";
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      const char rgb[3] = {static_cast<char>(qRed(c)),
                           static_cast<char>(qGreen(c)),
                           static_cast<char>(qBlue(c))};
      out.write(rgb, 3);
    }
  }
  return static_cast<bool>(out);
}

// Grabs what `find` gives once the blocking call that follows has shown
// it, then closes it.
void GrabSoon(QWidget* (*find)(), const char* path, bool* written) {
  QTimer::singleShot(200, qApp, [find, path, written] {
    if (QWidget* w = find()) {
      *written = WritePpm(w->grab().toImage(), path);
      w->close();
    }
  });
}

std::vector<std::string> Split(const std::string& items) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = items.find(',', at);
    out.push_back(items.substr(at, comma - at));
    if (comma == std::string::npos) return out;
    at = comma + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs(
        "usage: e2e_render_texts balloon|box|menu|version TEXT OUT.ppm\n",
        stderr);
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!platform::Init(argc, argv)) return 1;
  // After Init, which looks for catalogs beside this program.
  if (const char* catalogs = std::getenv("PMK_RENDER_CATALOGS"))
    platform::detail::UseCatalogFolder(catalogs);
  const std::string mode = argv[1], text = argv[2];
  const char* out = argv[3];
  bool written = false;
  if (mode == "balloon") {
    pmk::ShowBalloon(text, 810, 10000, 0);
    platform::DoEvents();
    written = WritePpm(
        qtb::WidgetOf(pmk::frmC::Instance().hWnd)->grab().toImage(), out);
    pmk::HideBalloon();
  } else if (mode == "box") {
    GrabSoon([] { return QApplication::activeModalWidget(); }, out, &written);
    platform::MessageBox(text, "PMK");
  } else if (mode == "menu") {
    const std::vector<std::string> items = Split(text);
    if (items.size() != 3) return 2;
    platform::HMENU menu = platform::CreatePopupMenu();
    platform::HMENU sub = platform::CreatePopupMenu();
    for (int i = 0; i < 5; ++i) platform::AppendMenuItem(sub, "", [] {});
    platform::AppendSubmenu(menu, items[0], sub);
    platform::AppendMenuSeparator(menu);
    platform::AppendMenuItem(menu, items[1], [] {});
    platform::AppendMenuSeparator(menu);
    platform::AppendMenuItem(menu, items[2], [] {});
    GrabSoon([] { return QApplication::activePopupWidget(); }, out, &written);
    platform::TrackPopupMenu(menu);
    platform::DestroyMenu(menu);
  } else if (mode == "version") {
    GrabSoon([] { return QApplication::activeModalWidget(); }, out, &written);
    pmk::frm_Version::ShowModal();
  }
  platform::Shutdown();
  return written ? 0 : 1;
}
