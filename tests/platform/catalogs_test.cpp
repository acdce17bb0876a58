// The catalog reading that the Windows build does without gettext (the .mo
// format, the plural rules, the choice of language), and where a game
// finds its catalogs.
#include "platform/common/catalogs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace platform::detail {
namespace {

// Tests catalog parsing and lookup, plural rules, language fallback lists and the catalog folder
// search by calling the functions of platform::detail directly. The parsing tests load the built
// English catalog through ReadFile, which gives an empty vector for a file it cannot open; one of
// them then damages copies of those bytes. The language tests pass in a lookup over a map instead
// of the process environment, so the machine's own locale cannot change a result. The folder test
// builds a temporary tree step by step and asks for the folder again after each step.
std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string kEnglishMo =
    std::string(PMK_TEST_LOCALEDIR) + "/en/LC_MESSAGES/pmk.mo";

TEST(MoCatalogTest, ReadsTheBuiltEnglishCatalog) {
  const std::vector<unsigned char> data = ReadFile(kEnglishMo);
  // Tells a catalog that is absent or was not built from one that is there but fails to parse.
  ASSERT_FALSE(data.empty()) << kEnglishMo;
  const std::optional<MoCatalog> catalog =
      MoCatalog::Parse(data.data(), data.size());
  ASSERT_TRUE(catalog);
  EXPECT_STREQ(catalog->Find("終了", nullptr, 1), "End game");
  // Japanese has one form for every count, so the same text serves as singular and plural key. The
  // count then chooses the English form: 1 gives the first, 0 and 2 the second.
  const char* ships = "あと%d隻セットしてください";
  EXPECT_STREQ(catalog->Find(ships, ships, 1), "Place %d more ship");
  EXPECT_STREQ(catalog->Find(ships, ships, 2), "Place %d more ships");
  EXPECT_STREQ(catalog->Find(ships, ships, 0), "Place %d more ships");
  EXPECT_EQ(catalog->Find("no such text", nullptr, 1), nullptr);
  EXPECT_EQ(catalog->Find("", nullptr, 1), nullptr);  // not the header
}

// A catalog is outside input: every damaged one is refused whole, and none
// is read past its end.
TEST(MoCatalogTest, RefusesDamagedCatalogs) {
  const std::vector<unsigned char> good = ReadFile(kEnglishMo);
  ASSERT_GT(good.size(), 64u);
  // Takes the bytes by value, so `good` stays intact for the next case, and stores the value
  // lowest byte first: 0x00020000 at offset 4 becomes 00 00 02 00.
  auto word = [](std::vector<unsigned char> data, std::size_t at,
                 std::uint32_t value) {
    for (int i = 0; i < 4; ++i) data[at + i] = (value >> (8 * i)) & 0xFF;
    return data;
  };
  // The .mo header holds the magic at byte 0, the revision at 4, the number of strings at 8 and
  // the offset of the table of originals at 12. An offset of 0xFFFFFFF0 is there for bounds
  // checks: adding a table of 16 bytes to it in 32 bits wraps to 0, which would look as if it
  // fitted.
  const std::map<std::string, std::vector<unsigned char>> bad = {
      {"empty", {}},
      {"magic only", {good.begin(), good.begin() + 4}},
      {"header cut", {good.begin(), good.begin() + 20}},
      {"last byte gone", {good.begin(), good.end() - 1}},
      {"wrong magic", word(good, 0, 0x12345678u)},
      {"revision 2", word(good, 4, 0x00020000u)},
      {"count past the end", word(good, 8, 0x7FFFFFFFu)},
      {"table past the end", word(good, 12, 0xFFFFFFF0u)},
  };
  for (const auto& [name, data] : bad) {
    // An empty vector's data() may or may not be null, so null is passed explicitly to cover that
    // input on every library.
    EXPECT_FALSE(
        MoCatalog::Parse(data.empty() ? nullptr : data.data(), data.size()))
        << name;
  }
  // A string's length reaching past its NUL.
  std::uint32_t originals = 0;
  // Bytes 12 to 15 give the place of the table of originals, whose first word is the length of the
  // first string; that word is what gets overwritten.
  for (int i = 0; i < 4; ++i)
    originals |= std::uint32_t{good[12 + i]} << (8 * i);
  EXPECT_FALSE(
      MoCatalog::Parse(word(good, originals, 0x00100000u).data(), good.size()));
}

struct PluralCase {
  const char* rule;
  std::vector<std::pair<unsigned long, unsigned long>> forms;  // n, form
};

TEST(PluralTest, EvaluatesTheRulesOfTheLanguages) {
  // In the Polish rule, 22 ends in 2 and 22 % 100 is at least 20, so the form is 1; 12 and 112
  // both leave 12, which is neither below 10 nor at least 20, so they fall to form 2. The last
  // rule checks precedence and grouping from the left: for n = 4, 4 - 1 + 6 / 2 is 6.
  const PluralCase cases[] = {
      {"n != 1", {{0, 1}, {1, 0}, {2, 1}}},
      {"(n != 1)", {{1, 0}, {5, 1}}},
      {"0", {{1, 0}, {7, 0}}},
      {"n>1", {{0, 0}, {1, 0}, {2, 1}}},
      // Polish.
      {"(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)",
       {{1, 0}, {2, 1}, {4, 1}, {5, 2}, {12, 2}, {22, 1}, {25, 2}, {112, 2}}},
      // Russian.
      {"(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
       "n%100>=20) ? 1 : 2)",
       {{1, 0}, {11, 2}, {21, 0}, {3, 1}, {13, 2}, {100, 2}}},
      // Arabic.
      {"(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : "
       "n%100>=11 ? 4 : 5)",
       {{0, 0}, {1, 1}, {2, 2}, {5, 3}, {50, 4}, {101, 5}}},
      {"!(n == 1)", {{1, 0}, {3, 1}}},
      {"n - 1 + 2 * 3 / 2", {{1, 3}, {4, 6}}},
  };
  for (const PluralCase& c : cases) {
    for (const auto& [n, form] : c.forms) {
      EXPECT_EQ(EvaluatePlural(c.rule, n), form) << c.rule << " n=" << n;
    }
  }
  // With n = 3, `n % (n - n)` turns into 3 % 0, so a divisor that is zero only once computed must
  // be refused just like the literal 0.
  for (const char* bad : {"", "n %", "n / 0", "n % (n - n)", "(n", "n)",
                          "n ? 1", "x", "n = 1", "n <> 1"}) {
    EXPECT_FALSE(EvaluatePlural(bad, 3)) << bad;
  }
  // Nesting deeper than any language needs is refused, not recursed into.
  EXPECT_FALSE(EvaluatePlural(
      std::string(10000, '(') + "n" + std::string(10000, ')'), 1));
  // Prefix operators nest without any parenthesis, so the depth limit has to count them too.
  EXPECT_FALSE(EvaluatePlural(std::string(10000, '!') + "n", 1));
}

TEST(LanguageTest, VariantsFromTheMostToTheLeastPrecise) {
  const std::map<std::string, std::vector<std::string>> cases = {
      {"en", {"en"}},
      {"en_US", {"en_US", "en"}},
      {"en-US", {"en_US", "en"}},
      {"en_US.UTF-8", {"en_US.UTF-8", "en_US", "en"}},
      {"sr_RS.UTF-8@latin",
       {"sr_RS.UTF-8@latin", "sr_RS@latin", "sr_RS", "sr@latin", "sr"}},
      // Chinese goes on to the catalog of its characters.
      {"zh_CN.UTF-8", {"zh_CN.UTF-8", "zh_CN", "zh"}},
      {"zh_TW", {"zh_TW", "zh"}},
      {"zh_HK.UTF-8", {"zh_HK.UTF-8", "zh_HK", "zh", "zh_TW"}},
      {"zh-MO", {"zh_MO", "zh", "zh_TW"}},
      {"zh-Hant-TW", {"zh_Hant_TW", "zh", "zh_TW"}},
      {"zh_SG", {"zh_SG", "zh", "zh_CN"}},
      {"zh", {"zh", "zh_CN"}},
  };
  for (const auto& [name, variants] : cases) {
    EXPECT_EQ(LanguageVariants(name), variants) << name;
  }
  for (const char* ja : {"ja", "ja_JP", "ja_JP.UTF-8", "ja@x", "ja-JP"})
    EXPECT_TRUE(IsSourceLanguage(ja)) << ja;
  for (const char* other : {"jam", "en", "", "j"})
    EXPECT_FALSE(IsSourceLanguage(other)) << other;
}

using Variables = std::map<std::string, std::string>;

// Null stands for a variable that is not set, an empty string for one that is set to nothing; the
// cases below need both.
std::vector<std::string> Languages(const Variables& v) {
  return CatalogLanguages([&v](const char* name) -> const char* {
    const auto found = v.find(name);
    return found == v.end() ? nullptr : found->second.c_str();
  });
}

TEST(LanguageTest, ChosenFromTheVariablesAsGettextDoes) {
  // LANGUAGE counts only once another variable names a locale other than C or POSIX, so on its own
  // it yields nothing. C.UTF-8 is not taken for C here, and lets the list through.
  EXPECT_EQ(Languages({}), std::vector<std::string>{});
  EXPECT_EQ(Languages({{"LANGUAGE", "en"}}), std::vector<std::string>{});
  EXPECT_EQ(Languages({{"LANGUAGE", "en"}, {"LANG", "C"}}),
            std::vector<std::string>{});
  EXPECT_EQ(Languages({{"LANGUAGE", "en"}, {"LC_ALL", "POSIX"}}),
            std::vector<std::string>{});
  EXPECT_EQ(Languages({{"LANGUAGE", "de_AT:en"}, {"LANG", "C.UTF-8"}}),
            (std::vector<std::string>{"de_AT", "de", "en"}));
  // An empty variable is passed over as if unset. Of LC_ALL, LC_MESSAGES and LANG, in that order,
  // the first that is not empty decides alone; the later ones add no fallbacks.
  EXPECT_EQ(Languages({{"LANGUAGE", ""}, {"LANG", "en_GB.UTF-8"}}),
            (std::vector<std::string>{"en_GB.UTF-8", "en_GB", "en"}));
  EXPECT_EQ(
      Languages(
          {{"LC_ALL", "fr_FR"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "it_IT"}}),
      (std::vector<std::string>{"fr_FR", "fr"}));
  EXPECT_EQ(
      Languages({{"LC_ALL", ""}, {"LC_MESSAGES", "de_DE"}, {"LANG", "it_IT"}}),
      (std::vector<std::string>{"de_DE", "de"}));
}

TEST(LanguageTest, WindowsTakesTheVariablesThenTheUiLanguage) {
  // The returned lambda keeps its own copy of the map, so it does not depend on the life of the
  // argument.
  const auto get = [](const Variables& v) {
    return [v](const char* name) -> const char* {
      const auto found = v.find(name);
      return found == v.end() ? nullptr : found->second.c_str();
    };
  };
  // Windows itself: the UI language.
  EXPECT_EQ(WindowsLanguages(get({}), false, "en-US"),
            (std::vector<std::string>{"en_US", "en"}));
  // Japanese is listed like any other language; leaving out the source language is not done at
  // this step.
  EXPECT_EQ(WindowsLanguages(get({}), false, "ja-JP"),
            (std::vector<std::string>{"ja_JP", "ja"}));
  EXPECT_EQ(WindowsLanguages(get({}), false, ""), std::vector<std::string>{});
  // Under Wine an environment that names nothing is the C locale.
  EXPECT_EQ(WindowsLanguages(get({}), true, "en-US"),
            std::vector<std::string>{});
  // The variables, where set, as gettext reads them.
  EXPECT_EQ(WindowsLanguages(get({{"LANG", "en_US.UTF-8"}}), true, "ja-JP"),
            (std::vector<std::string>{"en_US.UTF-8", "en_US", "en"}));
  // A variable that names the C locale is a choice too, so it wins over the UI language instead of
  // falling through to it.
  EXPECT_EQ(WindowsLanguages(get({{"LANG", "C"}}), false, "en-US"),
            std::vector<std::string>{});
  EXPECT_EQ(WindowsLanguages(get({{"LANGUAGE", "en"}, {"LANG", "C.UTF-8"}}),
                             true, ""),
            (std::vector<std::string>{"en"}));
}

// The catalog shown for the variables, with the catalogs the game has.
TEST(LanguageTest, EnglishWhereNoCatalogMatchesJapaneseWhereNoneIsAsked) {
  const std::vector<std::string> catalogs = {
      "en", "de", "es", "fr", "ko", "pt_BR", "ru", "zh_CN", "zh_TW"};
  const auto has = [&catalogs](const std::string& language) {
    return std::find(catalogs.begin(), catalogs.end(), language) !=
           catalogs.end();
  };
  const struct {
    Variables variables;
    std::string shown;  // "" is Japanese, the texts' own
  } cases[] = {
      // Nothing set, C and POSIX: the game as it always looked.
      {{}, ""},
      {{{"LANG", ""}}, ""},
      {{{"LANG", "C"}}, ""},
      {{{"LANG", "C.UTF-8"}}, ""},
      {{{"LC_ALL", "C.utf8"}}, ""},
      {{{"LANG", "POSIX"}}, ""},
      {{{"LC_ALL", "POSIX"}, {"LANG", "de_DE.UTF-8"}}, ""},
      // gettext ignores LANGUAGE in the C locale.
      {{{"LANGUAGE", "de"}}, ""},
      {{{"LANGUAGE", "de"}, {"LANG", "C"}}, ""},
      // Japanese.
      {{{"LANG", "ja_JP.UTF-8"}}, ""},
      {{{"LANG", "ja_JP.eucJP"}}, ""},
      {{{"LANGUAGE", "ja:en"}, {"LANG", "en_US.UTF-8"}}, ""},
      // A catalog of the language or of its region.
      {{{"LANG", "de_DE.UTF-8"}}, "de"},
      {{{"LANG", "de_AT.UTF-8@euro"}}, "de"},
      {{{"LC_MESSAGES", "fr_CA.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "fr"},
      {{{"LC_ALL", "es_MX.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, "es"},
      {{{"LANG", "ko_KR.UTF-8"}}, "ko"},
      {{{"LANG", "pt_BR.UTF-8"}}, "pt_BR"},
      {{{"LANG", "ru_RU.UTF-8"}}, "ru"},
      {{{"LANG", "zh_CN.UTF-8"}}, "zh_CN"},
      {{{"LANG", "zh_TW.UTF-8"}}, "zh_TW"},
      {{{"LANG", "zh_HK.UTF-8"}}, "zh_TW"},
      {{{"LANG", "zh_SG.UTF-8"}}, "zh_CN"},
      {{{"LANG", "en_US.UTF-8"}}, "en"},
      // A language without a catalog: English.
      {{{"LANG", "sw_KE.UTF-8"}}, "en"},
      {{{"LANG", "pt_PT.UTF-8"}}, "en"},
      {{{"LANG", "nl_NL.UTF-8"}}, "en"},
      {{{"LANGUAGE", "sw:nl"}, {"LANG", "sw_KE.UTF-8"}}, "en"},
      // LANGUAGE's list in its order, the first with a catalog.
      {{{"LANGUAGE", "de:en"}, {"LANG", "en_US.UTF-8"}}, "de"},
      {{{"LANGUAGE", "sw:fr:de"}, {"LANG", "sw_KE.UTF-8"}}, "fr"},
      {{{"LANGUAGE", "sw:ja:de"}, {"LANG", "de_DE.UTF-8"}}, ""},
      {{{"LANGUAGE", "de_CH:ja"}, {"LANG", "C.UTF-8"}}, "de"},
      {{{"LANGUAGE", ""}, {"LANG", "ko_KR.UTF-8"}}, "ko"},
  };
  for (const auto& c : cases) {
    std::string named;
    for (const auto& [name, value] : c.variables)
      named += name + "=" + value + " ";
    EXPECT_EQ(ChooseCatalog(Languages(c.variables), has), c.shown) << named;
  }
  // Without an English catalog, the texts' own.
  EXPECT_EQ(
      ChooseCatalog({"sw_KE", "sw"}, [](const std::string&) { return false; }),
      "");
  // Windows: the UI language, when no variable is set.
  const auto windows = [&has](std::string_view ui) {
    return ChooseCatalog(
        WindowsLanguages([](const char*) -> const char* { return nullptr; },
                         false, ui),
        has);
  };
  EXPECT_EQ(windows("de-DE"), "de");
  EXPECT_EQ(windows("zh-HK"), "zh_TW");
  EXPECT_EQ(windows("ko-KR"), "ko");
  EXPECT_EQ(windows("sw-KE"), "en");
  EXPECT_EQ(windows("ja-JP"), "");
  EXPECT_EQ(windows(""), "");
}

TEST(LanguageTest, EachCatalogHasTheFacesOfItsWriting) {
  EXPECT_EQ(ScriptOf(""), Script::Japanese);
  EXPECT_EQ(ScriptOf("en"), Script::Japanese);
  EXPECT_EQ(ScriptOf("zh_CN"), Script::SimplifiedChinese);
  EXPECT_EQ(ScriptOf("zh_SG"), Script::SimplifiedChinese);
  EXPECT_EQ(ScriptOf("zh_TW"), Script::TraditionalChinese);
  EXPECT_EQ(ScriptOf("zh_HK"), Script::TraditionalChinese);
  EXPECT_EQ(ScriptOf("ko"), Script::Korean);
  for (const char* alphabet : {"de", "fr", "es", "pt_BR", "ru", "sw"})
    EXPECT_EQ(ScriptOf(alphabet), Script::Alphabet) << alphabet;
}

TEST(CatalogFolderTest, TheBuildTreesThenTheInstalledOnes) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time out of each other's folders; what an earlier
  // run with the same id left is removed first.
  const fs::path root =
      fs::temp_directory_path() / ("pmk-catalogs-" + std::to_string(getpid()));
  fs::remove_all(root);
  // The program folder lies two levels below the root, so the installed catalogs are at
  // ../../share/locale from it. The expected path has no ".." left in it.
  const fs::path exe = root / "libexec" / "pmk";
  fs::create_directories(exe);
  EXPECT_EQ(FindCatalogFolder(exe.string()), "");
  fs::create_directories(root / "share" / "locale");
  EXPECT_EQ(FindCatalogFolder(exe.string()),
            (root / "share" / "locale").string());
  // Made while the installed folder still exists, so this shows that the folder beside the program
  // takes precedence.
  fs::create_directories(exe / "locale");
  EXPECT_EQ(FindCatalogFolder(exe.string()), (exe / "locale").string());
  EXPECT_EQ(FindCatalogFolder(""), "");
  fs::remove_all(root);
}

}  // namespace
}  // namespace platform::detail
