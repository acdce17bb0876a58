// What the Qt backend's tests look at behind the handles: the widgets, the
// fonts as Qt gets them. Game code never includes this.
#pragma once

#include <QFont>
#include <QString>

#include "platform/platform.h"

class QWidget;
class QMenu;

namespace qtb {

// The top-level widget of a live window, or null.
QWidget* WidgetOf(platform::HWND window);
// The widget of a live control, or null.
QWidget* WidgetOf(platform::HCTL control);
// The QMenu of a live menu, or null.
QMenu* MenuOf(platform::HMENU menu);
QFont MakeFont(const platform::Font& font);

// The faces Init put in for the game's Windows faces ("" when no Japanese
// face is installed).
struct FontChoice {
  QString gothic, mincho, serif;
};
FontChoice ChosenFonts();

}  // namespace qtb
