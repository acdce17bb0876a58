// Pictures, cursors, icons and painting on Windows: every picture is a
// 32-bit DIB section made from the game's pixel grid and painted 1:1;
// drawings and labels are painted by the window itself in WM_PAINT (the
// fonts they use are in fonts.cpp).
#include <algorithm>

#include "platform/common/scale.h"
#include "platform/win32/win32.h"

namespace win32 {
namespace {

// A DIB section of the picture's size, rows from the top; null when empty.
::HBITMAP NewDib(int width, int height, std::uint32_t** bits) {
  if (width <= 0 || height <= 0) return nullptr;
  ::BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* memory = nullptr;
  ::HBITMAP bitmap =
      ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
  *bits = static_cast<std::uint32_t*>(memory);
  return bitmap;
}

// An icon or cursor from a picture at the game's scale: the colour bitmap
// holds the pixels (0 where transparent), the mask has a set bit for every
// transparent pixel; the hot spot is scaled with them.
::HICON MakeIcon(const platform::PictureRec* p, bool icon, int hotX, int hotY) {
  const int s = platform::Scale();
  const int width = p->width * s, height = p->height * s;
  const std::vector<std::uint32_t> pixels =
      platform::detail::ScalePixels(p->width, p->height, p->argb, s);
  std::uint32_t* bits = nullptr;
  ::HBITMAP color = NewDib(width, height, &bits);
  if (color == nullptr) return nullptr;
  const int stride = (width + 15) / 16 * 2;  // mask rows are WORD-aligned
  std::vector<unsigned char> mask(static_cast<std::size_t>(stride) * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t argb = pixels[y * width + x];
      const bool clear = (argb >> 24) == 0;
      bits[y * width + x] = clear ? 0 : argb;
      if (clear) mask[y * stride + x / 8] |= 0x80 >> (x % 8);
    }
  }
  ::HBITMAP maskBitmap = ::CreateBitmap(width, height, 1, 1, mask.data());
  ::ICONINFO info{};
  info.fIcon = icon ? TRUE : FALSE;
  info.xHotspot = static_cast<::DWORD>(std::max(0, hotX * s));
  info.yHotspot = static_cast<::DWORD>(std::max(0, hotY * s));
  info.hbmMask = maskBitmap;
  info.hbmColor = color;
  ::HICON made = maskBitmap ? ::CreateIconIndirect(&info) : nullptr;
  if (maskBitmap) ::DeleteObject(maskBitmap);
  ::DeleteObject(color);
  return made;
}

void DrawPicture(::HDC dc, const platform::PictureRec* p, int x, int y,
                 int width, int height) {
  if (p == nullptr || p->native->bitmap == nullptr) return;
  // The bitmap holds the picture at the game's scale.
  width = std::min(width, p->width * platform::Scale());
  height = std::min(height, p->height * platform::Scale());
  if (width <= 0 || height <= 0) return;
  ::HDC source = ::CreateCompatibleDC(dc);
  ::HGDIOBJ old = ::SelectObject(source, p->native->bitmap);
  if (p->native->opaque) {
    ::BitBlt(dc, x, y, width, height, source, 0, 0, SRCCOPY);
  } else {
    const ::BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::GdiAlphaBlend(dc, x, y, width, height, source, 0, 0, width, height,
                    blend);
  }
  ::SelectObject(source, old);
  ::DeleteDC(source);
}

// A line with both end points drawn. Horizontal and vertical lines grow
// down and to the right of their path, so a 2-pixel rule drawn one pixel
// below a 1-pixel one lies just beneath it; any other line is drawn with a
// square-capped pen.
void DrawLine(::HDC dc, const Drawing& asked) {
  // Far ends are brought near, as the window clips the line anyway; the
  // pixel values stay well inside GDI's coordinate range.
  const auto inRange = [](int px) { return std::clamp(px, -30000, 30000); };
  Drawing line = asked;
  line.x1 = inRange(line.x1);
  line.y1 = inRange(line.y1);
  line.x2 = inRange(line.x2);
  line.y2 = inRange(line.y2);
  const ::COLORREF color = ToColorRef(line.rgb);
  const int width = std::max(1, line.width);
  if (line.x1 == line.x2 || line.y1 == line.y2) {
    const int left = std::min(line.x1, line.x2);
    const int top = std::min(line.y1, line.y2);
    const bool horizontal = line.y1 == line.y2;
    const ::RECT r{left, top,
                   horizontal ? std::max(line.x1, line.x2) + 1 : left + width,
                   horizontal ? top + width : std::max(line.y1, line.y2) + 1};
    ::HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
    return;
  }
  const ::LOGBRUSH brush{BS_SOLID, color, 0};
  ::HPEN pen =
      ::ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE | PS_JOIN_MITER,
                     static_cast<::DWORD>(width), &brush, 0, nullptr);
  ::HGDIOBJ old = ::SelectObject(dc, pen);
  ::MoveToEx(dc, line.x1, line.y1, nullptr);
  ::LineTo(dc, line.x2, line.y2);
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
}

