// CP932 text: conversion, reading by lines and fields, writing whole files safely.
#include <gtest/gtest.h>

#include "files_test_util.h"
#include "platform/files.h"

namespace zel {
namespace {

using testing::listFolder;
using testing::readBytes;
namespace fs = std::filesystem;
using testing::TempDir;
using testing::writeBytes;

// Each case is checked in both directions, so a character that decodes right but encodes to other
// bytes fails here too.
TEST(Cp932, CharactersConvertBothWays) {
  struct Case {
    const char* name;
    std::string cp932, utf8;
  } cases[] = {
      {"ascii", "D_System", "D_System"},
      {"wave dash", "\x81\x60", "\xEF\xBD\x9E"},           // U+FF5E, not U+301C
      {"right double quote", "\x81\x68", "\xE2\x80\x9D"},  // U+201D
      {"backslash stays", "\\", "\\"},
      {"half-width katakana", "\xB1\xDD\xDF", "\xEF\xBD\xB1\xEF\xBE\x9D\xEF\xBE\x9F"},  // ｱﾝﾟ
      {"hiragana", "\x82\xA0", "\xE3\x81\x82"},                                         // あ
      {"trail byte 0x5C", "\x83\x5C", "\xE3\x82\xBD"},                                  // ソ
      {"ideographic blank", "\x81\x40", "\xE3\x80\x80"},
      {"IBM extension", "\xFA\x40", "\xE2\x85\xB0"},  // ⅰ
  };
  for (const auto& c : cases) {
    // The case name goes into the failure message because the byte strings print poorly on their
    // own.
    EXPECT_EQ(cp932ToUtf8(c.cp932), c.utf8) << c.name;
    EXPECT_EQ(utf8ToCp932(c.utf8), c.cp932) << c.name;
  }
}

// These cases run one way only: the expected text holds replacement characters, which CP932 cannot
// hold, so encoding it could not give these inputs back.
TEST(Cp932, BytesThatDoNotDecodeBecomeReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string cp932, utf8;
  } cases[] = {
      {"A\x81", "A" + fffd},  // lead byte cut off at the end
      {"\x81\x20"
       "B",
       fffd + " B"},                                         // a bad trail byte is kept as itself
      {"\x82\xA0\x81\x7F", "\xE3\x81\x82" + fffd + "\x7F"},  // a lead byte without its trail
  };
  // The cases fix how much input each replacement takes: one for a lead byte at the end, one for a
  // lead plus a bad trail that is then kept, and one for a lead before 0x7F, which stays as
  // itself.
  for (const auto& c : cases) EXPECT_EQ(cp932ToUtf8(c.cp932), c.utf8);
}

// The single bytes Windows' code page maps beyond glibc's table decode and encode as it does;
// the save file's number encoding writes byte 0x80.
TEST(Cp932, WindowsSingleBytesRoundTrip) {
  struct Case {
    std::string cp932, utf8;
  } cases[] = {
      {"\x80", "\xC2\x80"},                                      // U+0080
      {"\xA0", "\xEF\xA3\xB0"},                                  // U+F8F0
      {"\xFD\xFE\xFF", "\xEF\xA3\xB1\xEF\xA3\xB2\xEF\xA3\xB3"},  // U+F8F1..U+F8F3
      {"\x82\xA0\x80\x82\xA0", "\xE3\x81\x82\xC2\x80\xE3\x81\x82"},
  };
  // The last case puts a single byte between two double-byte characters, so a decoder that took it
  // as a lead or trail byte of a neighbour would fail.
  for (const auto& c : cases) {
    EXPECT_EQ(cp932ToUtf8(c.cp932), c.utf8);
    EXPECT_EQ(utf8ToCp932(c.utf8), c.cp932);
  }
}

// Encoding only: each '?' marks input that could not be placed, whether the character is outside
// CP932 or the bytes are not UTF-8; the cases fix the count, one for a whole four-byte sequence
// but one per byte for a cut-short or surrogate sequence.
TEST(Cp932, CharactersCp932CannotHoldBecomeQuestionMarks) {
  struct Case {
    std::string utf8, cp932;
  } cases[] = {
      {"caf\xC3\xA9", "caf?"},      // é
      {"\xF0\x9F\x98\x80x", "?x"},  // an emoji, skipped whole
      {"\xC3(", "?("},              // not UTF-8
      {"a\xE3\x81", "a??"},         // cut short
      {"\xED\xA0\x80", "???"},      // a surrogate is not UTF-8
      {"\xE3\x81\x82\xC3\xA9\xE3\x81\x82", "\x82\xA0?\x82\xA0"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8ToCp932(c.utf8), c.cp932) << c.utf8;
}

// Every double-byte code that decodes comes back to the same text through the encoder.
TEST(Cp932, EveryDecodableDoubleByteCodeRoundTrips) {
  // Counting the codes that decode lets the test fail if so few decode that the round trips below
  // would prove little.
  int decodable = 0;
  // Lead bytes run 0x81..0xFC without 0xA0..0xDF, the bytes the tests above treat as single
  // characters.
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead >= 0xA0 && lead <= 0xDF) continue;
    // Trail bytes run 0x40..0xFC without 0x7F, which the decoder keeps as its own byte after a
    // lead.
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      std::string text = cp932ToUtf8(code);
      // A code whose text holds the replacement character did not decode; it is neither counted
      // nor round-tripped.
      if (text.find("\xEF\xBF\xBD") != std::string::npos) continue;
      ++decodable;
      // The check goes text to bytes to text rather than comparing bytes, since CP932 has codes
      // that share a character and the encoder can return only one of them; a failure prints lead
      // and trail in hex side by side, such as 8140.
      EXPECT_EQ(cp932ToUtf8(utf8ToCp932(text)), text) << std::hex << lead << trail;
    }
  }
  // The bound above 6879 needs codes outside that set, such as the 0xFA row of the first test, to
  // decode too.
  EXPECT_GT(decodable, 7000);  // JIS X 0208 alone has 6879 characters
}

