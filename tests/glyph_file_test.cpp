// The glyph order of the font sheet, "font\word_t.".
#include "app/glyph_file.h"

#include <gtest/gtest.h>

#include <string>

#include "headless_form.h"

namespace zel {
namespace {

using test::TempDir;
using test::writeBytes;

// The text is converted to CP932 as the file would be stored; the folder goes away on return, so
// the result must hold all that was read.
GlyphFile readUtf8(const std::string& text) {
  TempDir dir;
  writeBytes(dir.path() / "word_t", utf8ToCp932(text));
  return readGlyphFile(dir.path() / "word_t");
}

TEST(GlyphFile, RowsAndColumnsAreFieldsSeparatedByCommaBlankOrLineEnd) {
  // Each head spells 2 rows and 3 columns another way, and the glyph rows after it must read the
  // same for all.
  for (std::string head : {"2,3\r\n", "2 3\r\n", " 2 , 3 \r\n", "2\r\n3\r\n"}) {
    GlyphFile g = readUtf8(head + "あいう\r\nかきく\r\n");
    EXPECT_EQ(g.rows, 2) << head;
    EXPECT_EQ(g.columns, 3) << head;
    EXPECT_EQ(g.glyphs, (std::vector<std::string>{"あ", "い", "う", "か", "き", "く"})) << head;
    EXPECT_TRUE(g.problems.empty()) << head;
  }
}

TEST(GlyphFile, AShortRowLeavesEmptyEntriesAndLaterRowsKeepTheirPlaces) {
  // The second row has two glyphs, so entry 5 stays empty; the third row's characters past column
  // 3 are dropped.
  GlyphFile g = readUtf8("3,3\r\nABC\r\nDE\r\n＠Ｆ１extra\r\n");
  EXPECT_EQ(g.glyphs, (std::vector<std::string>{"A", "B", "C", "D", "E", "", "＠", "Ｆ", "１"}));
}

TEST(GlyphFile, MissingRowsLeaveEmptyEntriesAndAreNamed) {
  GlyphFile g = readUtf8("3,2\r\nab\r\n");
  EXPECT_EQ(g.glyphs, (std::vector<std::string>{"a", "b", "", "", "", ""}));
  EXPECT_EQ(g.problems.size(), 1u);
}

TEST(GlyphFile, MoreThan5001GlyphsStopsAt5001WithOneProblem) {
  // 80 x 80 = 6400 cells exceed the table; one-byte and two-byte characters alternate so entries
  // count characters, not bytes: 5000 = 62 x 80 + 40 is even, so "x".
  std::string text = "80,80\r\n";
  for (int r = 0; r < 80; ++r) {
    std::string row;
    for (int c = 0; c < 80; ++c) row += (r * 80 + c) % 2 ? "あ" : "x";
    text += row + "\r\n";
  }
  GlyphFile g = readUtf8(text);
  EXPECT_EQ(g.rows, 80);
  EXPECT_EQ(g.columns, 80);
  ASSERT_EQ(g.glyphs.size(), 5001u);
  EXPECT_EQ(g.glyphs[5000], "x");  // row 62, column 40
  EXPECT_EQ(g.glyphs[4999], "あ");
  EXPECT_EQ(g.problems.size(), 1u);
}

TEST(GlyphFile, MissingOrSenselessFilesGiveAnEmptyTableAndAReason) {
  TempDir dir;
  GlyphFile missing = readGlyphFile(dir.path() / "word_t");
  EXPECT_TRUE(missing.glyphs.empty());
  EXPECT_EQ(missing.problems.size(), 1u);
  // An empty file, a lone number, words for numbers, a negative count and a 0 x 0 shape each give
  // an empty table and one problem.
  for (std::string text : {"", "5\r\n", "abc,def\r\nxyz\r\n", "-2,3\r\nabc\r\n", "0 0\r\n"}) {
    GlyphFile g = readUtf8(text);
    EXPECT_TRUE(g.glyphs.empty()) << text;
    EXPECT_EQ(g.problems.size(), 1u) << text;
  }
}

TEST(GlyphFile, HugeShapesReadOnlyWhatTheTableHolds) {
  // The cell count far exceeds an int; the table still stops at 5001 entries, the two characters
  // first and the rest empty.
  GlyphFile g = readUtf8("2147483647,2147483647\r\nab\r\n");
  EXPECT_EQ(g.glyphs.size(), 5001u);
  EXPECT_EQ(g.glyphs[0], "a");
  EXPECT_EQ(g.glyphs[2], "");
}

}  // namespace
}  // namespace zel
