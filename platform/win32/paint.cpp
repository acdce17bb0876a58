// Pictures, cursors, icons, fonts and painting on Windows: every picture is
// a 32-bit DIB section made from the game's pixel grid and painted 1:1;
// drawings and labels are painted by the window itself in WM_PAINT.
#include <algorithm>
#include <cmath>

#include "platform/win32/win32.h"

namespace win32 {
namespace {

// The game's two Japanese faces and the faces that stand in for them where
// they are not installed, best first: the English names of the same fonts,
// the IPA fonts (Debian's, and Wine maps the faces to them), then the
// Japanese faces that come with every Windows.
const std::vector<std::wstring>& StandIns(const std::wstring& face) {
  static const std::vector<std::wstring> gothic{L"MS PGothic", L"IPAPGothic",
                                                L"Yu Gothic UI", L"Meiryo UI",
                                                L"MS UI Gothic"};
  static const std::vector<std::wstring> mincho{L"MS PMincho", L"IPAPMincho",
                                                L"Yu Mincho"};
  static const std::vector<std::wstring> none;
  if (face == L"ＭＳ Ｐゴシック") return gothic;
  if (face == L"ＭＳ Ｐ明朝") return mincho;
  return none;
}

int CALLBACK FoundFace(const ::LOGFONTW*, const ::TEXTMETRICW*, ::DWORD,
                       ::LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;  // one is enough
}

bool Installed(const std::wstring& face) {
  static std::map<std::wstring, bool> known;
  auto it = known.find(face);
  if (it != known.end()) return it->second;
  bool found = false;
  if (face.size() < LF_FACESIZE) {
    ::LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    face.copy(query.lfFaceName, face.size());
    if (::HDC dc = ::GetDC(nullptr)) {
      ::EnumFontFamiliesExW(dc, &query, FoundFace,
                            reinterpret_cast<::LPARAM>(&found), 0);
      ::ReleaseDC(nullptr, dc);
    }
  }
  known.emplace(face, found);
  return found;
}

std::wstring InstalledFace(const std::wstring& face) {
  if (Installed(face)) return face;
  for (const std::wstring& other : StandIns(face)) {
    if (Installed(other)) return other;
  }
  return face;  // the system's font mapper picks the nearest
}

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

// An icon or cursor from a picture: the colour bitmap holds the pixels (0
// where transparent), the mask has a set bit for every transparent pixel.
::HICON MakeIcon(const platform::PictureRec* p, bool icon, int hotX, int hotY) {
  std::uint32_t* bits = nullptr;
  ::HBITMAP color = NewDib(p->width, p->height, &bits);
  if (color == nullptr) return nullptr;
  const int stride = (p->width + 15) / 16 * 2;  // mask rows are WORD-aligned
  std::vector<unsigned char> mask(static_cast<std::size_t>(stride) * p->height,
                                  0);
  for (int y = 0; y < p->height; ++y) {
    for (int x = 0; x < p->width; ++x) {
      const std::uint32_t argb = p->argb[y * p->width + x];
      const bool clear = (argb >> 24) == 0;
      bits[y * p->width + x] = clear ? 0 : argb;
      if (clear) mask[y * stride + x / 8] |= 0x80 >> (x % 8);
    }
  }
  ::HBITMAP maskBitmap = ::CreateBitmap(p->width, p->height, 1, 1, mask.data());
  ::ICONINFO info{};
  info.fIcon = icon ? TRUE : FALSE;
  info.xHotspot = static_cast<::DWORD>(std::max(0, hotX));
  info.yHotspot = static_cast<::DWORD>(std::max(0, hotY));
  info.hbmMask = maskBitmap;
  info.hbmColor = color;
  ::HICON made = maskBitmap ? ::CreateIconIndirect(&info) : nullptr;
  if (maskBitmap) ::DeleteObject(maskBitmap);
  ::DeleteObject(color);
  return made;
}

void DrawPicture(::HDC dc, const platform::PictureRec* p, int x, int y,
                 int width, int height) {
  if (p == nullptr || p->bitmap == nullptr) return;
  width = std::min(width, p->width);
  height = std::min(height, p->height);
  if (width <= 0 || height <= 0) return;
  ::HDC source = ::CreateCompatibleDC(dc);
  ::HGDIOBJ old = ::SelectObject(source, p->bitmap);
  if (p->opaque) {
    ::BitBlt(dc, x, y, width, height, source, 0, 0, SRCCOPY);
  } else {
    const ::BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::GdiAlphaBlend(dc, x, y, width, height, source, 0, 0, width, height,
                    blend);
  }
  ::SelectObject(source, old);
  ::DeleteDC(source);
}

void DrawLine(::HDC dc, const DrawnLine& line) {
  const ::COLORREF color = ToColorRef(line.rgb);
  ::HPEN pen;
  if (line.width <= 1) {
    pen = ::CreatePen(PS_SOLID, 1, color);
  } else {
    const ::LOGBRUSH brush{BS_SOLID, color, 0};
    pen = ::ExtCreatePen(
        PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE | PS_JOIN_MITER,
        static_cast<::DWORD>(line.width), &brush, 0, nullptr);
  }
  ::HGDIOBJ old = ::SelectObject(dc, pen);
  ::MoveToEx(dc, line.x1, line.y1, nullptr);
  ::LineTo(dc, line.x2, line.y2);
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
  // LineTo leaves out the end point; the interface includes it.
  if (line.width <= 1) ::SetPixelV(dc, line.x2, line.y2, color);
}

}  // namespace

::HFONT FontHandle(const platform::Font& font) {
  auto& fonts = S().fonts;
  const auto key = std::make_tuple(font.family, font.points, font.bold);
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  const std::wstring wanted = Widen(font.family);
  const std::wstring face = InstalledFace(wanted);
  // A Japanese face asks for the Japanese character set, so that the
  // system's mapper also picks a Japanese font when no face fits.
  const bool japanese = std::any_of(wanted.begin(), wanted.end(),
                                    [](wchar_t c) { return c > 0x7F; });
  const int height =
      -static_cast<int>(std::lround(font.points * S().dpiY / 72.0));
  ::HFONT handle =
      ::CreateFontW(height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE,
                    FALSE, FALSE, japanese ? SHIFTJIS_CHARSET : DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    DEFAULT_PITCH | FF_DONTCARE, face.c_str());
  if (handle == nullptr) {
    handle = static_cast<::HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  }
  fonts.emplace(key, handle);
  return handle;
}

void FreeFonts() {
  for (auto& [key, handle] : S().fonts) ::DeleteObject(handle);
  S().fonts.clear();
}

void FreePicture(platform::PictureRec* picture) {
  if (picture->bitmap != nullptr) ::DeleteObject(picture->bitmap);
  delete picture;
}

void Paint(WindowRec* w, ::HDC dc) {
  ::RECT client{};
  ::GetClientRect(w->hwnd, &client);
  const int width = client.right, height = client.bottom;
  if (width <= 0 || height <= 0) return;
  // Painted off screen, then copied at once, so nothing flickers.
  ::HDC canvas = ::CreateCompatibleDC(dc);
  ::HBITMAP bitmap = ::CreateCompatibleBitmap(dc, width, height);
  ::HGDIOBJ oldBitmap = ::SelectObject(canvas, bitmap);

  ::HBRUSH back = ::CreateSolidBrush(ToColorRef(w->backColor));
  ::FillRect(canvas, &client, back);
  ::DeleteObject(back);
  DrawPicture(canvas, w->picture, 0, 0, width, height);

  ::SetBkMode(canvas, TRANSPARENT);
  ::HGDIOBJ oldFont = ::GetCurrentObject(canvas, OBJ_FONT);
  for (const DrawnText& text : w->texts) {
    ::SelectObject(canvas, FontHandle(text.font));
    ::SetTextColor(canvas, ToColorRef(text.rgb));
    ::TextOutW(canvas, text.x, text.y, text.text.c_str(),
               static_cast<int>(text.text.size()));
  }
  for (const DrawnLine& line : w->lines) DrawLine(canvas, line);
  for (const ControlRec* c : w->controls) {
    if (c->kind == ControlRec::Kind::Image) {
      DrawPicture(canvas, c->picture, c->left, c->top, c->width, c->height);
    } else if (c->kind == ControlRec::Kind::Label) {
      const std::wstring text = Widen(c->text);
      ::RECT box{c->left, c->top, c->left + c->width, c->top + c->height};
      ::SelectObject(canvas, FontHandle(c->font));
      ::SetTextColor(canvas, ToColorRef(c->rgb));
      ::DrawTextW(canvas, text.c_str(), static_cast<int>(text.size()), &box,
                  DT_LEFT | DT_TOP | DT_NOPREFIX | DT_WORDBREAK);
    }
  }
  ::SelectObject(canvas, oldFont);

  ::BitBlt(dc, 0, 0, width, height, canvas, 0, 0, SRCCOPY);
  ::SelectObject(canvas, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(canvas);
}

}  // namespace win32

namespace platform {

using win32::LivePicture;
using win32::LiveWindow;
using win32::S;

// ---------------------------------------------------------------------------
// Pictures

HPICTURE CreatePicture(int width, int height,
                       const std::vector<std::uint32_t>& argb,
                       const std::string& name) {
  auto* p = new PictureRec;
  p->width = std::max(0, width);
  p->height = std::max(0, height);
  p->name = name;
  p->argb = argb;
  // Missing pixels are transparent.
  p->argb.resize(static_cast<std::size_t>(p->width) * p->height, 0);
  std::uint32_t* bits = nullptr;
  p->bitmap = win32::NewDib(p->width, p->height, &bits);
  if (p->bitmap != nullptr) {
    for (std::size_t i = 0; i < p->argb.size(); ++i) {
      const std::uint32_t px = p->argb[i];
      const std::uint32_t a = px >> 24;
      if (a != 0xFF) p->opaque = false;
      // A DIB pixel in memory is B, G, R, A: 0xAARRGGBB as a 32-bit value.
      // GdiAlphaBlend wants the colours premultiplied by alpha.
      auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      bits[i] = a == 0xFF ? px
                          : a << 24 | mul((px >> 16) & 0xFF) << 16 |
                                mul((px >> 8) & 0xFF) << 8 | mul(px & 0xFF);
    }
    ::GdiFlush();
  }
  S().livePictures.insert(p);
  return p;
}

void DestroyPicture(HPICTURE picture) {
  PictureRec* p = LivePicture(picture);
  if (!p) return;
  S().livePictures.erase(p);
  // Windows and images that still show it show nothing instead.
  for (WindowRec* w : S().windows) {
    if (w->picture == p) {
      w->picture = nullptr;
      win32::Invalidate(w);
    }
    for (ControlRec* c : w->controls) {
      if (c->picture == p) {
        c->picture = nullptr;
        win32::Invalidate(w);
      }
    }
  }
  win32::FreePicture(p);
}

int PictureWidth(HPICTURE picture) {
  PictureRec* p = LivePicture(picture);
  return p ? p->width : 0;
}
int PictureHeight(HPICTURE picture) {
  PictureRec* p = LivePicture(picture);
  return p ? p->height : 0;
}
const std::string& PictureName(HPICTURE picture) {
  static const std::string kNone;
  PictureRec* p = LivePicture(picture);
  return p ? p->name : kNone;
}

// ---------------------------------------------------------------------------
// Cursors and icons

HCURSOR CreateCursor(HPICTURE picture, int hotX, int hotY) {
  PictureRec* p = LivePicture(picture);
  if (!p) return nullptr;
  ::HICON cursor = win32::MakeIcon(p, false, hotX, hotY);
  if (cursor == nullptr) return nullptr;
  auto* c = new CursorRec;
  c->cursor = cursor;
  S().liveCursors.insert(c);
  return c;
}

HCURSOR GetStandardCursor(StandardCursor which) {
  static CursorRec arrow, cross;
  CursorRec* c = which == StandardCursor::Cross ? &cross : &arrow;
  if (c->cursor == nullptr) {
    c->cursor = ::LoadCursorW(
        nullptr, which == StandardCursor::Cross ? IDC_CROSS : IDC_ARROW);
    c->standard = true;
  }
  S().liveCursors.insert(c);
  return c;
}

void DestroyCursor(HCURSOR cursor) {
  CursorRec* c = win32::LiveCursor(cursor);
  if (!c || c->standard) return;
  S().liveCursors.erase(c);
  for (WindowRec* w : S().windows) {
    if (w->cursor == c) w->cursor = nullptr;
    for (ControlRec* control : w->controls) {
      if (control->cursor == c) control->cursor = nullptr;
    }
  }
  ::DestroyCursor(c->cursor);
  delete c;
}

void SetWindowCursor(HWND window, HCURSOR cursor) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->cursor = win32::LiveCursor(cursor);
  // Shows at once when the pointer is over the window already.
  ::POINT at{};
  if (w->hwnd != nullptr && ::GetCursorPos(&at) &&
      ::WindowFromPoint(at) == w->hwnd) {
    ::SendMessageW(w->hwnd, WM_SETCURSOR, reinterpret_cast<::WPARAM>(w->hwnd),
                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  }
}

void SetWindowIcon(HWND window, HPICTURE picture) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  PictureRec* p = LivePicture(picture);
  ::HICON icon = p ? win32::MakeIcon(p, true, 0, 0) : nullptr;
  if (w->hwnd != nullptr) {
    ::SendMessageW(w->hwnd, WM_SETICON, ICON_BIG,
                   reinterpret_cast<::LPARAM>(icon));
    ::SendMessageW(w->hwnd, WM_SETICON, ICON_SMALL,
                   reinterpret_cast<::LPARAM>(icon));
  }
  if (w->icon != nullptr) ::DestroyIcon(w->icon);
  w->icon = icon;
}

// ---------------------------------------------------------------------------
// Drawing

void ClearDrawing(HWND window) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->texts.clear();
  w->lines.clear();
  win32::Invalidate(w);
}

