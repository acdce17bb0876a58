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

// The faces put in for the game's Windows faces ("" when no Japanese face
// is installed), chosen when the first font is needed.
struct FontChoice {
  QString gothic, mincho, serif;
};
FontChoice ChosenFonts();
// Whether the faces have been chosen (the font database read) yet.
bool FontsChosen();

// Whether the backend still has work to do ahead of need (font faces,
// pooled windows) when the game next waits for input.
bool IdleWorkPending();

// Popup widgets waiting in the window pool, native windows made.
int PooledWindowCount();
// Whether the widget waits in the pool.
bool IsPooled(const QWidget* widget);
// Frees the pooled widgets, so that the next Popups are made new.
void EmptyWindowPool();
// Whether the backend has heard that a compositing manager owns the
// screen's _NET_WM_CM_S<n> selection (false off X).
bool CompositorFollowed();

}  // namespace qtb
