// What every backend needs of the game's catalogs: where they are, which
// languages the environment asks for, and (for the Windows build, which
// carries its catalogs inside the executable) the .mo format and its
// plural rules, read without gettext.
#include "platform/common/catalogs.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace platform::detail {

namespace {

bool IsFolder(const std::filesystem::path& path) {
  // The error_code overload reports failure through its argument instead of throwing, so a missing
  // or unreadable path simply counts as no folder.
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

void AddOnce(std::vector<std::string>* list, std::string name) {
  if (!name.empty() &&
      std::find(list->begin(), list->end(), name) == list->end())
    list->push_back(std::move(name));
}

// Whether a Chinese locale ("zh_HK", "zh-Hant-TW", "zh_TW.UTF-8") reads
// the Traditional characters: Taiwan's, Hong Kong's and Macau's.
bool IsTraditional(std::string_view chinese) {
  std::string_view region =
      chinese.substr(std::min<std::size_t>(3, chinese.size()));
  region = region.substr(0, region.find_first_of(".@"));
  return region == "TW" || region == "HK" || region == "MO" ||
         region.substr(0, 4) == "Hant";
}

}  // namespace

// A "locale" folder beside the program wins over the installed one, two levels up: "/usr/lib/pmk"
// leads to "/usr/share/locale". The ".." parts are removed by text alone, without following links.
// An empty result means neither folder exists.
std::string FindCatalogFolder(const std::string& exeFolder) {
  if (exeFolder.empty()) return "";
  const std::filesystem::path exe(exeFolder);
  if (IsFolder(exe / "locale")) return (exe / "locale").string();
  const std::filesystem::path installed =
      (exe / ".." / ".." / "share" / "locale").lexically_normal();
  return IsFolder(installed) ? installed.string() : "";
}

bool IsSourceLanguage(std::string_view language) {
  // The character after "ja" must be a separator, so "ja_JP" matches while a longer code such as
  // "jav" does not.
  return language.substr(0, 2) == "ja" &&
         (language.size() == 2 || language[2] == '_' || language[2] == '.' ||
          language[2] == '@' || language[2] == '-');
}

std::vector<std::string> LanguageVariants(std::string_view locale) {
  std::string name(locale);
  // Windows' "en-US" is gettext's "en_US"; a codeset keeps its hyphen.
  std::replace(name.begin(),
               name.begin() + static_cast<std::ptrdiff_t>(std::min(
                                  name.find_first_of(".@"), name.size())),
               '-', '_');
  std::string modifier;
  if (const std::size_t at = name.find('@'); at != std::string::npos) {
    modifier = name.substr(at);
    name.resize(at);
  }
  const std::string full = name;
  if (const std::size_t dot = name.find('.'); dot != std::string::npos)
    name.resize(dot);
  std::string language = name;
  if (const std::size_t bar = name.find('_'); bar != std::string::npos)
    language.resize(bar);
  std::vector<std::string> variants;
  AddOnce(&variants, full + modifier);
  if (!modifier.empty()) AddOnce(&variants, name + modifier);
  AddOnce(&variants, name);
  if (!modifier.empty()) AddOnce(&variants, language + modifier);
  AddOnce(&variants, language);
  if (language == "zh")
    AddOnce(&variants, IsTraditional(name) ? "zh_TW" : "zh_CN");
  return variants;
}

std::string ChooseCatalog(const std::vector<std::string>& languages,
                          const std::function<bool(const std::string&)>& has) {
  if (languages.empty()) return "";
  for (const std::string& language : languages) {
    if (IsSourceLanguage(language)) return "";
    if (has(language)) return language;
  }
  return has("en") ? "en" : "";
}

Script ScriptOf(std::string_view language) {
  const std::string_view code = language.substr(0, language.find('_'));
  if (language.empty() || code == "ja" || code == "en") return Script::Japanese;
  if (code == "ko") return Script::Korean;
  if (code == "zh") {
    return IsTraditional(language) ? Script::TraditionalChinese
                                   : Script::SimplifiedChinese;
  }
  return Script::Alphabet;
}

std::vector<std::string> CatalogLanguages(
    const std::function<const char*(const char*)>& get) {
  std::string locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = get(name);
    if (IsSet(value)) {
      locale = value;
      break;
    }
  }
  if (locale.empty() || locale == "C" || locale == "POSIX") return {};
  std::vector<std::string> names;
  const char* list = get("LANGUAGE");
  const std::string base = locale.substr(0, locale.find_first_of(".@"));
  if (!IsSet(list) && (base == "C" || base == "POSIX")) return {};
  if (IsSet(list)) {
    std::string_view rest(list);
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      AddOnce(&names, std::string(rest.substr(0, colon)));
      rest.remove_prefix(colon == std::string_view::npos ? rest.size()
                                                         : colon + 1);
    }
  } else {
    names.push_back(locale);
  }
  std::vector<std::string> languages;
  for (const std::string& name : names) {
    for (std::string& variant : LanguageVariants(name))
      AddOnce(&languages, std::move(variant));
  }
  return languages;
}

