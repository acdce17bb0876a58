// The table of the player's texts: the language the environment chooses
// through gettext with the build tree's catalogs, the Japanese source texts
// wherever none is chosen, and the layouts filled in.
#include "core/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

namespace pmk {
namespace {

constexpr const char* kVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES",
                                      "LANG"};

// Sets the four variables of a case (null: unset) and puts them back after.
class Environment {
 public:
  Environment() {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value)
                             : std::nullopt);
    }
  }
  ~Environment() {
    for (std::size_t i = 0; i < saved_.size(); ++i)
      Set(kVariables[i], saved_[i]);
    std::setlocale(LC_MESSAGES, "C");
  }
  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

 private:
  std::vector<std::optional<std::string>> saved_;
};

class TextsTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }
  void TearDown() override { headless::Reset(); }
};

struct LanguageCase {
  const char* language;  // LANGUAGE
  const char* all;       // LC_ALL
  const char* messages;  // LC_MESSAGES
  const char* lang;      // LANG
  const char* shown;     // the catalog's language, "ja" for the source
};

// As gettext reads the variables: LANGUAGE first, unless the locale (the
// first of LC_ALL, LC_MESSAGES, LANG that is set) is C or POSIX; a locale
// that is not installed on this machine (en_US.UTF-8 may not be) still
// names its language. A language without a catalog shows English; none
// named, C, POSIX and Japanese show the texts' own.
const LanguageCase kLanguageCases[] = {
    {"en", nullptr, nullptr, "en_US.UTF-8", "en"},
    {"en", nullptr, nullptr, "C.UTF-8", "en"},
    {nullptr, nullptr, nullptr, "en_US.UTF-8", "en"},
    {nullptr, nullptr, "en_GB.UTF-8", "ja_JP.UTF-8", "en"},
    {nullptr, "en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", "en"},
    {"de:en", nullptr, nullptr, "C.UTF-8", "de"},
    {"de:en", nullptr, nullptr, "en_US.UTF-8", "de"},
    {"sw:de", nullptr, nullptr, "sw_KE.UTF-8", "de"},
    {"en", nullptr, nullptr, nullptr, "ja"},  // the C locale
    {"en", "C", nullptr, "en_US.UTF-8", "ja"},
    {"en", "POSIX", nullptr, "en_US.UTF-8", "ja"},
    {nullptr, nullptr, nullptr, nullptr, "ja"},
    {nullptr, nullptr, nullptr, "C", "ja"},
    {nullptr, nullptr, nullptr, "C.UTF-8", "ja"},
    {nullptr, "C.UTF-8", nullptr, "de_DE.UTF-8", "ja"},
    {"ja", nullptr, nullptr, "C.UTF-8", "ja"},
    {"ja:en", nullptr, nullptr, "C.UTF-8", "ja"},  // no ja catalog: source
    {"sw:ja:en", nullptr, nullptr, "sw_KE.UTF-8", "ja"},
    {nullptr, nullptr, nullptr, "ja_JP.UTF-8", "ja"},
    {nullptr, nullptr, nullptr, "de_DE.UTF-8", "de"},
    {nullptr, nullptr, nullptr, "ru_RU.UTF-8", "ru"},
    {nullptr, nullptr, nullptr, "zh_CN.UTF-8", "zh_CN"},
    {nullptr, nullptr, nullptr, "zh_HK.UTF-8", "zh_TW"},
    {nullptr, nullptr, "ko_KR.UTF-8", "de_DE.UTF-8", "ko"},
    {nullptr, nullptr, nullptr, "sw_KE.UTF-8", "en"},  // no catalog: English
    {nullptr, nullptr, nullptr, "pt_PT.UTF-8", "en"},
    {"sw", nullptr, nullptr, "C.UTF-8", "en"},
    {"", "", "", "en_US.UTF-8", "en"},  // empty counts as unset
};

