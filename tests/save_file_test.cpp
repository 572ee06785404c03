// The save file "D_System.": the two-character number encoding and the file itself.
#include <gtest/gtest.h>

#include <string>

#include "headless_form.h"

namespace zel {
namespace {

using test::HeadlessForm;
using test::readBytes;
using test::writeBytes;

TEST(SaveNumber, EncodesAsTwoDigitsInBase97FromCode32) {
  HeadlessForm h;
  struct Case {
    int value;
    std::string text;
  } cases[] = {{0, "  "},
               {1, " !"},
               {2, " \""},
               {96, " \xC2\x80"},
               {97, "! "},
               {98, "!!"},
               {9408, "\xC2\x80\xC2\x80"}};
  for (const auto& c : cases) EXPECT_EQ(h.form.数値TOデータ(c.value), c.text) << c.value;
}

TEST(SaveNumber, EveryValueFrom0To9408RoundTrips) {
  HeadlessForm h;
  for (int v = 0; v <= 9408; ++v) {
    int back = -1;
    ASSERT_TRUE(h.form.データTO数値(h.form.数値TOデータ(v), back)) << v;
    ASSERT_EQ(back, v);
  }
}

TEST(SaveNumber, ValuesOutsideTheRangeAreHeldAndStaySetWhenSet) {
  HeadlessForm h;
  EXPECT_EQ(h.form.数値TOデータ(12000), h.form.数値TOデータ(9408));
  EXPECT_EQ(h.form.数値TOデータ(-5), h.form.数値TOデータ(1));
}

TEST(SaveNumber, DecodesFromTheFirstAndLastCharacterOnly) {
  HeadlessForm h;
  struct Case {
    std::string line;
    int value;
  } cases[] = {
      {"", 0},
      {"!", 98},      // one character is both digits: (33 - 32) x 98
      {"!zzz!", 98},  // the middle does not count
      {"!あ!", 98},   // not even a double-byte character
      {" #", 3},
      {"~~", 94 * 97 + 94},
      {"\x1F\x1F", -98},        // codes below 32 give some other number, not a failure
      {"ｱ", (0xB1 - 32) * 98},  // a half-width katakana is a single-byte character
  };
  for (const auto& c : cases) {
    int value = -12345;
    EXPECT_TRUE(h.form.データTO数値(c.line, value)) << c.line;
    EXPECT_EQ(value, c.value) << c.line;
  }
}

TEST(SaveNumber, ADoubleByteFirstCharacterOverflowsAndFails) {
  HeadlessForm h;
  for (std::string line : {"あ", "あ ", "”!", "\xEF\xBF\xBD!"}) {
    int value = 777;
    EXPECT_FALSE(h.form.データTO数値(line, value)) << line;
    EXPECT_EQ(value, 777) << "a failed read leaves the value alone";
  }
}

// The last character's code is taken as a 16-bit signed number: a double-byte one is negative.
TEST(SaveNumber, ADoubleByteLastCharacterDecodesToANegativeLowDigit) {
  HeadlessForm h;
  struct Case {
    std::string line;
    int value;
  } cases[] = {
      {" ”", 0x8168 - 0x10000 - 32},  // ” is 0x8168
      {"!”", 97 + 0x8168 - 0x10000 - 32},
      {"!あ", 97 + 0x82A0 - 0x10000 - 32},           // あ is 0x82A0
      {"\x01ー", -31 * 97 + 0x815B - 0x10000 - 32},  // below 16 bits: still a number
      {" \xEF\xBF\xBD", '?' - 32},                   // an undecodable byte stands as "?"
  };
  for (const auto& c : cases) {
    int value = 777;
    EXPECT_TRUE(h.form.データTO数値(c.line, value)) << c.line;
    EXPECT_EQ(value, c.value) << c.line;
  }
}

TEST(SaveFile, WritesExactlyThreeEncodedLinesWithCrLf) {
  HeadlessForm h;
  h.form.SpeedClass = 2;
  h.form.GreetingSeen = 1;
  h.form.StorySeen = 97;
  h.form.設定ファイル書き込み();
  EXPECT_EQ(readBytes(h.save("D_System")), " \"\r\n !\r\n! \r\n");
}

TEST(SaveFile, ReplacesTheOldFileAndLeavesNoTemporaryFileBehind) {
  HeadlessForm h;
  writeBytes(h.save("D_System"), "old contents that are longer than the new ones\r\n");
  h.form.SpeedClass = 1;
  h.form.設定ファイル書き込み();
  EXPECT_EQ(readBytes(h.save("D_System")), " !\r\n  \r\n  \r\n");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(h.saveDir.path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST(SaveFile, WhatTheWriterWritesTheReaderReads) {
  HeadlessForm h;
  h.form.SpeedClass = 2;
  h.form.GreetingSeen = 1;
  h.form.StorySeen = 0;
  h.form.設定ファイル書き込み();
  HeadlessForm other;
  writeBytes(other.save("D_System"), readBytes(h.save("D_System")));
  other.form.SpeedClass = other.form.GreetingSeen = other.form.StorySeen = -9;
  ASSERT_TRUE(other.form.設定ファイル読み込み());
  EXPECT_EQ(other.form.SpeedClass, 2);
  EXPECT_EQ(other.form.GreetingSeen, 1);
  EXPECT_EQ(other.form.StorySeen, 0);
}

TEST(SaveFile, ReadFailsOnShortOrUndecodableFilesKeepingWhatWasRead) {
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    int speed, greeting, story;  // -9: not read
  } cases[] = {
      {"three lines", " \"\r\n !\r\n  \r\n", true, 2, 1, 0},
      {"lines after the third are ignored", " !\r\n !\r\n !\r\n\x82\xA0\r\n", true, 1, 1, 1},
      {"no final line end", " !\r\n !\r\n !", true, 1, 1, 1},
      {"LF line ends", " !\n  \n !\n", true, 1, 0, 1},
      {"empty lines read 0", "\r\n\r\n\r\n", true, 0, 0, 0},
      {"two lines", " !\r\n !\r\n", false, 1, 1, -9},
      {"empty file", "", false, -9, -9, -9},
      {"double-byte second record", " \"\r\n\x82\xA0\r\n !\r\n", false, 2, -9, -9},
      {"double-byte last character", " \"\r\n \x81\x68\r\n !\r\n", true, 2, 0x8168 - 0x10000 - 32,
       1},
  };
  for (const auto& c : cases) {
    HeadlessForm h;
    writeBytes(h.save("D_System"), c.bytes);
    h.form.SpeedClass = h.form.GreetingSeen = h.form.StorySeen = -9;
    EXPECT_EQ(h.form.設定ファイル読み込み(), c.ok) << c.name;
    EXPECT_EQ(h.form.SpeedClass, c.speed) << c.name;
    EXPECT_EQ(h.form.GreetingSeen, c.greeting) << c.name;
    EXPECT_EQ(h.form.StorySeen, c.story) << c.name;
  }
}

TEST(SaveFile, AMissingFileFailsTheReadQuietly) {
  HeadlessForm h;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(h.form.設定ファイル読み込み());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(SaveFile, AFileThatCannotBeWrittenIsReportedOnceAndTheProgramGoesOn) {
  HeadlessForm h;
  // The save folder's place is taken by a plain file: nothing can be created in it, whoever
  // runs the test.
  std::filesystem::remove_all(h.saveDir.path());
  writeBytes(h.saveDir.path(), "not a folder");
  testing::internal::CaptureStderr();
  h.form.設定ファイル書き込み();
  h.form.設定ファイル書き込み();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("save file not written"), std::string::npos) << err;
  EXPECT_EQ(err.find("save file not written"), err.rfind("save file not written")) << err;
  EXPECT_EQ(readBytes(h.saveDir.path()), "not a folder");
}

// A game folder (the save folder when it is writable) may arrive with its save or font file as
// a link to a file elsewhere. Such a file is not overwritten: one warning names the link, and
// the game goes on without saving that file. A link inside the save folder keeps working.
TEST(SaveFile, ASaveOrFontFileLinkingOutOfTheSaveFolderIsNotWrittenThrough) {
  struct Case {
    const char* file;
    void (Form::*write)();
    const char* warning;
  } cases[] = {
      {"D_System", &Form::設定ファイル書き込み, "save file not written"},
      {"fontcfg.txt", &Form::フォント設定書き込み, "font configuration not written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    HeadlessForm h;
    test::TempDir home;
    writeBytes(home.path() / ".bashrc", "the player's own");
    std::filesystem::create_symlink(home.path() / ".bashrc", h.save(c.file));
    testing::internal::CaptureStderr();
    (h.form.*c.write)();
    h.form.SpeedClass = 2;
    (h.form.*c.write)();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(readBytes(home.path() / ".bashrc"), "the player's own");
    EXPECT_TRUE(std::filesystem::is_symlink(h.save(c.file)));
    const size_t at = err.find(c.warning + std::string(": ") + h.save(c.file).string());
    EXPECT_NE(at, std::string::npos) << err;
    EXPECT_EQ(at, err.rfind(c.warning)) << err;  // said once

    // The same file reached through a link that stays in the save folder is written.
    std::filesystem::remove(h.save(c.file));
    writeBytes(h.save("kept/" + std::string(c.file)), "old");
    std::filesystem::create_symlink("kept/" + std::string(c.file), h.save(c.file));
    (h.form.*c.write)();
    EXPECT_NE(readBytes(h.save("kept/" + std::string(c.file))), "old");
    EXPECT_TRUE(std::filesystem::is_symlink(h.save(c.file)));
  }
}

// Digit 96 is written as byte 0x80, which must come back from the file as the same digit.
TEST(SaveFile, EveryDigitSurvivesTheFile) {
  for (int value : {95, 96, 193, 9311, 9312, 9408}) {
    HeadlessForm h;
    h.form.SpeedClass = value;
    h.form.GreetingSeen = 9408 - value;
    h.form.StorySeen = value % 97;
    h.form.設定ファイル書き込み();
    h.form.SpeedClass = h.form.GreetingSeen = h.form.StorySeen = -9;
    ASSERT_TRUE(h.form.設定ファイル読み込み()) << value;
    EXPECT_EQ(h.form.SpeedClass, value);
    EXPECT_EQ(h.form.GreetingSeen, 9408 - value);
    EXPECT_EQ(h.form.StorySeen, value % 97);
  }
}

}  // namespace
}  // namespace zel
