// The table of the player's texts: the language the environment chooses
// through gettext with the build tree's catalogs, the Japanese source texts
// wherever none is chosen, and the layouts filled in.
#include "core/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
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
  bool english;
};

// As gettext reads the variables: LANGUAGE first, unless the locale (the
// first of LC_ALL, LC_MESSAGES, LANG that is set) is C or POSIX; a locale
// that is not installed on this machine (en_US.UTF-8 may not be) still
// names its language.
const LanguageCase kLanguageCases[] = {
    {"en", nullptr, nullptr, "en_US.UTF-8", true},
    {"en", nullptr, nullptr, "C.UTF-8", true},
    {nullptr, nullptr, nullptr, "en_US.UTF-8", true},
    {nullptr, nullptr, "en_GB.UTF-8", "ja_JP.UTF-8", true},
    {nullptr, "en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", true},
    {"de:en", nullptr, nullptr, "C.UTF-8", true},
    {"en", nullptr, nullptr, nullptr, false},  // the C locale
    {"en", "C", nullptr, "en_US.UTF-8", false},
    {"en", "POSIX", nullptr, "en_US.UTF-8", false},
    {nullptr, nullptr, nullptr, nullptr, false},
    {nullptr, nullptr, nullptr, "C", false},
    {"ja", nullptr, nullptr, "C.UTF-8", false},
    {"ja:en", nullptr, nullptr, "C.UTF-8", false},  // no ja catalog: source
    {nullptr, nullptr, nullptr, "ja_JP.UTF-8", false},
    {nullptr, nullptr, nullptr, "de_DE.UTF-8", false},  // no catalog
    {"", "", "", "en_US.UTF-8", true},                  // empty counts as unset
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
    EXPECT_EQ(Tr(Text::MenuEnd), c.english ? "End game" : "終了");
    EXPECT_EQ(Tr(Text::SetBombs, 4),
              c.english ? "Aim 4 bombs" : "爆弾を4発セットしてください");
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
