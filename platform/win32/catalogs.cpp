// The game's texts in pmk.exe: the catalogs are built into the executable
// (RCDATA resources "PMK_<language>", compiled from po/*.po by the build),
// so the game stays one file; the language follows the user's UI language,
// or the locale's variables where they are set (as under Wine).
#include "platform/common/catalogs.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/win32.h"

namespace platform {

namespace {

bool UnderWine() {
  const ::HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr &&
         ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string UiLocale() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const ::LCID lcid = MAKELCID(::GetUserDefaultUILanguage(), SORT_DEFAULT);
  if (::LCIDToLocaleName(lcid, name, LOCALE_NAME_MAX_LENGTH, 0) == 0) return "";
  return win32::Narrow(name);
}

struct Shown {
  std::string language;  // "" for the texts' own Japanese
  std::optional<detail::MoCatalog> catalog;
};

::HRSRC CatalogResource(const std::string& language) {
  const std::wstring name = win32::Widen("PMK_" + language);
  return ::FindResourceW(nullptr, name.c_str(), RT_RCDATA);
}

// The catalog of the player's languages that the executable holds, as
// detail::ChooseCatalog picks it.
Shown LoadCatalog() {
  const std::vector<std::string> languages = detail::WindowsLanguages(
      [](const char* name) -> const char* { return std::getenv(name); },
      UnderWine(), UiLocale());
  const std::string language = detail::ChooseCatalog(
      languages,
      [](const std::string& name) { return CatalogResource(name) != nullptr; });
  if (language.empty()) return {};
  const ::HRSRC found = CatalogResource(language);
  const ::HGLOBAL loaded = ::LoadResource(nullptr, found);
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  const ::DWORD size = ::SizeofResource(nullptr, found);
  if (data == nullptr || size == 0) return {};
  std::optional<detail::MoCatalog> catalog =
      detail::MoCatalog::Parse(static_cast<const unsigned char*>(data), size);
  if (!catalog) return {};
  return {language, std::move(catalog)};
}

// Resources stay mapped for the life of the process.
const Shown& TheCatalog() {
  static const Shown shown = LoadCatalog();
  return shown;
}

}  // namespace

const char* TranslateText(const char* msgid, const char* plural,
                          unsigned long count) {
  const std::optional<detail::MoCatalog>& catalog = TheCatalog().catalog;
  if (catalog) {
    if (const char* text = catalog->Find(msgid, plural, count)) return text;
  }
  return plural != nullptr && count != 1 ? plural : msgid;
}

}  // namespace platform

namespace platform::detail {

std::string ShownLanguage() { return TheCatalog().language; }

}  // namespace platform::detail