struct Shown {
  const char* end;    // Text::MenuEnd
  const char* bombs;  // Text::SetBombs for 4
};
const std::map<std::string, Shown> kShown = {
    {"ja", {"終了", "爆弾を4発セットしてください"}},
    {"en", {"End game", "Aim 4 bombs"}},
    {"de", {"Spiel beenden", "4 Bomben setzen"}},
    {"ru", {"Закончить игру", "Установите 4 бомбы"}},
    {"zh_CN", {"结束游戏", "请投放4枚炸弹"}},
    {"zh_TW", {"結束遊戲", "請投放4枚炸彈"}},
    {"ko", {"게임 종료", "폭탄 4발을 설치하세요"}},
};

std::string Describe(const LanguageCase& c) {
  std::string s;
  const char* values[] = {c.language, c.all, c.messages, c.lang};
  for (int i = 0; i < 4; ++i) {
    s += std::string(kVariables[i]) + "=" +
         (values[i] ? "\"" + std::string(values[i]) + "\"" : "(unset)") + " ";
  }
  return s;
}

TEST_F(TextsTest, TheLanguageIsChosenAsGettextReadsTheVariables) {
  for (const LanguageCase& c : kLanguageCases) {
    SCOPED_TRACE(Describe(c));
    Environment environment;
    const char* values[] = {c.language, c.all, c.messages, c.lang};
    for (int i = 0; i < 4; ++i)
      Environment::Set(
          kVariables[i],
          values[i] ? std::optional<std::string>(values[i]) : std::nullopt);
    headless::UseCatalogs(PMK_TEST_LOCALEDIR);
    const Shown& shown = kShown.at(c.shown);
    EXPECT_EQ(Tr(Text::MenuEnd), shown.end);
    EXPECT_EQ(Tr(Text::SetBombs, 4), shown.bombs);
  }
}

// Each catalog's own plural rule picks the form for a count.
TEST_F(TextsTest, EachLanguageTakesItsOwnPluralForms) {
  const struct {
    const char* language;
    long count;
    const char* text;
  } cases[] = {
      {"ru", 1, "Установите 1 бомбу"},   {"ru", 3, "Установите 3 бомбы"},
      {"ru", 5, "Установите 5 бомб"},    {"ru", 11, "Установите 11 бомб"},
      {"ru", 21, "Установите 21 бомбу"}, {"ru", 22, "Установите 22 бомбы"},
      {"fr", 0, "Placez 0 bombe"},       {"fr", 1, "Placez 1 bombe"},
      {"fr", 2, "Placez 2 bombes"},      {"pt_BR", 0, "Posicione 0 bomba"},
      {"de", 0, "0 Bomben setzen"},      {"de", 1, "1 Bombe setzen"},
      {"es", 2, "Coloca 2 bombas"},      {"ko", 1, "폭탄 1발을 설치하세요"},
      {"zh_TW", 6, "請投放6枚炸彈"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.count));
    Environment environment;
    Environment::Set("LANGUAGE", c.language);
    Environment::Set("LANG", "C.UTF-8");
    headless::UseCatalogs(PMK_TEST_LOCALEDIR);
    EXPECT_EQ(Tr(Text::SetBombs, c.count), c.text);
  }
}

// Without catalogs (every test that sets none up) the environment's
// language changes nothing.
TEST_F(TextsTest, WithoutCatalogsEveryTextIsItsJapaneseSource) {
  Environment environment;
  Environment::Set("LANGUAGE", "en");
  Environment::Set("LANG", "C.UTF-8");
  int count = 0;
  const TextEntry* table = TextTable(&count);
  ASSERT_EQ(count, static_cast<int>(Text::MenuNotice) + 1);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(static_cast<int>(table[i].id), i) << table[i].source;
    EXPECT_EQ(Tr(table[i].id), table[i].source);
  }
  EXPECT_EQ(Tr(Text::ShipsLeft, 2), "あと2隻セットしてください");
  EXPECT_EQ(Tr(Text::FleetLost, 12), "味方全滅 score=12");
  EXPECT_EQ(Tr(Text::RankTaken, 3), "あなたは、3位にランキングされました。");
  EXPECT_EQ(Tr(Text::ScoreNotSaved, "/x/PMK.ini"),
            "ただし、スコアを保存できませんでした。（/x/PMK.ini）");
  EXPECT_EQ(Tr(Text::VersionLine, "1.0.0"), "Version 1.0.0");
}