// Runs a reader over `bytes` by a sequence of reads: F field, N number field, L line.
std::vector<std::string> readAll(const std::string& bytes, const std::string& reads,
                                 TextReader& reader) {
  // The reader works on the bytes directly, so these cases need no file.
  reader.openBytes(bytes);
  std::vector<std::string> out;
  for (char kind : reads) {
    // Preset so a read that reports success without storing a value shows up as "(unset)".
    std::string value = "(unset)";
    // Any letter other than F or N reads a line.
    bool ok = kind == 'F'   ? reader.readField(value)
              : kind == 'N' ? reader.readNumberField(value)
                            : reader.readLine(value);
    // A failed read records "(end)" rather than whatever the value holds, so a case shows where
    // the input ran out.
    out.push_back(ok ? value : "(end)");
  }
  return out;
}

TEST(TextReader, ReadsFieldsAndLines) {
  struct Case {
    const char* name;
    std::string bytes, reads;
    std::vector<std::string> expected;
  } cases[] = {
      {"fields by commas and line ends", "a,b\r\nc\r\n", "FFF", {"a", "b", "c"}},
      {"LF line ends", "a,b\nc", "FFF", {"a", "b", "c"}},
      {"leading blanks skipped", "  a , b\r\n\tc", "FFF", {"a ", "b", "c"}},
      {"empty lines are empty fields", "\r\n\r\nx\r\n", "FFF", {"", "", "x"}},
      {"blank line is an empty field", "   \r\nx", "FF", {"", "x"}},
      {"comma before line end", "a,\r\nb", "FFF", {"a", "", "b"}},
      {"quoted field keeps commas", "\"a, b\" tail,c\r\n", "FF", {"a, b", "c"}},
      {"unclosed quote ends at line end", "\"abc\r\nd", "FF", {"abc", "d"}},
      {"field with a 0x5C trail byte", "\x83\x5C,x", "FF", {"\xE3\x82\xBD", "x"}},
      {"CR alone stays in the line", "a\rb,c", "FF", {"a\rb", "c"}},
      {"lines", "a\r\nb\nc", "LLL", {"a", "b", "c"}},
      {"no line after the last line end", "a\r\n", "L", {"a"}},
      {"empty line", "\r\n", "L", {""}},
      {"numbers, then lines", "12,34\r\nabc\r\ndef", "NNLL", {"12", "34", "abc", "def"}},
      {"numbers apart by a blank", "12 34\r\nabc", "NNL", {"12", "34", "abc"}},
      {"numbers with blanks and comma", "  5 , 7 \r\nx", "NNL", {"5", "7", "x"}},
      {"numbers on two lines", "5\r\n7\r\nx", "NNL", {"5", "7", "x"}},
      {"empty number", "\r\n7", "NN", {"", "7"}},
      {"a field leaves the rest of its line", "a,b,c\r\nd", "FLL", {"a", "b,c", "d"}},
  };
  // Each case's reads must use up all its bytes: afterwards the reader is at its end and every
  // kind of read fails; "a\r\n" with one L, say, shows no empty line follows a final line end.
  for (const auto& c : cases) {
    TextReader reader;
    // The reader is passed in so its state after the reads can be checked below.
    EXPECT_EQ(readAll(c.bytes, c.reads, reader), c.expected) << c.name;
    EXPECT_TRUE(reader.atEnd()) << c.name;
    std::string value;
    EXPECT_FALSE(reader.readField(value)) << c.name;
    EXPECT_FALSE(reader.readLine(value)) << c.name;
    EXPECT_FALSE(reader.readNumberField(value)) << c.name;
  }
}

