// The common layer's window hooks for the Qt backend: a record's native
// window made, placed, shown, stacked, cut, drawn on and freed.
#include <QIcon>
#include <QPixmap>
#include <algorithm>

#include "platform/qt/desktop.h"
#include "platform/qt/windows.h"

namespace platform::hooks {

using detail::LiveWindow;
using qtb::kFar;
using qtb::Widget;

bool CreateNativeWindow(WindowRec* w) {
  if (!qtb::HaveApp()) return false;
  w->native = new NativeWindow;
  if (w->kind == WindowKind::Dialog) {
    w->native->widget = new qtb::DialogWindow(w);
  } else if (QWidget* pooled = qtb::TakePooledWidget()) {
    qtb::AdoptWidget(pooled, w);
    w->native->widget = pooled;
  } else {
    w->native->widget = new qtb::PopupWindow(w);
  }
  // Placed and sized now, before it is first shown, so Qt neither centres
  // nor resizes it then. A resident window takes the record's geometry
  // when it is shown.
  if (!qtb::IsResident(Widget(w))) {
    Widget(w)->move(0, 0);
    qtb::ApplySize(w);
  }
  qtb::UpdateTitle(w);
  return true;
}

void DestroyNativeWindow(WindowRec* w) {
  if (qtb::PopupWindow* popup = qtb::ResidentOf(w)) {
    qtb::HideResident(popup);
  } else {
    qtb::HideNow(w);
  }
}

void FreeNativeWindow(WindowRec* w) {
  qtb::FreeWidget(w);
  for (ControlRec* c : w->controls) delete c->native;
  delete w->native;
}

// Handlers run inside the widgets' event functions; DoEvents and
// WaitForEvents free destroyed windows instead.
void HandlersReturned() {}

void CaptionChanged(WindowRec* w) { qtb::UpdateTitle(w); }

// A move of a shown top-level costs round trips to the X server, so only a
// change of place reaches Qt.
void PlaceWindow(WindowRec* w) {
  if (qtb::PopupWindow* popup = qtb::ResidentOf(w)) {
    qtb::PlaceResident(popup, w);
  } else if (qtb::PlacedAt(w) != QPoint(w->left, w->top)) {
    qtb::MoveTo(w, w->left, w->top);
  }
}
void SizeWindow(WindowRec* w) {
  if (qtb::PopupWindow* popup = qtb::ResidentOf(w)) {
    qtb::PlaceResident(popup, w);
    qtb::ContentChanged(w);
  } else {
    qtb::ApplySize(w);
  }
}

// A Dialog under a window manager has a frame: once shown as Qt knows it,
// before that as the window manager says it will be. With no window
// manager, and for a Popup, the frame is the client area.
void OuterSize(const WindowRec* w, int* width, int* height) {
  *width = w->width;
  *height = w->height;
  if (qtb::ResidentOf(w) != nullptr) return;
  if (Widget(w)->isVisible()) {
    const QRect frame = Widget(w)->frameGeometry();
    *width = std::max(w->width, frame.width());
    *height = std::max(w->height, frame.height());
  } else if (w->kind == WindowKind::Dialog) {
    const QMargins m = qtb::desktop::FrameExtents(Widget(w));
    *width += m.left() + m.right();
    *height += m.top() + m.bottom();
  }
}
void FrameExtra(const WindowRec*, int* width, int* height) {
  *width = *height = 0;
}

void ShowNativeWindow(WindowRec* w, bool visible) {
  w->visible = visible;
  if (visible) qtb::ResidentOnShow(w);
  if (qtb::PopupWindow* popup = qtb::ResidentOf(w)) {
    if (visible && !popup->shown) qtb::ShowResident(popup, w);
    if (!visible) qtb::HideResident(popup);
    return;
  }
  if (Widget(w)->isVisible() == visible) return;
  qtb::PlacePending();
  if (visible) {
    qtb::Show(w);
  } else {
    qtb::HideNow(w);
  }
}
// The close box and modal windows hide widgets too: Qt knows.
bool IsShown(const WindowRec* w) {
  if (const qtb::PopupWindow* popup = qtb::ResidentOf(w)) return popup->shown;
  return Widget(w)->isVisible();
}
void EnabledChanged(WindowRec* w) { Widget(w)->setEnabled(w->enabled); }
void Repaint(WindowRec* w) { qtb::Update(w); }
void PictureChanged(WindowRec* w) { qtb::Update(w); }
void IconChanged(WindowRec* w) {
  Widget(w)->setWindowIcon(
      w->icon ? QIcon(QPixmap::fromImage(w->icon->native->image)) : QIcon());
}
void CursorChanged(WindowRec* w) {
  if (qtb::PopupWindow* popup = qtb::ResidentOf(w)) {
    // Set on the native window when it is shown, and only if it differs
    // from the one it has.
    if (popup->shown) qtb::ApplyCursor(popup, w);
    return;
  }
  if (w->cursor) {
    Widget(w)->setCursor(w->cursor->native->cursor);
  } else {
    Widget(w)->unsetCursor();
  }
}

// With no window manager nothing keeps a window on top, so HWND_TOPMOST
// raises it; HWND_TOP raises it too.
bool ShowAndStack(WindowRec* w, const WindowPos& pos) {
  if (pos.show) qtb::ResidentOnShow(w);
  if (qtb::PopupWindow* popup = qtb::ResidentOf(w)) {
    if (pos.show && !popup->shown) qtb::ShowResident(popup, w);
    if (pos.hide) qtb::HideResident(popup);
    if (pos.order == WindowPos::Order::Topmost ||
        pos.order == WindowPos::Order::Top) {
      // Shown on top, or lifted, with nothing stacked since: already there.
      if (qtb::g_lastLifted != popup && popup->shown) {
        qtb::PlacePending();
        qtb::x11::Raise(qtb::Connection(),
                        static_cast<unsigned long>(popup->winId()));
        qtb::g_lastLifted = popup;
        qtb::QueuePass();
      }
    } else if (pos.order == WindowPos::Order::Under && pos.under != w) {
      qtb::PlacePending();
      popup->stackUnder(Widget(pos.under));
      qtb::g_lastLifted = nullptr;
    }
    return true;
  }
  qtb::g_lastLifted = nullptr;
  // Resident windows shown before this one come on screen before it.
  qtb::PlacePending();
  if (pos.show && !Widget(w)->isVisible()) qtb::Show(w);
  if (pos.hide) qtb::HideNow(w);
  if (pos.order == WindowPos::Order::Topmost ||
      pos.order == WindowPos::Order::Top) {
    Widget(w)->raise();
  } else if (pos.order == WindowPos::Order::Under && pos.under != w) {
    Widget(w)->stackUnder(Widget(pos.under));
  }
  return true;
}

// Qt paints a window only inside its mask, so the pixels of the old
// outline that the new one leaves would keep their last look where a
// compositor shows the whole window. A shown window is cut to both
// outlines here; once the record holds the new outline it is painted
// (cleared, then only the new outline) and cut to the new one.
bool ApplyMask(WindowRec* w, HRGN region, bool redraw) {
  if (qtb::PopupWindow* popup = qtb::ResidentOf(w)) {
    // Under a compositor the old outline's pixels that the new one leaves
    // are cleared by the next paint, made while the window is cut to both;
    // it is cut to the new one right after (PaintResident). With no
    // compositor nothing outside the outline shows: cut at once.
    const bool both = region && popup->shown && popup->depth == 32 &&
                      qtb::x11::CompositorActive() && !popup->mask().isEmpty();
    if (both) {
      qtb::CutTo(popup, popup->mask() + qtb::ToRegion(region->rects));
      popup->shrinkOutline = true;
    } else if (region) {
      qtb::CutTo(popup, qtb::ToRegion(region->rects));
      popup->shrinkOutline = false;
    } else {
      popup->clearMask();
      popup->shrinkOutline = false;
    }
    if (redraw || both) qtb::MarkDirty(popup);
    return true;
  }
  QWidget* widget = Widget(w);
  const bool clearOld = region &&
                        widget->testAttribute(Qt::WA_TranslucentBackground) &&
                        (!qtb::OnX11() || qtb::x11::CompositorActive()) &&
                        widget->isVisible() && !widget->mask().isEmpty();
  if (clearOld) {
    widget->setMask(widget->mask() + qtb::ToRegion(region->rects));
  } else if (region) {
    widget->setMask(qtb::ToRegion(region->rects));
  } else {
    widget->clearMask();
  }
  if (redraw) widget->update();
  return true;
}
void MaskApplied(WindowRec* w) {
  if (!w->region || qtb::ResidentOf(w) != nullptr) return;
  QWidget* widget = Widget(w);
  const QRegion outline = qtb::ToRegion(w->region->rects);
  if (widget->mask() == outline) return;
  widget->repaint();
  widget->setMask(outline);
}

void RunModal(WindowRec* w) {
  QWidget* widget = Widget(w);
  // Modality takes effect when a window is shown.
  if (widget->isVisible()) widget->hide();
  widget->setWindowModality(Qt::ApplicationModal);
  qtb::Show(w);
  // Without a window manager nobody gives the window the keyboard; it needs
  // it for Enter to reach the default button.
  widget->activateWindow();
  widget->setFocus(Qt::ActiveWindowFocusReason);
  while (LiveWindow(w) && widget->isVisible()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  if (LiveWindow(w)) widget->setWindowModality(Qt::NonModal);
}

void DrawingCleared(WindowRec* w) {
  w->native->drawings.clear();
  qtb::Update(w);
}

// Pixels far outside the window are brought near: it clips them anyway.
void Drew(WindowRec* w) {
  const Drawing& d = w->drawings.back();
  const auto near = [](int px) { return std::clamp(px, -kFar, kFar); };
  QtDrawing q;
  q.kind = d.kind;
  q.x1 = near(d.x1);
  q.y1 = near(d.y1);
  q.rgb = d.rgb;
  if (d.kind == Drawing::Kind::Text) {
    q.text = qtb::ToQString(d.text);
    q.font = qtb::MakeFont(d.font);
  } else {
    q.x2 = near(d.x2);
    q.y2 = near(d.y2);
    q.width = std::clamp(d.width, 1, kFar);
  }
  w->native->drawings.push_back(std::move(q));
  qtb::Update(w);
}

}  // namespace platform::hooks