std::vector<std::string> WindowsLanguages(
    const std::function<const char*(const char*)>& get, bool underWine,
    std::string_view uiLocale) {
  // One set variable is enough to hand the whole decision to the environment, even when that
  // yields an empty list, as LANG=C does. The user interface's locale counts only when all four
  // are unset and the program does not run under Wine.
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (IsSet(get(name))) return CatalogLanguages(get);
  }
  if (underWine || uiLocale.empty()) return {};
  return LanguageVariants(uiLocale);
}

// ---------------------------------------------------------------------------
// Plural-Forms expressions

namespace {

// A recursive descent over the C subset gettext allows, from the loosest
// operator (?:) to the tightest (!). Depth is limited: a catalog is outside
// input.
class PluralParser {
 public:
  PluralParser(std::string_view text, unsigned long n) : text_(text), n_(n) {}

  // The whole text must be used up, so trailing characters such as the second "n" in "nn" make the
  // expression invalid instead of being ignored.
  std::optional<unsigned long> Whole() {
    const std::optional<unsigned long> value = Conditional();
    Skip();
    if (!value || at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  using Value = std::optional<unsigned long>;

  void Skip() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n'))
      ++at_;
  }
  // Moves past the token only when it matches; on a mismatch just the blanks before it are
  // consumed, so the caller can try another token at the same place.
  bool Take(std::string_view token) {
    Skip();
    if (text_.substr(at_, token.size()) != token) return false;
    // "<" is not "<=", "!" is not "!=", "=" alone is no operator.
    if (token.size() == 1 && at_ + 1 < text_.size() && text_[at_ + 1] == '=' &&
        (token == "<" || token == ">" || token == "!"))
      return false;
    at_ += token.size();
    return true;
  }

  // Values are computed while parsing, with no tree in between. For "n%10==1 && n%100!=11 ? 0 : 1"
  // and n = 21, both comparisons give 1, so the result is 0. Failed exits leave depth_ raised,
  // which does no harm because an empty value ends the whole parse.
  Value Conditional() {
    if (++depth_ > kMaxDepth) return std::nullopt;
    Value condition = Or();
    if (condition && Take("?")) {
      // Both branches have to be read to move past them, so an error in the branch not chosen also
      // fails the expression. Reading the last one through Conditional makes chains group to the
      // right, each link costing one level of depth.
      const Value yes = Conditional();
      if (!yes || !Take(":")) return std::nullopt;
      const Value no = Conditional();
      if (!no) return std::nullopt;
      condition = *condition ? yes : no;
    }
    --depth_;
    return condition;
  }
  Value Or() {
    Value left = And();
    while (left && Take("||")) {
      const Value right = And();
      if (!right) return std::nullopt;
      left = (*left || *right) ? 1 : 0;
    }
    return left;
  }
  Value And() {
    Value left = Equality();
    // The right side is parsed even when the left is already 0, since the position must move past
    // it; unlike in C, its errors count too.
    while (left && Take("&&")) {
      const Value right = Equality();
      if (!right) return std::nullopt;
      left = (*left && *right) ? 1 : 0;
    }
    return left;
  }
  Value Equality() {
    Value left = Relation();
    while (left) {
      const bool equal = Take("==");
      if (!equal && !Take("!=")) break;
      const Value right = Relation();
      if (!right) return std::nullopt;
      // One comparison serves both operators: for "!=" equal is false, so the result is 1 exactly
      // when the two sides differ.
      left = ((*left == *right) == equal) ? 1 : 0;
    }
    return left;
  }
  Value Relation() {
    Value left = Sum();
    while (left) {
      int op;
      if (Take("<="))
        op = 0;
      else if (Take(">="))
        op = 1;
      else if (Take("<"))
        op = 2;
      else if (Take(">"))
        op = 3;
      else
        break;
      const Value right = Sum();
      if (!right) return std::nullopt;
      const bool result = op == 0   ? *left <= *right
                          : op == 1 ? *left >= *right
                          : op == 2 ? *left < *right
                                    : *left > *right;
      left = result ? 1 : 0;
    }
    return left;
  }
  Value Sum() {
    Value left = Product();
    // The loop groups from the left: 10-3-2 is (10-3)-2 = 5. The arithmetic is unsigned, so 0-1
    // wraps to the largest unsigned long rather than going negative.
    while (left) {
      const bool plus = Take("+");
      if (!plus && !Take("-")) break;
      const Value right = Product();
      if (!right) return std::nullopt;
      left = plus ? *left + *right : *left - *right;
    }
    return left;
  }
  Value Product() {
    Value left = Unary();
    while (left) {
      char op;
      if (Take("*"))
        op = '*';
      else if (Take("/"))
        op = '/';
      else if (Take("%"))
        op = '%';
      else
        break;
      const Value right = Unary();
      // Division or remainder by zero would be undefined behaviour, so it makes the expression
      // invalid.
      if (!right || (op != '*' && *right == 0)) return std::nullopt;
      left = op == '*'   ? *left * *right
             : op == '/' ? *left / *right
                         : *left % *right;
    }
    return left;
  }
  Value Unary() {
    if (Take("!")) {
      // A run of "!" recurses without passing through Conditional, so it needs its own count
      // against the depth limit.
      if (++depth_ > kMaxDepth) return std::nullopt;
      const Value value = Unary();
      --depth_;
      if (!value) return std::nullopt;
      return *value ? 0 : 1;
    }
    return Primary();
  }
  Value Primary() {
    Skip();
    if (at_ >= text_.size()) return std::nullopt;
    if (text_[at_] == 'n') {
      ++at_;
      return n_;
    }
    if (text_[at_] >= '0' && text_[at_] <= '9') {
      unsigned long value = 0;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
        value = value * 10 + static_cast<unsigned long>(text_[at_++] - '0');
      return value;
    }
    if (Take("(")) {
      // Parentheses restart at the loosest operator, and that call also counts the nesting depth.
      const Value value = Conditional();
      if (!value || !Take(")")) return std::nullopt;
      return value;
    }
    return std::nullopt;
  }

  static constexpr int kMaxDepth = 64;
  std::string_view text_;
  unsigned long n_;
  std::size_t at_ = 0;
  int depth_ = 0;
};

// The 32-bit word at `offset`, in the catalog's byte order.
bool Word(const unsigned char* data, std::size_t size, std::size_t offset,
          bool bigEndian, std::uint32_t* word) {
  // Comparing the remaining size avoids computing offset + 4, which could wrap for a huge offset
  // and pass the test.
  if (offset > size || size - offset < 4) return false;
  const unsigned char* p = data + offset;
  *word = bigEndian ? (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                       std::uint32_t{p[2]} << 8 | p[3])
                    : (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 |
                       std::uint32_t{p[1]} << 8 | p[0]);
  return true;
}

// String number `i` of the table at `table`: its length and offset, and a
// NUL right after it, all inside the data.
bool TableString(const unsigned char* data, std::size_t size,
                 std::uint32_t table, std::uint32_t i, bool bigEndian,
                 std::string_view* text) {
  std::uint32_t length = 0, offset = 0;
  // Each table entry takes eight bytes, the length and then the offset: entry 2 of a table at 28
  // starts at 44.
  const std::size_t at = std::size_t{table} + 8 * std::size_t{i};
  if (!Word(data, size, at, bigEndian, &length) ||
      !Word(data, size, at + 4, bigEndian, &offset))
    return false;
  // The remainder must exceed the length to leave room for the NUL. With 100 bytes and offset 90,
  // length 9 puts the NUL at byte 99, while length 10 is refused before byte 100 is read.
  if (offset > size || size - offset <= length || data[offset + length] != 0)
    return false;
  *text =
      std::string_view(reinterpret_cast<const char*>(data) + offset, length);
  return true;
}

// "plural=EXPR;" from a catalog header.
std::string PluralRule(std::string_view header) {
  const std::size_t line = header.find("Plural-Forms:");
  if (line == std::string_view::npos) return "n != 1";
  const std::size_t end = header.find('\n', line);
  // Without a line break, end is npos and the oversized length is cut to the end of the header by
  // substr.
  const std::string_view forms = header.substr(line, end - line);
  // "nplurals=" does not match here, because an "s" follows its "plural".
  const std::size_t at = forms.find("plural=");
  if (at == std::string_view::npos) return "n != 1";
  std::string_view rule = forms.substr(at + 7);
  rule = rule.substr(0, rule.find(';'));
  return std::string(rule);
}

// An entry with a plural stores both source texts with a NUL between them; the singular alone is
// the key for sorting and searching.
std::string_view IdOf(std::string_view original) {
  return original.substr(0, original.find('\0'));
}

}  // namespace

std::optional<unsigned long> EvaluatePlural(std::string_view expression,
                                            unsigned long n) {
  return PluralParser(expression, n).Whole();
}

// Reads and checks a whole catalog; one bad string rejects it all. The entries are views into
// data, not copies, so the data must outlive the catalog.
std::optional<MoCatalog> MoCatalog::Parse(const unsigned char* data,
                                          std::size_t size) {
  std::uint32_t magic = 0;
  if (data == nullptr || !Word(data, size, 0, false, &magic))
    return std::nullopt;
  bool bigEndian;
  // The magic number was read as little-endian, so finding its bytes reversed means the file's
  // words are big-endian.
  if (magic == 0x950412DEu) {
    bigEndian = false;
  } else if (magic == 0xDE120495u) {
    bigEndian = true;
  } else {
    return std::nullopt;
  }
  std::uint32_t revision = 0, count = 0, originals = 0, translations = 0;
  if (!Word(data, size, 4, bigEndian, &revision) ||
      !Word(data, size, 8, bigEndian, &count) ||
      !Word(data, size, 12, bigEndian, &originals) ||
      !Word(data, size, 16, bigEndian, &translations) || revision >> 16 > 1)
    return std::nullopt;
  // Each message needs eight bytes in both tables, so 1000 bytes hold at most 62. Checking this
  // before reserve keeps a false count from asking for huge memory.
  if (count > size / 16) return std::nullopt;
  MoCatalog catalog;
  catalog.entries_.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    Entry entry;
    if (!TableString(data, size, originals, i, bigEndian, &entry.id) ||
        !TableString(data, size, translations, i, bigEndian, &entry.text))
      return std::nullopt;
    // The entry with the empty id is the catalog's header, which carries the plural rule.
    if (entry.id.empty()) catalog.plural_ = PluralRule(entry.text);
    catalog.entries_.push_back(entry);
  }
  // Find searches by halves with the same key, so the order here and the comparison there must
  // stay alike.
  std::sort(
      catalog.entries_.begin(), catalog.entries_.end(),
      [](const Entry& a, const Entry& b) { return IdOf(a.id) < IdOf(b.id); });
  return catalog;
}

