// Controls on the Qt backend's windows (labels, images, push buttons, click
// zones) and text measuring.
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

// A transparent area over its window that takes the mouse: presses with
// their button, shift state and place, and clicks of the left button.
class ClickZone : public QWidget {
 public:
  // A child widget that fills no background and paints nothing: its window
  // shows through.
  ClickZone(QWidget* parent, ControlRec* rec) : QWidget(parent), rec_(rec) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    if (!LiveControl(rec_)) return;
    const int button = ButtonCode(event->button());
    if (button == 0) return;
    if (button == platform::kLeftButton) leftDown_ = true;
    const QPoint at = event->position().toPoint();
    RunHandler(rec_->onDown, button, ShiftState(event->modifiers()),
               at.x() * platform::TwipsPerPixelX(),
               at.y() * platform::TwipsPerPixelY());
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    if (!LiveControl(rec_) || event->button() != Qt::LeftButton) return;
    const bool pressed = std::exchange(leftDown_, false);
    if (pressed && rect().contains(event->position().toPoint())) {
      RunHandler(rec_->onClick);
    }
  }

 private:
  ControlRec* rec_;
  bool leftDown_ = false;
};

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

QRect PixelRect(double left, double top, double width, double height) {
  return QRect(platform::TwipsToPixelsX(left), platform::TwipsToPixelsY(top),
               std::max(0, platform::TwipsToPixelsX(width)),
               std::max(0, platform::TwipsToPixelsY(height)));
}

// A new control of a live window; its widget comes with Place.
ControlRec* NewControl(WindowRec* w, const char* kind) {
  auto* c = new ControlRec;
  c->parent = w;
  c->kind = kind;
  w->controls.push_back(c);
  S().liveControls.insert(c);
  return c;
}

void Place(ControlRec* c, QWidget* widget, double left, double top,
           double width, double height) {
  c->widget = widget;
  widget->setGeometry(PixelRect(left, top, width, height));
  widget->show();  // shown with its window
}

// Text lines as the game writes them; measured one by one.
QStringList Lines(const std::string& text) {
  return ToQString(text).split(QLatin1Char('\n'));
}

}  // namespace
}  // namespace qtb

namespace platform {

using qtb::LiveControl;
using qtb::LiveWindow;

HCTL CreateLabel(HWND parent, double left, double top, double width,
                 double height, const std::string& text, const Font& font,
                 std::uint32_t textRgb) {
  WindowRec* w = LiveWindow(parent);
  if (!w) return nullptr;
  auto* label = new qtb::Label(qtb::ToQString(text), w->widget);
  label->setFont(qtb::MakeFont(font));
  QPalette palette = label->palette();
  const QColor colour = qtb::ToColor(textRgb);
  for (auto group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::WindowText, colour);
  }
  label->setPalette(palette);
  label->setAutoFillBackground(false);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  ControlRec* c = qtb::NewControl(w, "label");
  qtb::Place(c, label, left, top, width, height);
  c->text = text;
  return c;
}

void SetControlText(HCTL control, const std::string& text) {
  ControlRec* c = LiveControl(control);
  if (!c) return;
  c->text = text;
  if (auto* label = dynamic_cast<QLabel*>(c->widget)) {
    if (c->kind == "label") label->setText(qtb::ToQString(text));
  } else if (auto* button = dynamic_cast<QPushButton*>(c->widget)) {
    button->setText(qtb::ToQString(text));
  }
}

const std::string& GetControlText(HCTL control) {
  static const std::string kNone;
  ControlRec* c = LiveControl(control);
  return c ? c->text : kNone;
}

HCTL CreateImage(HWND parent, double left, double top, double width,
                 double height, HPICTURE picture) {
  WindowRec* w = LiveWindow(parent);
  if (!w) return nullptr;
  auto* image = new QLabel(w->widget);
  image->setScaledContents(true);
  image->setAttribute(Qt::WA_TransparentForMouseEvents);
  PictureRec* p = qtb::LivePicture(picture);
  if (p) image->setPixmap(QPixmap::fromImage(p->image));
  ControlRec* c = qtb::NewControl(w, "image");
  qtb::Place(c, image, left, top, width, height);
  if (p) c->text = p->name;
  return c;
}

HCTL CreateButton(HWND parent, double left, double top, double width,
                  double height, const std::string& text, const Font& font,
                  bool isDefault, ClickHandler onClick) {
  WindowRec* w = LiveWindow(parent);
  if (!w) return nullptr;
  auto* button = new QPushButton(qtb::ToQString(text), w->widget);
  button->setFont(qtb::MakeFont(font));
  button->setIcon(QIcon());
  // Only the default button answers Enter; the others must not take the
  // role over when they get the focus.
  button->setAutoDefault(isDefault);
  button->setDefault(isDefault);
  ControlRec* c = qtb::NewControl(w, "button");
  qtb::Place(c, button, left, top, width, height);
  c->text = text;
  c->onClick = std::move(onClick);
  QObject::connect(button, &QPushButton::clicked, [c] {
    if (LiveControl(c)) qtb::RunHandler(c->onClick);
  });
  return c;
}

HCTL CreateClickZone(HWND parent, double left, double top, double width,
                     double height, HCURSOR cursor, MouseDownHandler onDown,
                     ClickHandler onClick) {
  WindowRec* w = LiveWindow(parent);
  if (!w) return nullptr;
  ControlRec* c = qtb::NewControl(w, "zone");
  c->onDown = std::move(onDown);
  c->onClick = std::move(onClick);
  auto* zone = new qtb::ClickZone(w->widget, c);
  if (CursorRec* k = qtb::LiveCursor(cursor)) zone->setCursor(k->cursor);
  qtb::Place(c, zone, left, top, width, height);
  return c;
}

double TextWidthTwips(const Font& font, const std::string& text) {
  if (!qtb::HaveApp()) return 0.0;
  const QFontMetrics metrics(qtb::MakeFont(font));
  int widest = 0;
  for (const QString& line : qtb::Lines(text)) {
    widest = std::max(widest, metrics.horizontalAdvance(line));
  }
  return widest * TwipsPerPixelX();
}

double TextHeightTwips(const Font& font, const std::string& text) {
  if (!qtb::HaveApp()) return 0.0;
  const QFontMetrics metrics(qtb::MakeFont(font));
  return qtb::Lines(text).size() * metrics.height() * TwipsPerPixelY();
}

}  // namespace platform
