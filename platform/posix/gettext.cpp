// The game's texts through gettext, as Debian's programs translate theirs:
// the catalogs of the text domain "pmk" in the folder the backend names,
// the language from the locale's variables.
#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/common/catalogs.h"
#include "platform/platform.h"

namespace platform {

namespace {

constexpr char kDomain[] = "pmk";

std::string g_folder;
bool g_prepared = false;
// The catalog chosen (detail::ChooseCatalog); "" shows the texts' own
// Japanese.
std::string g_language;
// What LANGUAGE was before Prepare named the chosen catalog in it, so that
// choosing again (a new folder) reads the player's own.
bool g_languageSet = false;
std::optional<std::string> g_playerLanguage;

// Undoes what Prepare did to LANGUAGE, unless it was changed since.
void RestoreLanguage() {
  if (!g_languageSet) return;
  g_languageSet = false;
  const char* now = std::getenv("LANGUAGE");
  if (now == nullptr || g_language != now) return;
  if (g_playerLanguage)
    setenv("LANGUAGE", g_playerLanguage->c_str(), 1);
  else
    unsetenv("LANGUAGE");
}

// Only the messages' category is taken from the environment here (a Qt
// program has every category from it already); numbers, dates and the
// high-score file never depend on it.
void Prepare() {
  g_prepared = true;
  RestoreLanguage();
  g_language.clear();
  if (g_folder.empty()) return;
  const auto has = [](const std::string& language) {
    std::error_code error;
    return std::filesystem::exists(
        std::filesystem::path(g_folder) / language / "LC_MESSAGES" / "pmk.mo",
        error);
  };
  g_language =
      detail::ChooseCatalog(detail::CatalogLanguages(&std::getenv), has);
  if (g_language.empty()) return;
  // gettext takes the catalog chosen from LANGUAGE, which it reads unless
  // the messages' locale is "C": where the locale named is not installed
  // (en_US.UTF-8 on a machine that never generated it), the messages take
  // C.UTF-8, which every glibc has. LANGUAGE then names the one catalog
  // chosen, also where gettext would not have gone to it itself (English
  // for a language without a catalog, zh_TW for zh_HK).
  const char* locale = std::setlocale(LC_MESSAGES, "");
  if (locale == nullptr || std::string_view(locale) == "C" ||
      std::string_view(locale) == "POSIX")
    std::setlocale(LC_MESSAGES, "C.UTF-8");
  const char* player = std::getenv("LANGUAGE");
  if (player == nullptr || g_language != player) {
    g_playerLanguage =
        player ? std::optional<std::string>(player) : std::nullopt;
    setenv("LANGUAGE", g_language.c_str(), 1);
    g_languageSet = true;
  }
  bindtextdomain(kDomain, g_folder.c_str());
  // The catalogs' UTF-8 as it is, whatever the locale's character set.
  bind_textdomain_codeset(kDomain, "UTF-8");
}

}  // namespace

namespace detail {

void UseCatalogFolder(const std::string& folder) {
  g_folder = folder;
  g_prepared = false;
}

std::string ShownLanguage() {
  if (!g_prepared) Prepare();
  return g_language;
}

}  // namespace detail

const char* TranslateText(const char* msgid, const char* plural,
                          unsigned long count) {
  if (!g_prepared) Prepare();
  // No catalogs, or the empty text, whose "translation" is a catalog's
  // header.
  if (g_language.empty() || *msgid == '\0') {
    return plural != nullptr && count != 1 ? plural : msgid;
  }
  if (plural != nullptr) return dngettext(kDomain, msgid, plural, count);
  return dgettext(kDomain, msgid);
}

}  // namespace platform
