// The font configuration "fontcfg.txt" and the number fields it is read with.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "headless_form.h"
#include "store/fields.h"

namespace zel {
namespace {

using test::HeadlessForm;
using test::readBytes;
using test::writeBytes;

TEST(FieldNumber, TakesTheFloorOfTheNumberAFieldStartsWith) {
  struct Case {
    const char* field;
    int value;
  } cases[] = {
      {"2.9", 2},
      {" 1 ", 1},
      {"-3 ", -3},
      {"-10", -10},
      {"-2.5", -3},
      {"-.5", -1},
      {"+4", 4},
      {"7.", 7},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {".", 0},
      {"-", 0},
      {"１", 0},
      {"-0.0", 0},
      {"99999999999999999999", INT_MAX},
      {"-99999999999", INT_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(fieldNumber(c.field), c.value) << c.field;
}

// The file the writer makes for FontChoice 1, offsets -3 and 10 and drive "E", written by hand
// in UTF-8 and converted to code page 932 with iconv.
const std::string kFixture = std::string(ZELMANA_FIXTURES) + "/fontcfg.txt";

TEST(FontConfig, TheWriterWritesTheFixtureByteForByte) {
  HeadlessForm h;
  h.form.FontChoice = 1;
  h.form.FontOffsetX = -3;
  h.form.FontOffsetY = 10;
  h.form.BonusDrive = std::string("E");  // (a bare "E" trips a false GCC 12 warning)
  h.form.フォント設定書き込み();
  std::string expected = readBytes(kFixture);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(readBytes(h.save("fontcfg.txt")), expected);
  EXPECT_EQ(h.form.fontst.fontName, "ＭＳ Ｐゴシック");
}

TEST(FontConfig, WhatTheWriterWritesReadsBackTheSame) {
  struct Case {
    int choice, x, y;
    std::string drive;
  } cases[] = {{0, 0, 0, ""}, {1, -10, 10, "A"}, {2, 5, -7, "/media/usb stick"}};
  for (const auto& c : cases) {
    HeadlessForm h;
    h.form.FontChoice = c.choice;
    h.form.FontOffsetX = c.x;
    h.form.FontOffsetY = c.y;
    h.form.BonusDrive = c.drive;
    h.form.フォント設定書き込み();
    HeadlessForm other;
    writeBytes(other.save("fontcfg.txt"), readBytes(h.save("fontcfg.txt")));
    other.form.BonusDrive = "unread";
    ASSERT_TRUE(other.form.フォント設定読み込み()) << c.drive;
    EXPECT_EQ(other.form.FontChoice, c.choice);
    EXPECT_EQ(other.form.FontOffsetX, c.x);
    EXPECT_EQ(other.form.FontOffsetY, c.y);
    EXPECT_EQ(other.form.BonusDrive, c.drive);
  }
}

// A file as a player might leave it after editing: the value lines are given, the labels are
// the usual ones.
std::string configWithValues(const std::string& choice, const std::string& x, const std::string& y,
                             const std::string& drive) {
  return utf8ToCp932("「ゼルマナ」 第1巻　　文字設定\r\nフォント種類\r\n" + choice +
                     "\r\nＸズレ補正\r\n" + x + "\r\nＹズレ補正\r\n" + y + "\r\nドライブ名\r\n" +
                     drive + "\r\n\r\n\r\nCopyright\r\n");
}

TEST(FontConfig, ReaderTakesWholeNumbersAndBoundsTheOffsets) {
  struct Case {
    const char* name;
    std::string file;
    int choice, x, y;
    std::string drive;
  } cases[] = {
      {"fraction", configWithValues("2.9", "1", "2", "D"), 2, 1, 2, "D"},
      {"offset above 10", configWithValues("0", "11", "-11", "D"), 0, 0, 0, "D"},
      {"offsets at the bounds", configWithValues("0", "-10", "10", "D"), 0, -10, 10, "D"},
      {"text counts as 0", configWithValues("two", "x", "", "D"), 0, 0, 0, "D"},
      {"empty drive", configWithValues("1", "0", "0", ""), 1, 0, 0, ""},
      {"drive keeps inner blanks", configWithValues("1", "0", "0", "  my disk"), 1, 0, 0,
       "my disk"},
      // "1,5" is two fields: the 5 is skipped as the x label, the x label is read as x (0),
      // and so on: each later read takes the field before the one meant for it.
      {"comma shifts the values", configWithValues("1,5", "3", "4", "D"), 1, 0, 0, "ドライブ名"},
  };
  for (const auto& c : cases) {
    HeadlessForm h;
    writeBytes(h.save("fontcfg.txt"), c.file);
    EXPECT_TRUE(h.form.フォント設定読み込み()) << c.name;
    EXPECT_EQ(h.form.FontChoice, c.choice) << c.name;
    EXPECT_EQ(h.form.FontOffsetX, c.x) << c.name;
    EXPECT_EQ(h.form.FontOffsetY, c.y) << c.name;
    EXPECT_EQ(h.form.BonusDrive, c.drive) << c.name;
  }
}

TEST(FontConfig, ChoiceOneAppliesTheGothicFaceToTheGlyphCell) {
  for (int choice : {0, 1, 2}) {
    HeadlessForm h;
    writeBytes(h.save("fontcfg.txt"), configWithValues(std::to_string(choice), "0", "0", "A"));
    ASSERT_TRUE(h.form.フォント設定読み込み());
    EXPECT_EQ(h.form.fontst.fontName, choice == 1 ? "ＭＳ Ｐゴシック" : "ＭＳ Ｐ明朝") << choice;
  }
}

TEST(FontConfig, AShortFileFailsKeepingTheValuesReadBeforeIt) {
  HeadlessForm h;
  writeBytes(h.save("fontcfg.txt"), "title\r\nlabel\r\n 2 \r\nlabel\r\n-4 \r\n");
  h.form.FontOffsetY = 9;
  h.form.BonusDrive = std::string("A");
  EXPECT_FALSE(h.form.フォント設定読み込み());
  EXPECT_EQ(h.form.FontChoice, 2);
  EXPECT_EQ(h.form.FontOffsetX, -4);
  EXPECT_EQ(h.form.FontOffsetY, 9);
  EXPECT_EQ(h.form.BonusDrive, "A");
}

TEST(FontConfig, AMissingFileFails) {
  HeadlessForm h;
  EXPECT_FALSE(h.form.フォント設定読み込み());
}

TEST(FontConfig, AFileThatCannotBeWrittenIsReportedAndTheProgramGoesOn) {
  HeadlessForm h;
  std::filesystem::remove_all(h.saveDir.path());
  writeBytes(h.saveDir.path(), "not a folder");
  testing::internal::CaptureStderr();
  h.form.フォント設定書き込み();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("font configuration not written"), std::string::npos) << err;
}

}  // namespace
}  // namespace zel
