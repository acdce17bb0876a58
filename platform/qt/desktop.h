// What the Qt backend does for the desktops around it: window managers that
// frame and minimise the game's dialogs. With no window manager none of it
// changes anything.
#pragma once

#include <QMargins>

class QWidget;

namespace qtb::desktop {

// Readies a dialog or message box before it is shown: kept out of taskbars
// and pagers, and, should a window manager minimise it all the same, a
// press on any of the game's windows brings it back, raised.
void PrepareDialog(QWidget* dialog);

// The frame a window manager puts around the dialog, known before it is
// first shown: asked for with _NET_REQUEST_FRAME_EXTENTS when the window
// manager offers that. No frame on a bare server, or when the window
// manager does not answer.
QMargins FrameExtents(QWidget* dialog);

// The frame FrameExtents found for the dialog; none before it was asked.
QMargins KnownFrame(const QWidget* dialog);

}  // namespace qtb::desktop