TEST(TextReader, EmptyFileHasNothingToRead) {
  TextReader reader;
  // An empty input gives no empty line or field: each kind of read fails at once.
  EXPECT_EQ(readAll("", "LFN", reader), (std::vector<std::string>{"(end)", "(end)", "(end)"}));
}

TEST(TextReader, OpensAFileAndReportsMissingOnes) {
  TempDir dir;
  // The second field ends at the CRLF and the third is " 1 " read as "1 ", leading blanks dropped
  // and trailing ones kept, as in the cases above.
  writeBytes(dir / "fontcfg.txt", "\x82\xA0,\x81\x60\r\n 1 \r\n");
  TextReader reader;
  ASSERT_TRUE(reader.open(dir / "fontcfg.txt").ok());
  std::string a, b, c;
  // Three fields over two lines: a line end separates fields as a comma does.
  ASSERT_TRUE(reader.readField(a) && reader.readField(b) && reader.readField(c));
  EXPECT_EQ(a, "\xE3\x81\x82");
  EXPECT_EQ(b, "\xEF\xBD\x9E");
  EXPECT_EQ(c, "1 ");

  // A missing file, a missing folder, a path below a plain file and a folder opened as a file each
  // give their own code.
  struct Case {
    fs::path file;
    int code;
  } failures[] = {
      {dir / "missing.txt", kErrNotFound},
      {dir / "no-folder/missing.txt", kErrPathNotFound},
      {dir / "fontcfg.txt/below", kErrPathNotFound},
      {dir.path(), kErrAccess},
  };
  // The reader that opened the file is reused; after each failed open it must report its end and
  // read nothing.
  for (const auto& f : failures) {
    FileStatus status = reader.open(f.file);
    EXPECT_EQ(status.code, f.code) << f.file;
    EXPECT_FALSE(status.message.empty());
    EXPECT_TRUE(reader.atEnd());
    EXPECT_FALSE(reader.readLine(a));
  }
}