void DrawText(::HDC dc, const Drawing& text) {
  ::SelectObject(dc, FontHandle(text.font));
  ::SetTextColor(dc, ToColorRef(text.rgb));
  const std::wstring wide = Widen(text.text);
  ::TextOutW(dc, text.x1, text.y1, wide.c_str(), static_cast<int>(wide.size()));
}

// A push button that the system could not make (no BUTTON class without
// the common controls the manifest names): the window paints it as the
// classic one, pushed while the left button is held on it.
void DrawButton(::HDC canvas, const WindowRec* w, const ControlRec* c) {
  ::RECT box{c->left, c->top, c->left + c->width, c->top + c->height};
  if (c->isDefault) {
    ::FrameRect(canvas, &box,
                static_cast<::HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::InflateRect(&box, -1, -1);
  }
  const bool pushed = w->native->pressed && w->native->pressedZone == c;
  ::DrawFrameControl(canvas, &box, DFC_BUTTON,
                     DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  if (pushed) ::OffsetRect(&box, 1, 1);
  const std::wstring text = Widen(c->text);
  ::SelectObject(canvas, FontHandle(c->font));
  ::SetTextColor(canvas, ::GetSysColor(COLOR_BTNTEXT));
  ::DrawTextW(canvas, text.c_str(), static_cast<int>(text.size()), &box,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace

void Paint(WindowRec* w, ::HDC dc) {
  ::RECT client{};
  ::GetClientRect(Hwnd(w), &client);
  const int width = client.right, height = client.bottom;
  if (width <= 0 || height <= 0) return;
  // Painted off screen, then copied at once, so nothing flickers.
  ::HDC canvas = ::CreateCompatibleDC(dc);
  ::HBITMAP bitmap = ::CreateCompatibleBitmap(dc, width, height);
  ::HGDIOBJ oldBitmap = ::SelectObject(canvas, bitmap);

  const bool own = w->hasBackColor || w->kind == platform::WindowKind::Popup;
  ::HBRUSH back = ::CreateSolidBrush(own ? ToColorRef(w->backColor)
                                         : ::GetSysColor(COLOR_BTNFACE));
  ::FillRect(canvas, &client, back);
  ::DeleteObject(back);
  DrawPicture(canvas, w->picture, 0, 0, width, height);

  ::SetBkMode(canvas, TRANSPARENT);
  ::HGDIOBJ oldFont = ::GetCurrentObject(canvas, OBJ_FONT);
  for (const Drawing& d : w->drawings) {
    if (d.kind == Drawing::Kind::Line) {
      DrawLine(canvas, d);
    } else {
      DrawText(canvas, d);
    }
  }
  for (const ControlRec* c : w->controls) {
    if (c->kind == ControlKind::Image) {
      DrawPicture(canvas, c->picture, c->left, c->top, c->width, c->height);
    } else if (c->kind == ControlKind::Label) {
      const std::wstring text = Widen(c->text);
      ::RECT box{c->left, c->top, c->left + c->width, c->top + c->height};
      ::SelectObject(canvas, FontHandle(c->font));
      ::SetTextColor(canvas, ToColorRef(c->rgb));
      ::DrawTextW(canvas, text.c_str(), static_cast<int>(text.size()), &box,
                  DT_LEFT | DT_TOP | DT_NOPREFIX | DT_WORDBREAK);
    } else if (c->kind == ControlKind::Button && c->native->button == nullptr) {
      DrawButton(canvas, w, c);
    }
  }
  ::SelectObject(canvas, oldFont);

  ::BitBlt(dc, 0, 0, width, height, canvas, 0, 0, SRCCOPY);
  ::SelectObject(canvas, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(canvas);
}

}  // namespace win32

namespace platform::hooks {

using win32::Hwnd;
using win32::S;

// ---------------------------------------------------------------------------
// Pictures

void CreateNativePicture(PictureRec* p) {
  p->native = new NativePicture;
  // The bitmap is the picture at the game's scale, painted one bitmap pixel
  // per device pixel.
  const int s = Scale();
  const std::vector<std::uint32_t> pixels =
      s == 1 ? p->argb : detail::ScalePixels(p->width, p->height, p->argb, s);
  std::uint32_t* bits = nullptr;
  p->native->bitmap = win32::NewDib(p->width * s, p->height * s, &bits);
  if (p->native->bitmap == nullptr) return;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint32_t px = pixels[i];
    const std::uint32_t a = px >> 24;
    if (a != 0xFF) p->native->opaque = false;
    // A DIB pixel in memory is B, G, R, A: 0xAARRGGBB as a 32-bit value.
    // GdiAlphaBlend wants the colours premultiplied by alpha.
    auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    bits[i] = a == 0xFF ? px
                        : a << 24 | mul((px >> 16) & 0xFF) << 16 |
                              mul((px >> 8) & 0xFF) << 8 | mul(px & 0xFF);
  }
  ::GdiFlush();
}

void FreeNativePicture(PictureRec* p) {
  if (p->native->bitmap != nullptr) ::DeleteObject(p->native->bitmap);
  delete p->native;
  p->native = nullptr;
}

// ---------------------------------------------------------------------------
// Cursors and icons

bool CreateNativeCursor(CursorRec* c, const PictureRec* p) {
  ::HICON cursor = win32::MakeIcon(p, false, c->hotX, c->hotY);
  if (cursor == nullptr) return false;
  c->native = new NativeCursor{cursor};
  return true;
}

void PrepareStandardCursor(CursorRec* c, StandardCursor which) {
  if (c->native) return;
  c->native = new NativeCursor{::LoadCursorW(
      nullptr, which == StandardCursor::Cross ? IDC_CROSS : IDC_ARROW)};
}

void FreeNativeCursor(CursorRec* c) {
  if (!c->native) return;
  if (!c->standard) ::DestroyCursor(c->native->cursor);
  delete c->native;
  c->native = nullptr;
}

// Shows at once when the pointer is over the window already.
void CursorChanged(WindowRec* w) {
  ::POINT at{};
  if (Hwnd(w) != nullptr && ::GetCursorPos(&at) &&
      ::WindowFromPoint(at) == Hwnd(w)) {
    ::SendMessageW(Hwnd(w), WM_SETCURSOR, reinterpret_cast<::WPARAM>(Hwnd(w)),
                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  }
}

void IconChanged(WindowRec* w) {
  ::HICON icon = w->icon ? win32::MakeIcon(w->icon, true, 0, 0) : nullptr;
  if (Hwnd(w) != nullptr) {
    ::SendMessageW(Hwnd(w), WM_SETICON, ICON_BIG,
                   reinterpret_cast<::LPARAM>(icon));
    ::SendMessageW(Hwnd(w), WM_SETICON, ICON_SMALL,
                   reinterpret_cast<::LPARAM>(icon));
  }
  if (w->native->icon != nullptr) ::DestroyIcon(w->native->icon);
  w->native->icon = icon;
}

// ---------------------------------------------------------------------------
// Drawing: painted from the records in WM_PAINT

void DrawingCleared(WindowRec* w) { win32::Invalidate(w); }
void Drew(WindowRec* w) { win32::Invalidate(w); }

}  // namespace platform::hooks
