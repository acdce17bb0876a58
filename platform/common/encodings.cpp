// The encodings of a profile file (see encodings.h): UTF-16 LE to the
// narrow text and back, so that every file and every value comes back as it
// was.
#include "platform/common/encodings.h"

#include <cstdint>

namespace platform::encodings {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";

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

// UTF-16 LE code units to UTF-8. A surrogate without its partner becomes
// the three bytes of its own value, except U+DC80 to U+DCFF, which stand
// for the single bytes 0x80 to 0xFF that ToUtf16Le could not read as UTF-8;
// so a file and a narrow value both come back as they were.
std::string FromUtf16Le(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto unit = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1]))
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

void PutUtf16Le(std::uint32_t code, std::string* out) {
  const auto put = [out](std::uint32_t u) {
    *out += static_cast<char>(u & 0xFF);
    *out += static_cast<char>(u >> 8);
  };
  if (code >= 0x10000) {
    put(0xD800 + ((code - 0x10000) >> 10));
    put(0xDC00 + ((code - 0x10000) & 0x3FF));
  } else {
    put(code);
  }
}

// UTF-8 (with lone surrogates as FromUtf16Le writes them) back to UTF-16
// LE. A byte that is not part of a sequence becomes U+DC00 plus its value.
std::string ToUtf16Le(std::string_view text) {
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
      PutUtf16Le(lead < 0x80 ? lead : 0xDC00 + lead, &out);
      ++i;
      continue;
    }
    PutUtf16Le(code, &out);
    i += length;
  }
  return out;
}

}  // namespace

Text Decode(const std::string& bytes) {
  Text text;
  const std::string_view view = bytes;
  if (view.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
    text.encoding = Encoding::kUtf8Mark;
    text.narrow = bytes.substr(kUtf8Mark.size());
  } else if (view.substr(0, kUtf16LeMark.size()) == kUtf16LeMark) {
    text.encoding = Encoding::kUtf16Le;
    std::string_view units = view.substr(kUtf16LeMark.size());
    if (units.size() % 2 != 0) {
      text.tail.assign(1, units.back());
      units.remove_suffix(1);
    }
    text.narrow = FromUtf16Le(units);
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
      return std::string(kUtf16LeMark) + ToUtf16Le(narrow) + like.tail;
    case Encoding::kBytes:
      break;
  }
  return std::string(narrow);
}

}  // namespace platform::encodings
