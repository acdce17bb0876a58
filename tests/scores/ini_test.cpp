// The profile calls on real files: what a read finds, what a write changes
// (only the bytes of its own line), and that a file is never torn or lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/ini_internal.h"
#include "platform/platform.h"
#include "tests/scores/files.h"

namespace {

using namespace std::string_view_literals;
using platform::GetPrivateProfileStringA;
using platform::WritePrivateProfileStringA;
using scorestest::Exists;
using scorestest::ReadBytes;
using scorestest::TempFolder;
using scorestest::Utf16Be;
using scorestest::Utf16Le;
using scorestest::WriteBytes;

// Gives each test its own empty folder and the path of a PMK.ini in it. No file is created here,
// so a test that needs content writes it first, and one that doesn't starts from a missing file.
class IniTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running. Without it, an empty folder path would
  // turn file_ into "/PMK.ini", outside the temporary folder.
  void SetUp() override {
    ASSERT_TRUE(folder_.ok());
    file_ = folder_ / "PMK.ini";
  }
  // The switch is a setting of the process and not of the fixture, so it is cleared here even when
  // a test stops early at an ASSERT; otherwise later writes would fail too.
  void TearDown() override { platform::ini_testing::FailBeforeRename(false); }

  // The value of a key through a 512-character buffer of size 511, as the
  // store reads it; `returned` gets the call's result.
  std::string Get(const char* section, const char* key,
                  const char* fallback = nullptr,
                  unsigned* returned = nullptr) {
    // The '#' filling makes a missing terminator visible: the call may return at most 510, and the
    // byte at that index must have become NUL. Cutting at the returned count, not at the first
    // NUL, also checks the count itself.
    std::string buffer(512, '#');
    const unsigned n = GetPrivateProfileStringA(
        section, key, fallback, buffer.data(), 511, file_.c_str());
    if (returned != nullptr) *returned = n;
    EXPECT_EQ(buffer[n], '\0');
    return buffer.substr(0, n);
  }
  // Null arguments are passed on as they are, because they carry meaning: a null value removes the
  // key and a null key removes the whole section.
  bool Put(const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, file_.c_str()) != 0;
  }

  // Its destructor restores write permission before deleting, so tests may make the folder
  // read-only without undoing it.
  TempFolder folder_;
  std::string file_;
};

// --- reading ---------------------------------------------------------------

struct ReadCase {
  const char* what;
  // A view with a length instead of a C string, so that the case with a NUL inside a line reaches
  // the file whole.
  std::string_view content;
  const char* section;
  const char* key;
  const char* expected;
};

class IniReadTest : public IniTest,
                    public ::testing::WithParamInterface<ReadCase> {};

// The fallback "dflt" tells a missing key from an empty one: "K=" must give "", while no K at all
// gives "dflt".
TEST_P(IniReadTest, FindsTheValue) {
  const ReadCase& c = GetParam();
  WriteBytes(file_, std::string(c.content));
  EXPECT_EQ(Get(c.section, c.key, "dflt"), c.expected) << c.what;
  EXPECT_EQ(ReadBytes(file_), c.content) << "reading changed the file";
}

// The search stops at the first section of the right name: with two [Data] sections, J in the
// second one is not found and the default comes back. Blanks around a value are cut, but those
// inside its quotes stay, so K="quoted " gives "quoted " with its final blank. A line holding a
// NUL is passed over as a whole, not cut at the NUL.
const ReadCase kReadCases[] = {
    {"CR LF", "[Data]\r\nHISCORE1=a,1\r\nHISCORE2=b,2\r\n", "Data", "HISCORE2",
     "b,2"},
    {"LF only", "[Data]\nHISCORE1=a,1\nHISCORE2=b,2\n", "Data", "HISCORE1",
     "a,1"},
    {"lone CR", "[Data]\rHISCORE1=a,1\rHISCORE2=b,2", "Data", "HISCORE2",
     "b,2"},
    {"no final line end", "[Data]\r\nHISCORE1=a,1", "Data", "HISCORE1", "a,1"},
    {"names ignore case", "[dATa]\r\nhiscore1=x\r\n", "DATA", "HiScore1", "x"},
    {"blanks around names and value",
     "  [ Data ]  \r\n\t HISCORE1 \t=  v w \t\r\n", "Data", "HISCORE1", "v w"},
    {"one pair of double quotes", "[Data]\r\nK=\"quoted \"\r\n", "Data", "K",
     "quoted "},
    {"empty value", "[Data]\r\nK=\r\n", "Data", "K", ""},
    {"missing key", "[Data]\r\nHISCORE1=a\r\n", "Data", "HISCORE2", "dflt"},
    {"key of another section", "[Other]\r\nK=o\r\n[Data]\r\nJ=d\r\n", "Data",
     "K", "dflt"},
    {"missing section", "[Other]\r\nK=o\r\n", "Data", "K", "dflt"},
    {"key before any header", "K=o\r\n[Data]\r\n", "Data", "K", "dflt"},
    {"commented key", "[Data]\r\n;K=c\r\n", "Data", "K", "dflt"},
    {"first of duplicate keys", "[Data]\r\nK=1\r\nK=2\r\n", "Data", "K", "1"},
    {"first of duplicate sections", "[Data]\r\nK=1\r\n[Data]\r\nK=2\r\nJ=3\r\n",
     "Data", "J", "dflt"},
    {"line with a NUL", "[Data]\r\nK=a\0b\r\n"sv, "Data", "K", "dflt"},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniReadTest, ::testing::ValuesIn(kReadCases),
                         scorestest::CaseName<ReadCase>);