// The English catalog has every text; counts take their plural forms.
TEST_F(TextsTest, EnglishTranslatesEveryTextWithItsPluralForms) {
  Environment environment;
  Environment::Set("LANGUAGE", "en");
  Environment::Set("LANG", "C.UTF-8");
  headless::UseCatalogs(PMK_TEST_LOCALEDIR);
  int count = 0;
  const TextEntry* table = TextTable(&count);
  // Texts that read the same in English.
  const std::vector<std::string> same = {"PMK", "OK", "Version %s"};
  for (int i = 0; i < count; ++i) {
    const std::string source = table[i].source;
    const bool kept = std::find(same.begin(), same.end(), source) != same.end();
    EXPECT_EQ(Tr(table[i].id) == source, kept) << source;
  }
  EXPECT_EQ(Tr(Text::ShipsLeft, 1), "Place 1 more ship");
  EXPECT_EQ(Tr(Text::ShipsLeft, 2), "Place 2 more ships");
  EXPECT_EQ(Tr(Text::BombsLeft, 1), "Aim 1 more bomb");
  EXPECT_EQ(Tr(Text::BombsLeft, 0), "Aim 0 more bombs");
  EXPECT_EQ(Tr(Text::FleetLost, 12), "Your fleet is destroyed score=12");
  EXPECT_EQ(Tr(Text::RankTaken, 3), "You are ranked number 3.");
  EXPECT_EQ(
      FormatText(Tr(Text::ScoreDate), {"2004", "7", "9", "21", "3", "45"}),
      "2004-07-09 21:03:45");
}

// Only the messages follow the locale: numbers keep the C locale's form,
// so the high-score file and every count read the same in any language.
TEST_F(TextsTest, TranslatingLeavesNumbersInTheCLocale) {
  Environment environment;
  Environment::Set("LANGUAGE", "en");
  Environment::Set("LANG", "de_DE.UTF-8");
  Environment::Set("LC_ALL", std::nullopt);
  const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
  const std::string time = std::setlocale(LC_TIME, nullptr);
  headless::UseCatalogs(PMK_TEST_LOCALEDIR);
  (void)Tr(Text::MenuEnd);
  EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), numeric);
  EXPECT_EQ(std::setlocale(LC_TIME, nullptr), time);
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", 1.5);
  EXPECT_STREQ(text, "1.5");
}

struct FormatCase {
  const char* layout;
  std::vector<std::string> args;
  const char* expected;
};

TEST(FormatTextTest, FillsConversionsAndLeavesWhatItCannotRead) {
  const FormatCase cases[] = {
      {"あと%d隻", {"2"}, "あと2隻"},
      {"%04d年%02d月", {"2004", "7"}, "2004年07月"},
      {"%02d", {"-5"}, "-5"},
      {"%03d", {"-5"}, "-05"},
      {"%3d|%-3d|", {"7", "7"}, "  7|7  |"},
      {"%2$s, %1$s", {"a", "b"}, "b, a"},
      {"%ld %lu %i", {"1", "2", "3"}, "1 2 3"},
      {"100%%", {}, "100%"},
      {"%d %d", {"1"}, "1 %d"},      // an argument too few
      {"%3$d", {"1", "2"}, "%3$d"},  // a position past the arguments
      {"%0$d", {"1"}, "%0$d"},
      {"%x %f %", {"1"}, "%x %f %"},  // conversions it does not know
      {"%s", {"文字"}, "文字"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.layout);
    std::vector<std::string_view> views(c.args.begin(), c.args.end());
    std::string out;
    switch (views.size()) {
      case 0:
        out = FormatText(c.layout, {});
        break;
      case 1:
        out = FormatText(c.layout, {views[0]});
        break;
      case 2:
        out = FormatText(c.layout, {views[0], views[1]});
        break;
      default:
        out = FormatText(c.layout, {views[0], views[1], views[2]});
        break;
    }
    EXPECT_EQ(out, c.expected);
  }
}

}  // namespace
}  // namespace pmk
