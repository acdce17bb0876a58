// Controls on the Qt backend's windows (labels, images, push buttons; click
// zones are hit tests of their windows, in windows.h) and text
// measuring.
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>
#include <algorithm>

#include "platform/qt/internal.h"

namespace qtb {
namespace {

// Shown with its window, at the record's place.
void Place(ControlRec* c, QWidget* widget) {
  c->native = new platform::NativeControl{widget};
  widget->setGeometry(c->left, c->top, c->width, c->height);
  widget->show();
  ContentChanged(c->parent);
}

// A label takes the mouse over its rectangle and does nothing with it: a
// press there does not reach its window, as a forms toolkit's label that
// handles no events swallows it.
class Label : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
};

QLabel* MakeLabel(ControlRec* c, QWidget* parent) {
  auto* label = new Label(ToQString(c->text), parent);
  label->setFont(MakeFont(c->font));
  QPalette palette = label->palette();
  const QColor colour = ToColor(c->rgb);
  for (auto group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::WindowText, colour);
  }
  label->setPalette(palette);
  label->setAutoFillBackground(false);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QLabel* MakeImage(ControlRec* c, QWidget* parent) {
  auto* image = new QLabel(parent);
  image->setScaledContents(true);
  image->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (c->picture) {
    image->setPixmap(QPixmap::fromImage(c->picture->native->image));
  }
  return image;
}

QPushButton* MakeButton(ControlRec* c, QWidget* parent) {
  auto* button = new QPushButton(ToQString(c->text), parent);
  button->setFont(MakeFont(c->font));
  button->setIcon(QIcon());
  // Only the default button answers Enter; the others must not take the
  // role over when they get the focus.
  button->setAutoDefault(c->isDefault);
  button->setDefault(c->isDefault);
  QObject::connect(button, &QPushButton::clicked, [c] {
    if (LiveControl(c)) RunHandler(c->onClick);
  });
  return button;
}

// Text lines as the game writes them; measured one by one.
QStringList Lines(const std::string& text) {
  return ToQString(text).split(QLatin1Char('\n'));
}

}  // namespace
}  // namespace qtb

namespace platform::hooks {

void CreateNativeControl(ControlRec* c) {
  QWidget* parent = qtb::Widget(c->parent);
  switch (c->kind) {
    case ControlKind::Label:
      qtb::Place(c, qtb::MakeLabel(c, parent));
      return;
    case ControlKind::Image:
      qtb::Place(c, qtb::MakeImage(c, parent));
      return;
    case ControlKind::Button:
      qtb::Place(c, qtb::MakeButton(c, parent));
      return;
    case ControlKind::Zone:
      // No widget: its window tests presses against it (windows.h), so
      // the window is all Qt shows.
      c->native = new platform::NativeControl{nullptr};
      qtb::ZonesAdded(c->parent);
      return;
  }
}

void ControlTextChanged(ControlRec* c) {
  if (c->kind == ControlKind::Label) {
    static_cast<QLabel*>(c->native->widget)->setText(qtb::ToQString(c->text));
  } else if (c->kind == ControlKind::Button) {
    static_cast<QPushButton*>(c->native->widget)
        ->setText(qtb::ToQString(c->text));
  }
  qtb::ContentChanged(c->parent);
}

int TextWidthPx(const Font& font, const std::string& text) {
  if (!qtb::HaveApp()) return 0;
  const QFontMetrics metrics(qtb::MakeFont(font));
  int widest = 0;
  for (const QString& line : qtb::Lines(text)) {
    widest = std::max(widest, metrics.horizontalAdvance(line));
  }
  return widest;
}

int TextHeightPx(const Font& font, const std::string& text) {
  if (!qtb::HaveApp()) return 0;
  const QFontMetrics metrics(qtb::MakeFont(font));
  return static_cast<int>(qtb::Lines(text).size()) * metrics.height();
}

}  // namespace platform::hooks