// A default loses its trailing blanks but keeps the leading ones, and a null default counts as an
// empty text.
TEST_F(IniTest, MissingFileGivesTheDefaultWithoutCreatingIt) {
  EXPECT_EQ(Get("Data", "HISCORE1", "  dflt  "), "  dflt");  // trailing cut
  EXPECT_EQ(Get("Data", "HISCORE1", nullptr), "");
  EXPECT_FALSE(Exists(file_));
}

// The size counts the terminator: size 511 leaves room for 510 of the 600 characters, and size 3
// for two. The result is the number copied, not the length of the stored value.
TEST_F(IniTest, LongValueComesBackAsSizeLessOne) {
  const std::string value(600, 'v');
  WriteBytes(file_, "[Data]\r\nK=" + value + "\r\n");
  unsigned returned = 0;
  EXPECT_EQ(Get("Data", "K", nullptr, &returned), std::string(510, 'v'));
  EXPECT_EQ(returned, 510u);

  // Filled with 'x' so that an untouched buffer can be told from one that got a terminator; with
  // size 0 not even the NUL may be written.
  char small[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(
      GetPrivateProfileStringA("Data", "K", nullptr, small, 0, file_.c_str()),
      0u);
  EXPECT_EQ(small[0], 'x') << "a size of 0 copies nothing";
  EXPECT_EQ(
      GetPrivateProfileStringA("Data", "K", nullptr, small, 3, file_.c_str()),
      2u);
  // The explicit length 3 brings the terminator into the comparison; a plain literal would end
  // before it.
  EXPECT_EQ(std::string(small, 3), std::string("vv\0", 3));
}

// Junk must be neither misread as keys nor damaged by a later write. The bytes come from a
// formula, so each run sees the same file; as 7919 is odd, any 256 consecutive steps pass through
// all byte values.
TEST_F(IniTest, BinaryFileReadsAsEmptyAndStaysAsItWas) {
  std::string junk;
  for (int i = 0; i < 70000; ++i)
    junk += static_cast<char>((i * 7919 + 13) % 256);
  junk[100] = '\0';
  // Without line ends the junk is one unfinished line. That is why the write below has to put a CR
  // LF before its [Data] header, which would otherwise be glued to the junk.
  for (char& c : junk)
    if (c == '\n' || c == '\r') c = 'x';  // not a single line end
  WriteBytes(file_, junk);
  EXPECT_EQ(Get("Data", "HISCORE1"), "");
  EXPECT_EQ(ReadBytes(file_), junk);

  // A write keeps every byte it had and adds the section after them.
  ASSERT_TRUE(Put("Data", "HISCORE1", "v"));
  EXPECT_EQ(ReadBytes(file_), junk + "\r\n[Data]\r\nHISCORE1=v\r\n");
  EXPECT_EQ(Get("Data", "HISCORE1"), "v");
}

// The file begins with a perfectly readable key, so an empty result shows that the size alone
// rules it out. The write must refuse as well: rewriting from content it did not read would lose
// the rest.
TEST_F(IniTest, OversizedFileIsNeitherReadNorRewritten) {
  const std::string start = "[Data]\r\nHISCORE1=a,1\r\n";
  WriteBytes(file_, start);
  // Lengthens the file to one byte over the limit; the added part reads as zero bytes and need not
  // be written out here.
  ASSERT_EQ(
      ::truncate(file_.c_str(),
                 static_cast<off_t>(platform::ini_testing::MaxFileBytes() + 1)),
      0);
  const std::string before = ReadBytes(file_);
  EXPECT_EQ(Get("Data", "HISCORE1"), "");
  EXPECT_FALSE(Put("Data", "HISCORE1", "b,2"));
  EXPECT_EQ(ReadBytes(file_), before);
  EXPECT_EQ(scorestest::EntryCount(folder_.path()), 1) << "no temporary left";
}

// The one entry counted at the end is the folder itself, so the refused write left no temporary
// beside it.
TEST_F(IniTest, FolderInPlaceOfTheFile) {
  ASSERT_EQ(::mkdir(file_.c_str(), 0700), 0);
  EXPECT_EQ(Get("Data", "K", "d"), "d");
  EXPECT_FALSE(Put("Data", "K", "v"));
  EXPECT_EQ(scorestest::EntryCount(folder_.path()), 1);
}

// --- writing ---------------------------------------------------------------

struct WriteCase {
  const char* what;
  const char* before;  // nullptr: no file
  const char* section;
  const char* key;
  // Null removes the key, while "" keeps the key with nothing after the "=".
  const char* value;
  const char* after;
};

class IniWriteTest : public IniTest,
                     public ::testing::WithParamInterface<WriteCase> {};

// Comparing the whole file byte by byte catches any change outside the line concerned. The single
// entry left must be PMK.ini, since the temporary is renamed onto it.
TEST_P(IniWriteTest, ChangesOnlyItsOwnLine) {
  const WriteCase& c = GetParam();
  if (c.before != nullptr) WriteBytes(file_, c.before);
  EXPECT_TRUE(Put(c.section, c.key, c.value)) << c.what;
  EXPECT_EQ(ReadBytes(file_), c.after) << c.what;
  // Removals have no value to read back, and a null pointer must not be compared with a string.
  if (c.key != nullptr && c.value != nullptr) {
    EXPECT_EQ(Get(c.section, c.key), c.value) << c.what;
  }
  EXPECT_EQ(scorestest::EntryCount(folder_.path()), 1) << "no temporary left";
}

// A replaced line is written anew as name, "=" and value, so "HISCORE2 = b,5 " becomes
// "HISCORE2=c,7", but the name keeps the file's spelling and the line its own line end. A new key
// goes right after the section's last key, ahead of notes and blank lines that follow, or after
// the header if there is no key. Removing a section takes its comments along, up to the next
// header.
const WriteCase kWriteCases[] = {
    {"new file", nullptr, "Data", "HISCORE1", "2004/07/09 21:03:45,0",
     "[Data]\r\nHISCORE1=2004/07/09 21:03:45,0\r\n"},
    {"replace keeps every other byte",
     "; scores\r\n[Other]\nK=1\n\n[Data]\r\n  ; best first\r\n"
     "HISCORE1=a,9\r\nHISCORE2 = b,5 \r\n\r\n;end\r\n",
     "Data", "HISCORE2", "c,7",
     "; scores\r\n[Other]\nK=1\n\n[Data]\r\n  ; best first\r\n"
     "HISCORE1=a,9\r\nHISCORE2=c,7\r\n\r\n;end\r\n"},
    {"replace keeps an LF line end", "[Data]\nHISCORE1=a\nHISCORE2=b\n", "Data",
     "HISCORE1", "z", "[Data]\nHISCORE1=z\nHISCORE2=b\n"},
    {"names match without case, the file's spelling stays",
     "[data]\r\nhiscore1=a\r\n", "DATA", "HISCORE1", "b",
     "[data]\r\nhiscore1=b\r\n"},
    {"new key after the section's last key, before the next section",
     "[Data]\r\nHISCORE1=a\r\n; note\r\n\r\n[Next]\r\nX=1\r\n", "Data",
     "HISCORE2", "b",
     "[Data]\r\nHISCORE1=a\r\nHISCORE2=b\r\n; note\r\n\r\n[Next]\r\nX=1\r\n"},
    {"new key in a section without keys", "[Data]\r\n[Next]\r\n", "Data", "K",
     "v", "[Data]\r\nK=v\r\n[Next]\r\n"},
    {"new key after a last line without line end", "[Data]\r\nA=1", "Data", "B",
     "2", "[Data]\r\nA=1\r\nB=2\r\n"},
    {"missing section appended", "[Other]\r\nK=1\r\n", "Data", "HISCORE1", "v",
     "[Other]\r\nK=1\r\n[Data]\r\nHISCORE1=v\r\n"},
    {"missing section after a last line without line end", ";x", "Data", "K",
     "v", ";x\r\n[Data]\r\nK=v\r\n"},
    {"names written without surrounding blanks", "", " Data ", " K ", "v",
     "[Data]\r\nK=v\r\n"},
    {"empty value keeps the key", "[Data]\r\nK=v\r\n", "Data", "K", "",
     "[Data]\r\nK=\r\n"},
    {"only the first duplicate is replaced", "[Data]\r\nK=1\r\nK=2\r\n", "Data",
     "K", "3", "[Data]\r\nK=3\r\nK=2\r\n"},
    {"null value removes the key", "[Data]\r\nA=1\r\nK=2\r\nB=3\r\n", "Data",
     "K", nullptr, "[Data]\r\nA=1\r\nB=3\r\n"},
    {"null key removes the section",
     "[A]\r\nx=1\r\n[Data]\r\nK=2\r\n;c\r\n[B]\r\n", "Data", nullptr, nullptr,
     "[A]\r\nx=1\r\n[B]\r\n"},
    {"removing what is missing changes nothing", "[Data]\nA=1", "Data", "K",
     nullptr, "[Data]\nA=1"},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniWriteTest, ::testing::ValuesIn(kWriteCases),
                         scorestest::CaseName<WriteCase>);

// Removing from a missing file succeeds because the wanted state already holds; creating an empty
// file for it would be a side effect.
TEST_F(IniTest, RemovingFromNoFileCreatesNone) {
  EXPECT_TRUE(Put("Data", "K", nullptr));
  EXPECT_TRUE(Put("Data", nullptr, nullptr));
  EXPECT_FALSE(Exists(file_));
}

// Each refused text would break the line format. A line end in the value would start a new line,
// here even a section header, and "A=B" with value 1 would read back as key A with value "B=1".
// Names that are empty or blank, a null section and a null path are refused too.
TEST_F(IniTest, RefusesWhatCouldNotBeReadBack) {
  const std::string before = "[Data]\r\nK=1\r\n";
  WriteBytes(file_, before);
  EXPECT_FALSE(Put("Data", "K", "1\r\n[Evil]"));
  EXPECT_FALSE(Put("Data", "K\nJ", "1"));
  EXPECT_FALSE(Put("Data", "A=B", "1"));
  EXPECT_FALSE(Put("Da]ta", "K", "1"));
  EXPECT_FALSE(Put("", "K", "1"));
  EXPECT_FALSE(Put("Data", "  ", "1"));
  EXPECT_FALSE(Put(nullptr, "K", "1"));
  EXPECT_FALSE(WritePrivateProfileStringA("Data", "K", "1", nullptr) != 0);
  // One comparison after all the attempts is enough, since a single one that had slipped through
  // would show here.
  EXPECT_EQ(ReadBytes(file_), before);
}

// A change the file's encoding cannot hold would read back as something
// else, so it is refused and the file stays as it was; text it can hold is
// written.
struct EncodingCase {
  const char* what;
  // A std::string and not a pointer, because UTF-16 text holds zero bytes that would end a C
  // string.
  std::string before;
  const char* section;
  const char* key;
  const char* value;
  // Gives both the expected result of the call and which check follows: unchanged bytes if false,
  // the value read back if true.
  bool written;
};

TEST_F(IniTest, RefusesWhatTheFilesEncodingCannotHold) {
  const EncodingCase cases[] = {
      // U+DB2D as bytes, then a byte that is not UTF-8: in UTF-16 they pair
      // up into one character.
      {"lone surrogate before a stray byte", Utf16Le(u"[Data]\r\nK=1\r\n"),
       "Data", "K", "\xED\xAC\xAD\xAE", false},
      {"Japanese in UTF-16", Utf16Le(u"[Data]\r\nK=1\r\n"), "Data", "K",
       "\xE3\x82\xB9\xE3\x82\xB3\xE3\x82\xA2", true},
      {"lone surrogate before a stray byte, big-endian",
       Utf16Be(u"[Data]\r\nK=1\r\n"), "Data", "K", "\xED\xAC\xAD\xAE", false},
      {"Japanese in UTF-16 BE", Utf16Be(u"[Data]\r\nK=1\r\n"), "Data", "K",
       "\xE3\x82\xB9\xE3\x82\xB3\xE3\x82\xA2", true},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(file_, c.before);
    EXPECT_EQ(Put(c.section, c.key, c.value), c.written);
    if (!c.written) {
      EXPECT_EQ(ReadBytes(file_), c.before);
    } else {
      EXPECT_EQ(Get(c.section, c.key), c.value);
    }
  }
}

// A UTF-16 BE file is read in its byte order and written back in it: a
// changed value, with a character beyond the BMP (a surrogate pair), and an
// odd last byte, which stays where it was.
TEST_F(IniTest, Utf16BigEndianIsReadAndWrittenInItsByteOrder) {
  const std::string before =
      Utf16Be(u"; 🚢\r\n[Data]\r\nHISCORE1=a,1\r\n[メモ]\r\n名=ぺ\r\n") + "\x42";
  WriteBytes(file_, before);
  EXPECT_EQ(Get("Data", "HISCORE1"), "a,1");
  EXPECT_EQ(Get("メモ", "名"), "ぺ");
  ASSERT_TRUE(Put("Data", "HISCORE1", "b,2 \xF0\x9F\x9A\xA2"));
  EXPECT_EQ(ReadBytes(file_),
            Utf16Be(u"; 🚢\r\n[Data]\r\nHISCORE1=b,2 🚢\r\n[メモ]\r\n名=ぺ\r\n") +
                "\x42");
  ASSERT_TRUE(Put("Data", "HISCORE2", "c"));
  EXPECT_EQ(Get("Data", "HISCORE2"), "c");
  EXPECT_EQ(ReadBytes(file_).substr(0, 2), "\xFE\xFF");
}

// --- keeping the file whole ------------------------------------------------

TEST_F(IniTest, WriteStoppedBeforeTheRenameLeavesTheOldFileWhole) {
  // The new content is first written to a temporary file and then renamed over the old one. The
  // switch stops the write between these two steps, so the old file must still be there byte for
  // byte and the call must report failure.
  const std::string before =
      "[Data]\r\nHISCORE1=2004/07/09 21:03:45,120\r\nHISCORE2=x,5\r\n";
  WriteBytes(file_, before);
  platform::ini_testing::FailBeforeRename(true);
  EXPECT_FALSE(Put("Data", "HISCORE1", "2005/01/01 00:00:00,999"));
  EXPECT_EQ(ReadBytes(file_), before);
  EXPECT_EQ(Get("Data", "HISCORE1"), "2004/07/09 21:03:45,120");

  // What the dead writer left beside it is its temporary file, whole; it
  // confuses nothing, and the next write goes through.
  std::vector<std::string> others;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
    if (entry.path().filename() != "PMK.ini")
      others.push_back(entry.path().filename().string());
  // Fatal, because the lines below index the first element.
  ASSERT_EQ(others.size(), 1u);
  // The name is ".PMK.ini." and six more characters, 15 in all; rfind with position 0 tests for
  // the prefix.
  EXPECT_EQ(others[0].rfind(".PMK.ini.", 0), 0u) << others[0];
  EXPECT_EQ(others[0].size(), std::string(".PMK.ini.XXXXXX").size());
  platform::ini_testing::FailBeforeRename(false);
  EXPECT_TRUE(Put("Data", "HISCORE1", "2005/01/01 00:00:00,999"));
  EXPECT_EQ(Get("Data", "HISCORE1"), "2005/01/01 00:00:00,999");
  EXPECT_EQ(Get("Data", "HISCORE2"), "x,5");
}

// Leftovers of writers killed before their rename go once they are old;
// a fresh one may belong to a live writer and stays, and so does every
// file that merely looks alike.
TEST_F(IniTest, GoodWriteRemovesOnlyStaleLeftoverTemporaries) {
  // A leftover is deleted only if both its name and its age fit. The fresh file has a fitting name
  // and is spared by its age; the other two kept files are old and are spared by their names, one
  // with eight characters after the prefix instead of six, one belonging to another file.
  WriteBytes(file_, "[Data]\r\nK=1\r\n");
  const std::string stale = folder_ / ".PMK.ini.Ab3dE9";
  const std::string fresh = folder_ / ".PMK.ini.Zz0000";
  const std::string other = folder_ / ".PMK.ini.toolong1";
  const std::string foreign = folder_ / ".OTHER.ini.Ab3dE9";
  for (const auto& f : {stale, fresh, other, foreign}) WriteBytes(f, "x");
  // The two entries are the access time and the modification time. The fresh file is not touched,
  // so it keeps the time of its creation a moment ago.
  const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0},
                               {::time(nullptr) - 3600, 0}};
  for (const auto& f : {stale, other, foreign})
    ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), hourAgo, 0), 0);

  ASSERT_TRUE(Put("Data", "K", "2"));
  EXPECT_FALSE(Exists(stale));
  EXPECT_TRUE(Exists(fresh));
  EXPECT_TRUE(Exists(other));
  EXPECT_TRUE(Exists(foreign));
  EXPECT_EQ(Get("Data", "K"), "2");
}