TEST(WriteTextFile, WritesCp932WithCrLfAndReadsBack) {
  TempDir dir;
  const std::vector<std::string> lines = {"\xEF\xBD\x9E\xE2\x80\x9D", "", " 1 ", "caf\xC3\xA9"};
  // Lines are encoded to CP932 and each, the last too, ends in CRLF; a character CP932 cannot hold
  // becomes '?'.
  ASSERT_TRUE(writeTextFileAtomic(dir / "out.txt", lines).ok());
  EXPECT_EQ(readBytes(dir / "out.txt"), "\x81\x60\x81\x68\r\n\r\n 1 \r\ncaf?\r\n");
  // Only the written file is in the folder: no temporary file is left beside it.
  EXPECT_EQ(listFolder(dir.path()), "out.txt");

  TextReader reader;
  ASSERT_TRUE(reader.open(dir / "out.txt").ok());
  std::string line;
  std::vector<std::string> back;
  while (reader.readLine(line)) back.push_back(line);
  // What reads back is the stored text, so the '?' stays where the unencodable character was.
  EXPECT_EQ(back, (std::vector<std::string>{"\xEF\xBD\x9E\xE2\x80\x9D", "", " 1 ", "caf?"}));

  // No lines give an empty file, not a lone CRLF.
  ASSERT_TRUE(writeTextFileAtomic(dir / "empty.txt", {}).ok());
  EXPECT_EQ(readBytes(dir / "empty.txt"), "");
}

