// The encodings of a profile file (see encodings.h): UTF-16 in either byte
// order to the narrow text and back, so that every file and every value
// comes back as it was.
#include "platform/common/encodings.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace platform::encodings {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// The marks of the Unicode encodings that are neither UTF-8 nor UTF-16 (and
// that UTF-8 text cannot begin with by chance): UTF-32 BE, UTF-1,
// UTF-EBCDIC, SCSU, BOCU-1 and GB18030; UTF-7's is checked on its own.
// UTF-32 LE's mark begins with UTF-16 LE's and reads as that: no INI text
// in UTF-16 LE begins with a NUL, and no program writes INI files in
// UTF-32.
constexpr std::string_view kForeignMarks[] = {
    std::string_view("\0\0\xFE\xFF", 4),
    "\xF7\x64\x4C",
    "\xDD\x73\x66\x73",
    "\x0E\xFE\xFF",
    "\xFB\xEE\x28",
    "\x84\x31\x95\x33"};

bool StartsWith(std::string_view bytes, std::string_view mark) {
  return bytes.substr(0, mark.size()) == mark;
}

// The UTF-7 mark: "+/v" and one of "8", "9", "+", "/".
bool HasUtf7Mark(std::string_view bytes) {
  return bytes.size() >= 4 && StartsWith(bytes, "+/v") &&
         std::string_view("89+/").find(bytes[3]) != std::string_view::npos;
}

// Which byte of a UTF-16 code unit comes first.
enum class Order { kLittle, kBig };

void PutUtf8(std::uint32_t code, std::string* out) {
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xC0 | (code >> 6));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out += static_cast<char>(0xE0 | (code >> 12));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (code >> 18));
    *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// UTF-16 code units to UTF-8. A surrogate without its partner becomes the
// three bytes of its own value, except U+DC80 to U+DCFF, which stand for
// the single bytes 0x80 to 0xFF that ToUtf16 could not read as UTF-8; so a
// file and a narrow value both come back as they were.
std::string FromUtf16(std::string_view bytes, Order order) {
  std::string out;
  out.reserve(bytes.size());
  const std::size_t low = order == Order::kLittle ? 0 : 1;
  const auto unit = [&](std::size_t i) {
    return static_cast<std::uint32_t>(
               static_cast<unsigned char>(bytes[i + low])) |
           static_cast<std::uint32_t>(
               static_cast<unsigned char>(bytes[i + 1 - low]))
               << 8;
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const std::uint32_t first = unit(i);
    if (first >= 0xD800 && first < 0xDC00 && i + 3 < bytes.size()) {
      const std::uint32_t second = unit(i + 2);
      if (second >= 0xDC00 && second < 0xE000) {
        PutUtf8(0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00), &out);
        i += 2;
        continue;
      }
    }
    if (first >= 0xDC80 && first < 0xDD00)
      out += static_cast<char>(first - 0xDC00);
    else
      PutUtf8(first, &out);
  }
  return out;
}

void PutUtf16(std::uint32_t code, Order order, std::string* out) {
  const auto put = [out, order](std::uint32_t u) {
    const char low = static_cast<char>(u & 0xFF);
    const char high = static_cast<char>(u >> 8);
    *out += order == Order::kLittle ? low : high;
    *out += order == Order::kLittle ? high : low;
  };
  if (code >= 0x10000) {
    put(0xD800 + ((code - 0x10000) >> 10));
    put(0xDC00 + ((code - 0x10000) & 0x3FF));
  } else {
    put(code);
  }
}

// UTF-8 (with lone surrogates as FromUtf16 writes them) back to UTF-16. A
// byte that is not part of a sequence becomes U+DC00 plus its value.
std::string ToUtf16(std::string_view text, Order order) {
  std::string out;
  out.reserve(text.size() * 2);
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = [&](std::size_t k) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(text[k]));
    };
    const std::uint32_t lead = byte(i);
    std::size_t length = lead < 0x80             ? 1
                         : (lead & 0xE0) == 0xC0 ? 2
                         : (lead & 0xF0) == 0xE0 ? 3
                         : (lead & 0xF8) == 0xF0 ? 4
                                                 : 0;
    std::uint32_t code = length == 1   ? lead
                         : length == 2 ? lead & 0x1F
                         : length == 3 ? lead & 0x0F
                                       : lead & 0x07;
    if (length == 0 || i + length > text.size()) length = 0;
    for (std::size_t k = 1; k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) {
        length = 0;
        break;
      }
      code = (code << 6) | (byte(i + k) & 0x3F);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (length == 0 || code < least[length] || code > 0x10FFFF) {
      PutUtf16(lead < 0x80 ? lead : 0xDC00 + lead, order, &out);
      ++i;
      continue;
    }
    PutUtf16(code, order, &out);
    i += length;
  }
  return out;
}

// The text of a UTF-16 file after its mark; an odd last byte is kept aside.
void DecodeUtf16(std::string_view units, Order order, Text* text) {
  if (units.size() % 2 != 0) {
    text->tail.assign(1, units.back());
    units.remove_suffix(1);
  }
  text->narrow = FromUtf16(units, order);
}

}  // namespace

Text Decode(const std::string& bytes) {
  Text text;
  const std::string_view view = bytes;
  if (StartsWith(view, kUtf8Mark)) {
    text.encoding = Encoding::kUtf8Mark;
    text.narrow = bytes.substr(kUtf8Mark.size());
  } else if (StartsWith(view, kUtf16LeMark)) {
    text.encoding = Encoding::kUtf16Le;
    DecodeUtf16(view.substr(kUtf16LeMark.size()), Order::kLittle, &text);
  } else if (StartsWith(view, kUtf16BeMark)) {
    text.encoding = Encoding::kUtf16Be;
    DecodeUtf16(view.substr(kUtf16BeMark.size()), Order::kBig, &text);
  } else if (HasUtf7Mark(view) ||
             std::any_of(std::begin(kForeignMarks), std::end(kForeignMarks),
                         [&](std::string_view mark) {
                           return StartsWith(view, mark);
                         })) {
    text.encoding = Encoding::kForeign;
  } else {
    text.narrow = bytes;
  }
  return text;
}

std::string Encode(const Text& like, std::string_view narrow) {
  switch (like.encoding) {
    case Encoding::kUtf8Mark:
      return std::string(kUtf8Mark) + std::string(narrow);
    case Encoding::kUtf16Le:
      return std::string(kUtf16LeMark) + ToUtf16(narrow, Order::kLittle) +
             like.tail;
    case Encoding::kUtf16Be:
      return std::string(kUtf16BeMark) + ToUtf16(narrow, Order::kBig) +
             like.tail;
    case Encoding::kBytes:
    case Encoding::kForeign:
      break;
  }
  return std::string(narrow);
}

}  // namespace platform::encodings
