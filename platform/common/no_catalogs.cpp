// The texts untranslated, for a backend built where the system has no
// gettext and the catalogs are not its own (the headless backend's
// Windows build): every text is its source.
#include "platform/common/catalogs.h"
#include "platform/platform.h"

namespace platform {

namespace detail {

void UseCatalogFolder(const std::string&) {}

std::string ShownLanguage() { return ""; }

}  // namespace detail

const char* TranslateText(const char* msgid, const char* plural,
                          unsigned long count) {
  return plural != nullptr && count != 1 ? plural : msgid;
}

}  // namespace platform
