// Mouse presses of the Qt backend as the game's handlers take them: the
// button and shift codes of a forms toolkit, the place in twips.
#include <QMouseEvent>

#include "platform/qt/internal.h"

namespace qtb {

int ButtonCode(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return platform::kLeftButton;
    case Qt::RightButton:
      return platform::kRightButton;
    case Qt::MiddleButton:
      return platform::kMiddleButton;
    default:
      return 0;
  }
}

int ShiftState(Qt::KeyboardModifiers modifiers) {
  return (modifiers & Qt::ShiftModifier ? 1 : 0) |
         (modifiers & Qt::ControlModifier ? 2 : 0) |
         (modifiers & Qt::AltModifier ? 4 : 0);
}

void PassPress(QMouseEvent* event, const platform::MouseDownHandler& onDown,
               bool& leftDown, QPoint origin) {
  const int button = ButtonCode(event->button());
  if (button == 0) return;
  if (button == platform::kLeftButton) leftDown = true;
  const QPoint at = event->position().toPoint() - origin;
  RunHandler(onDown, button, ShiftState(event->modifiers()),
             at.x() * platform::TwipsPerPixelX(),
             at.y() * platform::TwipsPerPixelY());
}

}  // namespace qtb
