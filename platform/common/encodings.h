// The encodings of a profile (INI) file: its bytes and the narrow text the
// profile calls work on.
//
// Three byte-order marks change how a file is read, as they do for the
// Windows profile calls (Notepad writes all three):
//   - EF BB BF (UTF-8): the mark is read past and written back in front;
//   - FF FE (UTF-16 LE) and FE FF (UTF-16 BE): the file is read as UTF-16
//     in that byte order and written back so, mark first; the calls see its
//     text as UTF-8.
// The mark of another Unicode encoding (UTF-32 BE, UTF-7, ...) makes a file
// the calls cannot read: it holds no key, and no write may change it (its
// text would be lost or garbled). Text without a mark is taken byte for
// byte.
#pragma once

#include <string>
#include <string_view>

namespace platform::encodings {

enum class Encoding { kBytes, kUtf8Mark, kUtf16Le, kUtf16Be, kForeign };

struct Text {
  Encoding encoding = Encoding::kBytes;
  std::string narrow;  // the text without its mark
  std::string tail;    // a UTF-16 file's odd last byte, kept as it was
};

// The narrow text of a file's bytes, with what it takes to write it back.
Text Decode(const std::string& bytes);

// The file's bytes for new narrow text in the encoding of `like`.
std::string Encode(const Text& like, std::string_view narrow);

}  // namespace platform::encodings
