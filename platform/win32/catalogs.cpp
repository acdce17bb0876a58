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

// The first catalog of the player's languages that the executable holds.
std::optional<detail::MoCatalog> LoadCatalog() {
  const std::vector<std::string> languages = detail::WindowsLanguages(
      [](const char* name) -> const char* { return std::getenv(name); },
      UnderWine(), UiLocale());
  for (const std::string& language : languages) {
    if (detail::IsSourceLanguage(language)) break;
    const std::wstring name = win32::Widen("PMK_" + language);
    const ::HRSRC found = ::FindResourceW(nullptr, name.c_str(), RT_RCDATA);
    if (found == nullptr) continue;
    const ::HGLOBAL loaded = ::LoadResource(nullptr, found);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    const ::DWORD size = ::SizeofResource(nullptr, found);
    if (data == nullptr || size == 0) continue;
    std::optional<detail::MoCatalog> catalog =
        detail::MoCatalog::Parse(static_cast<const unsigned char*>(data), size);
    if (catalog) return catalog;
  }
  return std::nullopt;
}

}  // namespace

const char* TranslateText(const char* msgid, const char* plural,
                          unsigned long count) {
  // Resources stay mapped for the life of the process.
  static const std::optional<detail::MoCatalog> catalog = LoadCatalog();
  if (catalog) {
    if (const char* text = catalog->Find(msgid, plural, count)) return text;
  }
  return plural != nullptr && count != 1 ? plural : msgid;
}

}  // namespace platform
