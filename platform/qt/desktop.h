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

// For a dialog about to be shown whose frame the window manager did not
// tell beforehand (kwin 5.27 answers no _NET_REQUEST_FRAME_EXTENTS): when
// its _NET_FRAME_EXTENTS first come, after the map, it is moved once so
// that its framed rectangle keeps the centre the game placed it by, its
// unframed one's. Nothing happens where the frame was told or never comes.
void CentreOnceFramed(QWidget* dialog);

}  // namespace qtb::desktop