const char* MoCatalog::Find(const char* msgid, const char* plural,
                            unsigned long count) const {
  const std::string_view id(msgid);
  // An empty id would find the header and return it as if it were a translation.
  if (id.empty()) return nullptr;
  const auto found = std::lower_bound(
      entries_.begin(), entries_.end(), id,
      [](const Entry& e, std::string_view key) { return IdOf(e.id) < key; });
  // lower_bound gives the first entry not less than the id, which may be a different one.
  if (found == entries_.end() || IdOf(found->id) != id) return nullptr;
  unsigned long form = 0;
  if (plural != nullptr) {
    const std::optional<unsigned long> chosen = EvaluatePlural(plural_, count);
    // A rule that cannot be evaluated falls back to two forms: the first for one, the second for
    // any other count.
    form = chosen ? *chosen : (count == 1 ? 0 : 1);
  }
  // The forms stand one after another, each ended by a NUL.
  std::string_view rest = found->text;
  // With "Bombe", a NUL and "Bomben", form 1 skips six bytes to "Bomben". Form 2 finds no further
  // NUL and returns null, so even a huge form number stops at the end of the text.
  for (unsigned long i = 0; i < form; ++i) {
    const std::size_t nul = rest.find('\0');
    if (nul == std::string_view::npos) return nullptr;
    rest.remove_prefix(nul + 1);
  }
  // An empty form counts as untranslated. Otherwise the pointer is a proper C string, ended by the
  // NUL between forms or by the final one TableString checked.
  if (rest.empty() || rest.front() == '\0') return nullptr;
  return rest.data();
}

}  // namespace platform::detail
