// The game's message catalogs, under every backend: where they are found,
// and what the Windows build needs to read them itself (the .mo format, the
// plural rules, the choice of language).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::detail {

// The folder that holds <folder>/<language>/LC_MESSAGES/pmk.mo, as gettext
// wants it; "" translates nothing. Takes effect at once, also after texts
// have been translated.
void UseCatalogFolder(const std::string& folder);
// The catalogs of a game whose executable is in `exeFolder`: "locale"
// beside it (a build tree), else "../../share/locale" (an installed game,
// in <prefix>/libexec/pmk); "" when neither is a folder.
std::string FindCatalogFolder(const std::string& exeFolder);

// The languages to look for, best first, as gettext picks them from the
// environment (`get` reads a variable; null when unset): none when the
// locale (LC_ALL, else LC_MESSAGES, else LANG, the first set and not
// empty) is unset, "C" or "POSIX"; else the colon-separated list of
// LANGUAGE when it is set and not empty, else that locale, unless it is
// "C" or "POSIX" with a codeset ("C.UTF-8"), which names no language
// either. Each name is then tried as gettext tries it:
// "de_AT.UTF-8@euro" as itself, "de_AT@euro", "de_AT", "de@euro" and "de".
std::vector<std::string> CatalogLanguages(
    const std::function<const char*(const char*)>& get);
// Whether a language of those lists is the one the texts are written in,
// Japanese ("ja", "ja_JP.UTF-8"), which needs no catalog: a search for a
// catalog ends there.
bool IsSourceLanguage(std::string_view language);
// The same for a locale name alone ("en-US" or "en_US"), then the
// catalog of the same script where the region has none of its own: Chinese
// of Hong Kong and Macau reads the Traditional zh_TW, any other Chinese the
// Simplified zh_CN.
std::vector<std::string> LanguageVariants(std::string_view locale);
// The catalog the game shows for `languages` (as CatalogLanguages or
// WindowsLanguages list them), `has` telling whether a language has one:
// "" for the texts' own Japanese (no language named, or Japanese listed
// before any language with a catalog); else the first with a catalog, as
// gettext takes it; else English, the language every player is likeliest to
// read ("" when even English has no catalog).
std::string ChooseCatalog(const std::vector<std::string>& languages,
                          const std::function<bool(const std::string&)>& has);
// The language of the catalog in use ("" for Japanese, the texts' own),
// once a text has been translated or this is asked: the backends choose
// their faces by it.
std::string ShownLanguage();
// The writing a catalog's language needs its faces for: Japanese for the
// texts' own and for English (whose look stays the one the game always
// had), Chinese in its two forms, Korean, and the alphabets (Latin,
// Cyrillic, Greek) of every other language.
enum class Script {
  Japanese,
  SimplifiedChinese,
  TraditionalChinese,
  Korean,
  Alphabet
};
Script ScriptOf(std::string_view language);
// The languages for the Windows build: the variables' choice when one of
// LANGUAGE, LC_ALL, LC_MESSAGES or LANG is set; else, under Wine, none
// (Wine passes the Unix environment on, and one that names nothing is the
// C locale); else the user's UI language (`uiLocale`, "en-US").
std::vector<std::string> WindowsLanguages(
    const std::function<const char*(const char*)>& get, bool underWine,
    std::string_view uiLocale);

// A compiled catalog (.mo, either byte order) read from memory that stays
// alive while the catalog is used.
class MoCatalog {
 public:
  // nullopt for data that is not a well-formed catalog.
  static std::optional<MoCatalog> Parse(const unsigned char* data,
                                        std::size_t size);
  // The translation of msgid (with its plural, for the count), or null
  // when the catalog has none (or an empty one).
  const char* Find(const char* msgid, const char* plural,
                   unsigned long count) const;

 private:
  struct Entry {
    std::string_view id;    // msgid, and "\0" plural for plural entries
    std::string_view text;  // the forms, separated by NULs
  };
  std::vector<Entry> entries_;     // sorted by id
  std::string plural_ = "n != 1";  // from Plural-Forms
};

// Evaluates a Plural-Forms expression (a C expression over n: integers,
// ! * / % + - < <= > >= == != && || and ?:, parentheses); nullopt for an
// expression it cannot read or a division by zero.
std::optional<unsigned long> EvaluatePlural(std::string_view expression,
                                            unsigned long n);

}  // namespace platform::detail
