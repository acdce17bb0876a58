// Fonts on Windows: the face that draws each of the game's faces in the
// player's language, the font handles made from it, and the measure of the
// game's texts.
#include <algorithm>

#include "platform/common/catalogs.h"
#include "platform/common/scale.h"
#include "platform/win32/win32.h"

namespace win32 {
namespace {

// The game's two Japanese faces and the faces that stand in for them where
// they are not installed, best first: the English names of the same fonts,
// the IPA fonts (Debian's, and Wine maps the faces to them), the Japanese
// faces of Windows (MS PGothic, MS UI Gothic and Yu Gothic UI are on every
// Windows 10 and 11; MS PMincho, Yu Mincho and Meiryo UI only on a Japanese
// one, or with the optional "Japanese Supplemental Fonts"), then Yu Gothic
// UI for the serif faces too, and last Segoe UI, which every Windows has
// and links to a Japanese face. The serif face of the version line has serif
// stand-ins first (a fresh Wine prefix has none of the Windows fonts; the
// system's mapper would pick a sans-serif one), and the same last resort.
const std::vector<std::wstring>& JapaneseStandIns(const std::wstring& face) {
  static const std::vector<std::wstring> gothic{L"MS PGothic",   L"IPAPGothic",
                                                L"Yu Gothic UI", L"Meiryo UI",
                                                L"MS UI Gothic", L"Segoe UI"};
  static const std::vector<std::wstring> mincho{
      L"MS PMincho", L"IPAPMincho", L"Yu Mincho", L"Yu Gothic UI", L"Segoe UI"};
  static const std::vector<std::wstring> serif{
      L"Liberation Serif", L"DejaVu Serif", L"FreeSerif",
      L"IPAPMincho",       L"Yu Gothic UI", L"Segoe UI"};
  static const std::vector<std::wstring> none;
  if (face == L"ＭＳ Ｐゴシック") return gothic;
  if (face == L"ＭＳ Ｐ明朝") return mincho;
  if (face == L"Times New Roman") return serif;
  return none;
}

// The faces that draw a catalog of another writing in place of the game's
// Japanese ones, best first: those every Windows 10 and 11 has (Microsoft
// YaHei, Microsoft JhengHei, Malgun Gothic, Segoe UI), the serif faces of
// the optional font features before them, then the Debian faces a Wine
// prefix finds among the system's fonts.
const std::vector<std::wstring>& OtherStandIns(platform::detail::Script script,
                                               const std::wstring& face) {
  using platform::detail::Script;
  static const std::vector<std::wstring> simplifiedGothic{
      L"Microsoft YaHei", L"Microsoft YaHei UI", L"Noto Sans CJK SC",
      L"WenQuanYi Micro Hei", L"WenQuanYi Zen Hei"};
  static const std::vector<std::wstring> simplifiedMincho{
      L"SimSun",           L"Noto Serif CJK SC", L"AR PL UMing CN",
      L"Microsoft YaHei",  L"Noto Sans CJK SC",  L"WenQuanYi Micro Hei",
      L"WenQuanYi Zen Hei"};
  static const std::vector<std::wstring> traditionalGothic{
      L"Microsoft JhengHei", L"Microsoft JhengHei UI", L"Noto Sans CJK TC",
      L"WenQuanYi Micro Hei", L"WenQuanYi Zen Hei"};
  static const std::vector<std::wstring> traditionalMincho{
      L"PMingLiU",           L"Noto Serif CJK TC", L"AR PL UMing TW",
      L"Microsoft JhengHei", L"Noto Sans CJK TC",  L"WenQuanYi Micro Hei",
      L"WenQuanYi Zen Hei"};
  static const std::vector<std::wstring> koreanGothic{
      L"Malgun Gothic", L"Noto Sans CJK KR", L"NanumGothic", L"UnDotum",
      L"Baekmuk Gulim"};
  static const std::vector<std::wstring> koreanMincho{
      L"Batang",        L"Noto Serif CJK KR", L"NanumMyeongjo", L"UnBatang",
      L"Malgun Gothic", L"Noto Sans CJK KR",  L"NanumGothic"};
  static const std::vector<std::wstring> alphabetGothic{
      L"Segoe UI", L"Tahoma", L"DejaVu Sans", L"Liberation Sans"};
  static const std::vector<std::wstring> alphabetSerif{
      L"Times New Roman", L"Liberation Serif", L"DejaVu Serif", L"FreeSerif"};
  const bool serif = face != L"ＭＳ Ｐゴシック";
  switch (script) {
    case Script::SimplifiedChinese:
      return serif ? simplifiedMincho : simplifiedGothic;
    case Script::TraditionalChinese:
      return serif ? traditionalMincho : traditionalGothic;
    case Script::Korean:
      return serif ? koreanMincho : koreanGothic;
    case Script::Alphabet:
    case Script::Japanese:
      break;
  }
  return serif ? alphabetSerif : alphabetGothic;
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

// The face that draws `face`'s texts in the catalog's language: the
// Japanese face itself or its stand-ins for Japanese and English, else
// one made for the catalog's writing, never a Japanese face (it would draw
// Chinese in Japanese forms, and has no Hangul).
std::wstring InstalledFace(const std::wstring& face) {
  static const platform::detail::Script script =
      platform::detail::ScriptOf(platform::detail::ShownLanguage());
  if (script != platform::detail::Script::Japanese) {
    for (const std::wstring& other : OtherStandIns(script, face)) {
      if (Installed(other)) return other;
    }
    return OtherStandIns(script, face).front();
  }
  if (Installed(face)) return face;
  for (const std::wstring& other : JapaneseStandIns(face)) {
    if (Installed(other)) return other;
  }
  return face;  // the system's font mapper picks the nearest
}

}  // namespace

::HFONT FontHandle(const platform::Font& font) {
  auto& fonts = S().fonts;
  // The scale is part of the key: a font made before a new scale keeps its
  // size for the windows that use it.
  const auto key =
      std::make_tuple(font.family, font.points, font.bold, platform::Scale());
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  const std::wstring wanted = Widen(font.family);
  const std::wstring face = InstalledFace(wanted);
  // A Japanese face asks for the character set of the catalog's writing,
  // so that the system's mapper also picks a font of it when no face fits.
  const bool japanese = std::any_of(wanted.begin(), wanted.end(),
                                    [](wchar_t c) { return c > 0x7F; });
  ::BYTE charset = DEFAULT_CHARSET;
  if (japanese) {
    using platform::detail::Script;
    switch (platform::detail::ScriptOf(platform::detail::ShownLanguage())) {
      case Script::Japanese:
        charset = SHIFTJIS_CHARSET;
        break;
      case Script::SimplifiedChinese:
        charset = GB2312_CHARSET;
        break;
      case Script::TraditionalChinese:
        charset = CHINESEBIG5_CHARSET;
        break;
      case Script::Korean:
        charset = HANGUL_CHARSET;
        break;
      case Script::Alphabet:
        break;
    }
  }
  // The scale times the font's pixel size at 96 dpi.
  const int height = -platform::detail::FontPixelSize(font.points);
  ::HFONT handle = ::CreateFontW(
      height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
      charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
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

}  // namespace win32

namespace platform {

namespace {

// The widest line and the height of all lines, as the game's texts are
// measured: lines end at "\n".
::SIZE MeasureText(const Font& font, const std::string& text) {
  ::SIZE size{0, 0};
  ::HDC dc = ::GetDC(nullptr);
  if (dc == nullptr) return size;
  ::HGDIOBJ old = ::SelectObject(dc, win32::FontHandle(font));
  ::TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  const std::wstring wide = win32::Widen(text);
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(wide.find(L'\n', start), wide.size());
    ::SIZE line{0, 0};
    if (end > start) {
      ::GetTextExtentPoint32W(dc, wide.c_str() + start,
                              static_cast<int>(end - start), &line);
    }
    size.cx = std::max(size.cx, line.cx);
    size.cy += metrics.tmHeight;
    if (end == wide.size()) break;
    start = end + 1;
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return size;
}

}  // namespace

}  // namespace platform

namespace platform::hooks {

int TextWidthPx(const Font& font, const std::string& text) {
  return MeasureText(font, text).cx;
}
int TextHeightPx(const Font& font, const std::string& text) {
  return MeasureText(font, text).cy;
}

}  // namespace platform::hooks