// The rename puts a newly created file in place of the old one, so the old permissions survive
// only if the write carries them over. The mask 07777 drops the file type bits from the
// comparison.
TEST_F(IniTest, KeepsTheFileMode) {
  WriteBytes(file_, "[Data]\r\nK=1\r\n");
  ASSERT_EQ(::chmod(file_.c_str(), 0640), 0);
  ASSERT_TRUE(Put("Data", "K", "2"));
  struct stat info;
  ASSERT_EQ(::stat(file_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A new file gets 0666 less the umask: with 022 that is 0644. The umask belongs to the whole
// process, so the old one is restored before the first assertion that could leave the test.
TEST_F(IniTest, NewFileFollowsTheUmask) {
  const mode_t old = ::umask(022);
  const bool written = Put("Data", "K", "1");
  ::umask(old);
  ASSERT_TRUE(written);
  struct stat info;
  ASSERT_EQ(::stat(file_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

// Renaming onto the link's own path would replace the link by a plain file and leave the real one
// outdated, so the write has to work on the target. The check uses lstat because stat would follow
// the link.
TEST_F(IniTest, WritesThroughASymbolicLink) {
  const std::string real = folder_ / "real.ini";
  WriteBytes(real, "[Data]\r\nK=1\r\n");
  ASSERT_EQ(::symlink(real.c_str(), file_.c_str()), 0);
  ASSERT_TRUE(Put("Data", "K", "2"));
  struct stat info;
  ASSERT_EQ(::lstat(file_.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays a link";
  EXPECT_EQ(ReadBytes(real), "[Data]\r\nK=2\r\n");
}

TEST_F(IniTest, FolderUnderARegularFileTakesNothing) {
  // Root-proof: no permission lets a folder exist under a regular file.
  const std::string blocker = folder_ / "file";
  WriteBytes(blocker, "not a folder");
  const std::string path = blocker + "/sub/PMK.ini";
  EXPECT_FALSE(WritePrivateProfileStringA("Data", "K", "v", path.c_str()));
  // Reading from an impossible path is not an error for the caller: the default "d" is copied and
  // its length 1 returned.
  char buffer[8] = "x";
  EXPECT_EQ(GetPrivateProfileStringA("Data", "K", "d", buffer, 8, path.c_str()),
            1u);
  EXPECT_STREQ(buffer, "d");
  EXPECT_EQ(ReadBytes(blocker), "not a folder");
}

// The file itself stays writable here. The write still fails, because it needs to create its
// temporary in the folder; both replacing a key and adding one go that way.
TEST_F(IniTest, ReadOnlyFolderTakesNothing) {
  const std::string before = "[Data]\r\nK=1\r\n";
  WriteBytes(file_, before);
  ASSERT_EQ(::chmod(folder_.path().c_str(), 0555), 0);
  if (!scorestest::ReadOnlyFolderBinds(folder_.path()))
    GTEST_SKIP() << "running with rights that ignore folder permissions";
  EXPECT_FALSE(Put("Data", "K", "2"));
  EXPECT_FALSE(Put("Data", "J", "2"));
  EXPECT_EQ(ReadBytes(file_), before);
  EXPECT_EQ(scorestest::EntryCount(folder_.path()), 1);
}

// A rename needs rights on the folder, not on the file it replaces, so a read-only file would be
// overwritten unless the write checks the file's own permission.
TEST_F(IniTest, ReadOnlyFileStaysAsItIs) {
  const std::string before = "[Data]\r\nK=1\r\n";
  WriteBytes(file_, before);
  ASSERT_EQ(::chmod(file_.c_str(), 0444), 0);
  if (::access(file_.c_str(), W_OK) == 0)
    GTEST_SKIP() << "running with rights that ignore file permissions";
  EXPECT_FALSE(Put("Data", "K", "2"));
  EXPECT_EQ(ReadBytes(file_), before);
}

}  // namespace
