/*
 * Checks how font faces resolve and how text is printed on a Surface. fontFileFor maps a face name
 * to a font file, and renderText measures one rendered line. Surface::print draws into a 32 x 32
 * cell and advances textX and textY. Each print test builds a fresh cell with glyphCell, prints
 * into it, then reads the pixels back through contents and litPixels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform/surface.h"

namespace zel {
namespace {

constexpr const char* kGothic = "ＭＳ Ｐゴシック";
constexpr const char* kMincho = "ＭＳ Ｐ明朝";

// The one-glyph cell: 32 x 32, white text on black.
Surface glyphCell(const char* face) {
  // All fields are set before clear(), so clear() runs with the final back colour of 0, which
  // litPixels treats as unlit.
  Surface cell;
  cell.autoSize = true;
  cell.setInnerSize(32, 32);
  cell.backColor = 0;
  cell.foreColor = rgb(255, 255, 255);
  cell.fontName = face;
  cell.fontSize = 24;
  cell.clear();
  return cell;
}

std::vector<uint32_t> contents(const Surface& s) {
  // Copies the inner area as one flat vector; the size_t cast keeps the width times height product
  // out of int arithmetic.
  return {s.pixels(), s.pixels() + size_t(s.innerWidth()) * s.innerHeight()};
}

int litPixels(const Surface& s) {
  int n = 0;
  // Any non-zero pixel counts as ink, because every cell starts cleared to 0.
  for (uint32_t p : contents(s)) n += p != 0;
  return n;
}

TEST(Fonts, TheTwoFacesResolveToTheirStandIns) {
  EXPECT_NE(fontFileFor(kGothic).find("ipagp.ttf"), std::string::npos) << fontFileFor(kGothic);
  EXPECT_NE(fontFileFor(kMincho).find("ipamp.ttf"), std::string::npos) << fontFileFor(kMincho);
  // An unknown face falls back to the gothic one.
  EXPECT_EQ(fontFileFor("Courier New"), fontFileFor(kGothic));
}

TEST(Fonts, TwentyFourPointsMakeAThirtyTwoPixelLine) {
  for (const char* face : {kGothic, kMincho}) {
    // Line height scales as points times 4/3: 24 points give 32 pixels and 48 give 64; one wide
    // glyph at 24 points must be 24 to 34 pixels wide.
    const TextImage one = renderText(face, 24, "あ");
    EXPECT_EQ(one.height, 32) << face;
    EXPECT_GE(one.width, 24) << face;
    EXPECT_LE(one.width, 34) << face;
    const TextImage big = renderText(face, 48, "あ");
    EXPECT_EQ(big.height, 64) << face;
  }
  EXPECT_EQ(renderText(kGothic, 24, "").width, 0);
}

TEST(Print, DrawsTheGlyphInTheForeColourAndMovesTheTextPosition) {
  Surface cell = glyphCell(kGothic);
  cell.foreColor = rgb(255, 0, 0);
  cell.print("永");
  EXPECT_GT(litPixels(cell), 40);
  EXPECT_GT(cell.textX, 20);
  EXPECT_EQ(cell.textY, 0);
  // Every pixel must be zero in the two low bytes, so only the channel that rgb(255, 0, 0) sets
  // may be lit: the glyph carries the fore colour and nothing else.
  for (uint32_t p : contents(cell)) EXPECT_EQ(p & 0x00FFFF, 0u) << std::hex << p;

  const int afterOne = cell.textX;
  cell.print("");
  EXPECT_EQ(cell.textX, afterOne);
  cell.clear();
  cell.print("永永");
  EXPECT_GT(cell.textX, afterOne);
}

TEST(Print, GothicAndMinchoDiffer) {
  Surface gothic = glyphCell(kGothic), mincho = glyphCell(kMincho);
  gothic.print("永");
  mincho.print("永");
  EXPECT_GT(litPixels(gothic), 40);
  EXPECT_GT(litPixels(mincho), 40);
  EXPECT_NE(contents(gothic), contents(mincho));
}

TEST(Print, AGlyphPrintedAgainInAnotherSizeOrFaceIsDrawnAnew) {
  // Single characters' images are kept; each face and size keeps its own.
  auto printed = [](const char* face, int points) {
    Surface cell = glyphCell(face);
    cell.fontSize = points;
    cell.print("永");
    return contents(cell);
  };
  // Each call builds a new cell, so equal results come from identical drawing, while a change of
  // size or face must change the pixels.
  const auto large = printed(kGothic, 24);
  const auto small = printed(kGothic, 12);
  EXPECT_NE(large, small);
  EXPECT_NE(large, printed(kMincho, 24));
  EXPECT_EQ(printed(kGothic, 24), large);
  EXPECT_EQ(printed(kGothic, 12), small);
}

TEST(Print, TheGlyphStaysInsideTheCell) {
  // The quotation mark printed for "＠" and a tall kanji: both visible in the 32 x 32 cell.
  for (const char* text : {"”", "鬱", "g"}) {
    Surface cell = glyphCell(kMincho);
    cell.print(text);
    EXPECT_GT(litPixels(cell), 3) << text;
  }
}

TEST(Print, TextIsClippedAtTheSurfaceEdges) {
  Surface s = glyphCell(kGothic);
  // Starting 20 pixels left of the edge and 20 down in a 32-high cell, every glyph is cut on at
  // least one side, yet some ink must still land.
  s.textX = -20;
  s.textY = 20;
  s.print("永永永");
  EXPECT_GT(litPixels(s), 0);
  s.textX = 1000;
  // No assertion follows: this print only has to complete.
  s.print("永");  // entirely outside: nothing drawn, nothing breaks
}

}  // namespace
}  // namespace zel
