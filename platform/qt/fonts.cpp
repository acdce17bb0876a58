// The Qt backend's font faces: the faces that stand in for the Windows
// faces the game names, chosen for the shown language's writing, and the
// game's fonts as Qt asks for them.
#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <cmath>
#include <cstdio>

#include "platform/common/catalogs.h"
#include "platform/common/scale.h"
#include "platform/qt/internal.h"

namespace qtb {

bool g_fontsChosen = false;

namespace {

FontChoice g_fonts;

// The first installed face of `wanted`, else the first face of the
// writing (`written`) whose name contains one of `hints`, else (`orAny`)
// any such face, else "".
QString PickFace(const QStringList& installed, const QStringList& written,
                 const QStringList& wanted, const QStringList& hints,
                 bool orAny = true) {
  for (const QString& face : wanted) {
    if (installed.contains(face, Qt::CaseInsensitive)) return face;
  }
  for (const QString& hint : hints) {
    for (const QString& face : written) {
      if (face.contains(hint, Qt::CaseInsensitive)) return face;
    }
  }
  return written.isEmpty() || !orAny ? QString() : written.first();
}

// The faces for the texts of one writing: a sans-serif (the game's Gothic)
// and a serif (its Mincho), each best first, and the Debian package that
// has them.
struct Faces {
  QFontDatabase::WritingSystem writing;
  QStringList gothic, gothicHints, mincho, minchoHints;
  const char* name;  // of the writing, for the player
  const char* package;
};

const Faces& FacesFor(platform::detail::Script script) {
  using platform::detail::Script;
  static const Faces japanese{
      QFontDatabase::Japanese,
      {"IPAPGothic", "IPAGothic", "VL PGothic", "TakaoPGothic",
       "Noto Sans CJK JP", "Noto Sans JP"},
      {"Gothic", "Sans"},
      {"IPAPMincho", "IPAMincho", "TakaoPMincho", "Noto Serif CJK JP",
       "Noto Serif JP"},
      {"Mincho", "Serif"},
      "Japanese",
      "fonts-ipafont-gothic"};
  static const Faces simplified{
      QFontDatabase::SimplifiedChinese,
      {"Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei",
       "WenQuanYi Zen Hei", "Droid Sans Fallback"},
      {"Hei", "Sans"},
      {"Noto Serif CJK SC", "Source Han Serif SC", "AR PL UMing CN",
       "AR PL SungtiL GB"},
      {"Ming", "Song", "Serif"},
      "Chinese",
      "fonts-wqy-microhei"};
  static const Faces traditional{
      QFontDatabase::TraditionalChinese,
      {"Noto Sans CJK TC", "Source Han Sans TC", "WenQuanYi Micro Hei TW",
       "WenQuanYi Micro Hei", "WenQuanYi Zen Hei"},
      {"Hei", "Sans"},
      {"Noto Serif CJK TC", "Source Han Serif TC", "AR PL UMing TW",
       "AR PL Mingti2L Big5"},
      {"Ming", "Serif"},
      "Chinese",
      "fonts-wqy-microhei"};
  static const Faces korean{QFontDatabase::Korean,
                            {"Noto Sans CJK KR", "Source Han Sans KR",
                             "NanumGothic", "UnDotum", "Baekmuk Gulim"},
                            {"Gothic", "Dotum", "Gulim", "Sans"},
                            {"Noto Serif CJK KR", "Source Han Serif KR",
                             "NanumMyeongjo", "UnBatang", "Baekmuk Batang"},
                            {"Myeongjo", "Batang", "Serif"},
                            "Korean",
                            "fonts-nanum"};
  static const Faces alphabet{
      QFontDatabase::Latin,
      {"DejaVu Sans", "Liberation Sans", "FreeSans", "Noto Sans"},
      {"Sans"},
      {"DejaVu Serif", "Liberation Serif", "FreeSerif", "Noto Serif"},
      {"Serif"},
      "Latin",
      "fonts-dejavu-core"};
  switch (script) {
    case Script::SimplifiedChinese:
      return simplified;
    case Script::TraditionalChinese:
      return traditional;
    case Script::Korean:
      return korean;
    case Script::Alphabet:
      return alphabet;
    case Script::Japanese:
      break;
  }
  return japanese;
}

// The game names Windows faces; these stand in for them where they are not
// installed, in the faces of the catalog's language: Chinese and Korean in
// faces made for them (fontconfig's own order would draw the characters
// they share with Japanese in whichever CJK face comes first). A missing
// face leaves Qt's own fallback. Reading the font database takes 10 to 20
// ms, so this waits for the first font the game needs, or for idle time
// (IdleWork), rather than holding up start-up: the start button shows no
// text.
void SubstituteFonts() {
  const platform::detail::Script script =
      platform::detail::ScriptOf(platform::detail::ShownLanguage());
  const Faces& faces = FacesFor(script);
  const QStringList installed = QFontDatabase::families();
  QStringList written = QFontDatabase::families(faces.writing);
  using platform::detail::Script;
  if (script != Script::Japanese) {
    // Japanese faces also cover Chinese characters, in Japanese forms.
    const Faces& japanese = FacesFor(Script::Japanese);
    written.removeIf([&japanese](const QString& face) {
      return japanese.gothic.contains(face, Qt::CaseInsensitive) ||
             japanese.mincho.contains(face, Qt::CaseInsensitive) ||
             face.contains(QStringLiteral("IPA")) ||
             face.contains(QStringLiteral(" JP")) ||
             face.contains(QStringLiteral("Japan"), Qt::CaseInsensitive);
    });
  }
  // The game still runs without one; the player should know why its texts
  // do not read.
  if (written.isEmpty()) {
    std::fprintf(stderr,
                 "pmk: no %s font found; texts may show as boxes (install "
                 "%s)\n",
                 faces.name, faces.package);
  }
  g_fonts.gothic =
      PickFace(installed, written, faces.gothic, faces.gothicHints);
  // A serif face of the writing, else (Chinese and Korean) its
  // sans-serif one.
  g_fonts.mincho = PickFace(installed, written, faces.mincho, faces.minchoHints,
                            script == Script::Japanese);
  if (g_fonts.mincho.isEmpty()) g_fonts.mincho = g_fonts.gothic;
  g_fonts.serif.clear();
  if (script == Script::Japanese || script == Script::Alphabet) {
    for (const char* face : {"DejaVu Serif", "Liberation Serif", "FreeSerif"}) {
      if (installed.contains(face, Qt::CaseInsensitive)) {
        g_fonts.serif = face;
        break;
      }
    }
  } else {
    // The version line has Chinese or Korean words beside its digits.
    g_fonts.serif = g_fonts.mincho;
  }
  if (g_fonts.serif.isEmpty()) g_fonts.serif = QStringLiteral("serif");

  const auto substitute = [](const char* face, const QString& with) {
    if (!with.isEmpty())
      QFont::insertSubstitution(QString::fromUtf8(face), with);
  };
  substitute("ＭＳ Ｐゴシック", g_fonts.gothic);
  substitute("ＭＳ ゴシック", g_fonts.gothic);
  substitute("ＭＳ Ｐ明朝", g_fonts.mincho);
  substitute("ＭＳ 明朝", g_fonts.mincho);
  substitute("Times New Roman", g_fonts.serif);
}

}  // namespace

void EnsureFonts() {
  if (g_fontsChosen || !HaveApp()) return;
  g_fontsChosen = true;
  SubstituteFonts();
}

FontChoice ChosenFonts() {
  EnsureFonts();
  return g_fonts;
}

bool FontsChosen() { return g_fontsChosen; }

QFont MakeFont(const platform::Font& font) {
  EnsureFonts();
  QFont f(ToQString(font.family));
  const double points =
      std::isfinite(font.points) && font.points > 0 ? font.points : 9.0;
  f.setPixelSize(platform::detail::FontPixelSize(points));
  f.setBold(font.bold);
  return f;
}

}  // namespace qtb
