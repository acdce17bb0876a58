// Every text that a window gives a box of its own (the version window's
// labels and button, the counter panel's counters) fits that box in every
// language of the catalogs, measured in its font as the Qt backend draws
// it, at the scale of this process (PMK_SCALE; CTest runs it at 1, 2 and
// 3): on one line, as wide and as high as the box. A text that does not
// fit is to be shortened in its catalog. The balloon, the menu and the
// message box grow with their texts and need no check.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/common/catalogs.h"
#include "shapes/pictures.h"
#include "shapes/shapes.h"
#include "shell/shell.h"
#include "tests/qt/fixture.h"

namespace {

struct Box {
  std::string where, text;
  int textWidth = 0, textHeight = 0;  // what the text needs, in pixels
  int width = 0, height = 0;          // what its box gives
};

Box LabelBox(const std::string& where, const QLabel* label) {
  const QFontMetrics metrics(label->font());
  return {where,
          label->text().toStdString(),
          metrics.horizontalAdvance(label->text()),
          metrics.height(),
          label->width(),
          label->height()};
}

// A button's text keeps the style's margin on each side.
Box ButtonBox(const std::string& where, const QPushButton* button) {
  const QFontMetrics metrics(button->font());
  const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin);
  return {where,
          button->text().toStdString(),
          metrics.horizontalAdvance(button->text()) + 2 * margin,
          metrics.height(),
          button->width(),
          button->height()};
}

void Collect(const std::string& window, QWidget* widget,
             std::vector<Box>* boxes) {
  for (const QLabel* label : widget->findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) boxes->push_back(LabelBox(window, label));
  }
  for (const QPushButton* button : widget->findChildren<QPushButton*>()) {
    boxes->push_back(ButtonBox(window, button));
  }
}

// The boxes of the version window, read while it is open.
std::vector<Box> VersionWindowBoxes() {
  std::vector<Box> boxes;
  qtt::Rescue rescue;
  qtt::Soon([&boxes] {
    QWidget* window = QApplication::activeModalWidget();
    if (window == nullptr) return;
    Collect("the version window", window, &boxes);
    window->close();
  });
  pmk::frm_Version::ShowModal();
  EXPECT_FALSE(rescue.Fired()) << "the version window did not close";
  return boxes;
}

// The panel's presses go nowhere here: only its boxes are measured.
class NoSession final : public pmk::Listener {
 public:
  pmk::Outcome Tell(const pmk::Input&) override { return {}; }
};

std::vector<Box> CounterPanelBoxes() {
  pmk::LoadShapes();  // the panel is cut to its outline
  std::vector<Box> boxes;
  NoSession session;
  Collect("the counter panel",
          qtb::WidgetOf(pmk::frmCtrl::Instance(session).hWnd), &boxes);
  pmk::frmCtrl::Unload();
  return boxes;
}

class FitTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qtt::StartBackend());
    const char* scale = std::getenv("PMK_SCALE");
    ASSERT_NE(scale, nullptr) << "CTest sets PMK_SCALE";
    ASSERT_EQ(platform::Scale(), std::atoi(scale));
    setenv("LANGUAGE", GetParam(), 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    platform::detail::UseCatalogFolder(PMK_TEST_LOCALEDIR);
  }
  void TearDown() override { platform::detail::UseCatalogFolder(""); }
};

TEST_P(FitTest, EveryTextFitsItsBox) {
  std::vector<Box> boxes = VersionWindowBoxes();
  ASSERT_EQ(boxes.size(), 4u) << "three labels and the OK button";
  for (Box& box : CounterPanelBoxes()) boxes.push_back(box);
  ASSERT_EQ(boxes.size(), 6u) << "and the two counters";
  for (const Box& box : boxes) {
    SCOPED_TRACE(box.where + ": \"" + box.text + "\"");
    EXPECT_LE(box.textWidth, box.width) << "too wide";
    EXPECT_LE(box.textHeight, box.height) << "too high";
  }
}

// The game's pictures and windows go before the QApplication does.
class Backend : public ::testing::Environment {
 public:
  void TearDown() override {
    pmk::frmMenu::Unload();
    pmk::ReleasePictures();
    platform::Shutdown();
  }
};
const ::testing::Environment* const kBackend =
    ::testing::AddGlobalTestEnvironment(new Backend);

// The catalogs' languages (po/LINGUAS) and Japanese, the texts' own.
INSTANTIATE_TEST_SUITE_P(Languages, FitTest,
                         ::testing::Values("ja", PMK_TEST_LANGUAGES),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           return std::string(p.param);
                         });

}  // namespace