TEST(WriteTextFile, ReplacesTheOldFileKeepingItsPermissions) {
  TempDir dir;
  // The old contents are longer than the new, so bytes left over from them would fail the content
  // check.
  writeBytes(dir / "D_System", "old contents that are longer");
  // The mode is set so that the check below can tell whether the replacement kept it.
  chmod((dir / "D_System").c_str(), 0640);
  ASSERT_TRUE(writeTextFileAtomic(dir / "D_System", {"  ", " !"}).ok());
  EXPECT_EQ(readBytes(dir / "D_System"), "  \r\n !\r\n");
  struct stat st;
  ASSERT_EQ(stat((dir / "D_System").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(listFolder(dir.path()), "D_System");
}

TEST(WriteTextFile, WritesThroughASymbolicLink) {
  TempDir dir;
  fs::create_directories(dir / "real");
  writeBytes(dir / "real/fontcfg.txt", "old");
  // The link is relative, so it is resolved from its own folder.
  fs::create_symlink("real/fontcfg.txt", dir / "fontcfg.txt");
  ASSERT_TRUE(writeTextFileAtomic(dir / "fontcfg.txt", {"new"}).ok());
  // The new contents reach the file the link leads to, and the link is not replaced by a plain
  // file.
  EXPECT_TRUE(fs::is_symlink(dir / "fontcfg.txt"));
  EXPECT_EQ(readBytes(dir / "real/fontcfg.txt"), "new\r\n");
}

// Given the folder it belongs in, a file that is a link is written through only when the file
// the link leads to lies in that folder: a link planted to a player's own file outside (their
// shell's start-up file, say) must not get that file overwritten.
TEST(WriteTextFile, ALinkOutOfItsFolderIsNotWrittenThrough) {
  TempDir dir;
  const fs::path save = dir / "save";
  fs::create_directories(save / "slots");
  fs::create_directories(dir / "home");
  writeBytes(dir / "home/.bashrc", "the player's own");
  writeBytes(save / "slots/D_System", "old");
  // A folder link inside the save folder that leads out of it, so a path that names a place inside
  // the save folder by name still ends outside it.
  fs::create_symlink(dir / "home", save / "home");  // a folder link leading out
  struct Case {
    const char* name;
    fs::path linkTo;  // what the save file's link names
    bool written;     // through the link
    fs::path file;    // the file the link leads to
  } cases[] = {
      {"to a file outside", dir / "home/.bashrc", false, dir / "home/.bashrc"},
      {"relative, out by ..", "../home/.bashrc", false, dir / "home/.bashrc"},
      {"through a folder link leading out", "home/.bashrc", false, dir / "home/.bashrc"},
      {"to a file in a folder of its own", "slots/D_System", true, save / "slots/D_System"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Kept to show a refused write left the target untouched.
    const std::string before = readBytes(c.file);
    // The previous case's link is removed; on the first pass there is none, and
    // std::filesystem::remove then just returns false.
    fs::remove(save / "D_System");
    fs::create_symlink(c.linkTo, save / "D_System");
    // The third argument is the folder the file, once links are followed, must lie in.
    FileStatus status = writeTextFileAtomic(save / "D_System", {"new"}, save);
    // Whether written or refused, the link itself remains.
    EXPECT_TRUE(fs::is_symlink(save / "D_System"));
    if (c.written) {
      EXPECT_TRUE(status.ok()) << status.message;
      EXPECT_EQ(readBytes(c.file), "new\r\n");
    } else {
      EXPECT_EQ(status.code, kErrAccess);
      EXPECT_NE(status.message.find((save / "D_System").string() + " is a link"), std::string::npos)
          << status.message;
      EXPECT_EQ(readBytes(c.file), before);
      EXPECT_EQ(listFolder(dir / "home"), ".bashrc");
    }
    // The save folder holds the same three entries after each case: no temporary file, and the
    // link not turned into a plain file.
    EXPECT_EQ(listFolder(save), "D_System home slots");
  }
  // Without a folder to keep to, a link is written through wherever it leads.
  fs::remove(save / "D_System");
  fs::create_symlink(dir / "home/.bashrc", save / "D_System");
  // The two-argument form has no folder to keep to, so the file outside is overwritten.
  EXPECT_TRUE(writeTextFileAtomic(save / "D_System", {"new"}).ok());
  EXPECT_EQ(readBytes(dir / "home/.bashrc"), "new\r\n");
}

TEST(WriteTextFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  // ENOSPC and EDQUOT both map to the disk-full code; an errno without its own code maps to
  // kErrOtherBase plus that errno.
  struct Case {
    int err, code;
    size_t bytesBefore;
  } cases[] = {
      {ENOSPC, kErrDiskFull, 0},           {ENOSPC, kErrDiskFull, 5},
      {EDQUOT, kErrDiskFull, 3},           {EIO, kErrDeviceIo, 1},
      {ENOMEDIUM, kErrNotReady, 0},        {ENXIO, kErrNotReady, 2},
      {EPROTO, kErrOtherBase + EPROTO, 0},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh folder so no leftover from one case can hide in another.
    TempDir dir;
    writeBytes(dir / "fontcfg.txt", "old\r\n");
    // The fault is armed with an errno and the number of bytes let through before it, so writes
    // fail at the very start and partway in.
    injectWriteFaultForTesting(c.err, c.bytesBefore);
    FileStatus status = writeTextFileAtomic(dir / "fontcfg.txt", {"new line", "another line"});
    // Disarmed straight after the call so the fault reaches no later write.
    injectWriteFaultForTesting(0);
    EXPECT_EQ(status.code, c.code) << c.err;
    EXPECT_NE(status.message.find("fontcfg.txt"), std::string::npos) << status.message;
    EXPECT_EQ(readBytes(dir / "fontcfg.txt"), "old\r\n") << c.err;
    // The old file is whole and no temporary file remains, wherever the write failed.
    EXPECT_EQ(listFolder(dir.path()), "fontcfg.txt") << c.err;
  }
}

TEST(WriteTextFile, RefusalsLeaveEverythingAsItWas) {
  TempDir dir;
  writeBytes(dir / "readonly.txt", "keep");
  chmod((dir / "readonly.txt").c_str(), 0444);
  fs::create_directories(dir / "folder");
  struct Case {
    fs::path file;
    int code;
  } cases[] = {
      {dir / "readonly.txt", kErrAccess},
      {dir / "folder", kErrAccess},
      {dir / "missing/fontcfg.txt", kErrPathNotFound},
      {dir / "readonly.txt/below", kErrPathNotFound},
      {dir / std::string(300, 'x'), kErrBadName},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(writeTextFileAtomic(c.file, {"new"}).code, c.code) << c.file;
  }
  // After all the refusals the read-only file keeps its contents and the folder gains no entry.
  EXPECT_EQ(readBytes(dir / "readonly.txt"), "keep");
  EXPECT_EQ(listFolder(dir.path()), "folder readonly.txt");
}

}  // namespace
}  // namespace zel