void DrawTextTwips(HWND window, double x, double y, const std::string& text,
                   const Font& font, std::uint32_t rgb) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->texts.push_back(platform::DrawnText{TwipsToPixelsX(x), TwipsToPixelsY(y),
                                         win32::Widen(text), font,
                                         rgb & 0xFFFFFFu});
  win32::Invalidate(w);
}

void DrawLineTwips(HWND window, double x1, double y1, double x2, double y2,
                   std::uint32_t rgb, int widthPx) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->lines.push_back(platform::DrawnLine{
      TwipsToPixelsX(x1), TwipsToPixelsY(y1), TwipsToPixelsX(x2),
      TwipsToPixelsY(y2), rgb & 0xFFFFFFu, std::max(1, widthPx)});
  win32::Invalidate(w);
}

namespace {

::SIZE MeasureText(const Font& font, const std::string& text) {
  ::SIZE size{0, 0};
  const std::wstring wide = win32::Widen(text);
  if (::HDC dc = ::GetDC(nullptr)) {
    ::HGDIOBJ old = ::SelectObject(dc, win32::FontHandle(font));
    if (wide.empty()) {
      ::TEXTMETRICW metrics{};
      ::GetTextMetricsW(dc, &metrics);
      size.cy = metrics.tmHeight;
    } else {
      ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()),
                              &size);
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
  }
  return size;
}

}  // namespace

double TextWidthTwips(const Font& font, const std::string& text) {
  return win32::PixelsToTwipsX(MeasureText(font, text).cx);
}
double TextHeightTwips(const Font& font, const std::string& text) {
  return win32::PixelsToTwipsY(MeasureText(font, text).cy);
}

}  // namespace platform
