// The game's texts through gettext, as Debian's programs translate theirs:
// the catalogs of the text domain "pmk" in the folder the backend names,
// the language from the locale's variables.
#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/common/catalogs.h"
#include "platform/platform.h"

namespace platform {

namespace {

constexpr char kDomain[] = "pmk";

std::string g_folder;
bool g_prepared = false;
// The player's languages reach Japanese, the texts' own, before any that
// has a catalog: gettext would go on to the next language listed.
bool g_source = false;

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

// The locale of the messages, as the environment names it.
std::string NamedLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (IsSet(value)) return value;
  }
  return "";
}

// Only the messages' category is taken from the environment here (a Qt
// program has every category from it already); numbers, dates and the
// high-score file never depend on it.
void Prepare() {
  g_prepared = true;
  if (g_folder.empty()) return;
  if (std::setlocale(LC_MESSAGES, "") == nullptr) {
    // The locale named is not installed (en_US.UTF-8 on a machine that
    // never generated it). gettext would then stay in "C" and ignore every
    // variable; the language named still chooses the catalog: the messages
    // take C.UTF-8, which every glibc has and which keeps LANGUAGE in
    // force, and LANGUAGE names the locale when it names nothing itself.
    const std::string locale = NamedLocale();
    if (!detail::CatalogLanguages(&std::getenv).empty() &&
        std::setlocale(LC_MESSAGES, "C.UTF-8") != nullptr &&
        !IsSet(std::getenv("LANGUAGE"))) {
      setenv("LANGUAGE", locale.c_str(), 1);
    }
  }
  g_source = false;
  for (const std::string& language : detail::CatalogLanguages(&std::getenv)) {
    if (detail::IsSourceLanguage(language)) {
      g_source = true;
      break;
    }
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::path(g_folder) / language /
                                    "LC_MESSAGES" / "pmk.mo",
                                error))
      break;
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

}  // namespace detail

const char* TranslateText(const char* msgid, const char* plural,
                          unsigned long count) {
  if (!g_prepared) Prepare();
  // No catalogs, or the empty text, whose "translation" is a catalog's
  // header.
  if (g_folder.empty() || g_source || *msgid == '\0') {
    return plural != nullptr && count != 1 ? plural : msgid;
  }
  if (plural != nullptr) return dngettext(kDomain, msgid, plural, count);
  return dgettext(kDomain, msgid);
}

}  // namespace platform
