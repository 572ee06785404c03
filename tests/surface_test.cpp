/*
 * Checks how a Surface combines colours with its pixels (draw modes, top-byte masking, filled
 * boxes, clearing, resizing) and how bitBlt combines, clips and overlaps transfers between
 * surfaces. The helpers build small surfaces whose expected contents can be worked out directly,
 * flatten them with contents, and compare the whole interior at once. expectedCopy is an
 * independent per-pixel model of a clipped copy that the bitBlt results are checked against. The
 * last tests use the 785 x 587 layer size and the 800 x 576 transfer size that the staff roll
 * uses.
 */
#include "platform/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zel {
namespace {

// backColor is set before the size because setInnerSize fills newly added pixels with the back
// colour, as the resize test below shows.
Surface filled(int w, int h, uint32_t color) {
  Surface s;
  s.backColor = color;
  s.setInnerSize(w, h);
  return s;
}

// Every pixel a different colour, so that a misplaced pixel shows.
Surface numbered(int w, int h, uint32_t base = 0x010000) {
  Surface s;
  s.setInnerSize(w, h);
  // Pixel (x, y) holds base plus its row-major index, e.g. (2, 1) on a 4-wide surface holds base +
  // 6. For every size used here the sum stays below 0x1000000, so the top-byte masking seen in
  // ColoursKeepTheTopByteClear never changes a value.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.setPixel(x, y, base + uint32_t(y * w + x));
  return s;
}

// Only the interior, row by row. This assumes pixels() points at innerWidth x innerHeight
// contiguous values; a zero-sized surface gives an empty vector.
std::vector<uint32_t> contents(const Surface& s) {
  return {s.pixels(), s.pixels() + size_t(s.innerWidth()) * s.innerHeight()};
}

TEST(Surface, DrawModesCombineEachPixelWithTheColour) {
  struct Case {
    int mode;
    uint32_t pixel, color, expected;
  } cases[] = {
      {kDrawCopy, 0x123456, 0xABCDEF, 0xABCDEF},
      {kDrawMask, 0xF0F0F0, 0xFF00FF, 0xF000F0},
      {kDrawMask, 0xFFFFFF, rgb(255, 0, 0), rgb(255, 0, 0)},  // colouring a white glyph
      {kDrawInvert, 0x123456, 0xABCDEF, 0xEDCBA9},            // the colour plays no part
      {kDrawInvert, 0x000000, 0, 0xFFFFFF},
      {1, 0x123456, 0xABCDEF, 0x000000},   // black
      {7, 0x0F0F0F, 0x00FF00, 0x0FF00F},   // XOR pen
      {11, 0x123456, 0xABCDEF, 0x123456},  // nothing
      {15, 0x0F0000, 0x00F000, 0x0FF000},  // OR pen
      {16, 0x123456, 0, 0xFFFFFF},         // white
      {99, 0x123456, 0xABCDEF, 0xABCDEF},  // unknown modes draw as copy
  };
  for (const auto& c : cases) {
    Surface s = filled(3, 2, c.pixel);
    s.drawMode = c.mode;
    // Both corners are inclusive, so (0, 0)-(2, 1) covers every pixel of the 3 x 2 surface, and
    // each pixel must show the combined result.
    s.fillBox(0, 0, 2, 1, c.color);
    for (uint32_t p : contents(s)) EXPECT_EQ(p, c.expected) << "mode " << c.mode;
  }
}

TEST(Surface, ColoursKeepTheTopByteClear) {
  Surface s = filled(2, 1, 0);
  s.drawMode = kDrawCopy;
  // Copy mode stores 0xFF112233 as 0x112233. The invert below turns 0 into 0xFFFFFF rather than
  // 0xFFFFFFFF.
  s.fillBox(0, 0, 0, 0, 0xFF112233);
  s.drawMode = kDrawInvert;
  s.fillBox(1, 0, 1, 0, 0);
  EXPECT_EQ(s.pixel(0, 0), 0x112233u);
  EXPECT_EQ(s.pixel(1, 0), 0xFFFFFFu);
  s.setPixel(0, 0, 0xFF000001);
  EXPECT_EQ(s.pixel(0, 0), 1u);
}

TEST(Surface, InvertingTwiceRestoresTheCursorEntry) {
  Surface s = numbered(10, 6);
  const auto before = contents(s);
  s.drawMode = kDrawInvert;
  s.fillBox(2, 1, 7, 3, 0);
  EXPECT_NE(contents(s), before);
  // The same box with its corners swapped. XOR-style inversion undoes itself only if this covers
  // exactly the same pixels as the first call.
  s.fillBox(7, 3, 2, 1, 0);
  EXPECT_EQ(contents(s), before);
}

TEST(Surface, FilledBoxIncludesBothCornersInAnyOrderAndIsClipped) {
  struct Case {
    int x1, y1, x2, y2;
    // A case with right below left expects nothing painted. For example, (6,0)-(9,4) lies wholly
    // right of the 6-wide surface, and (-5,-5)-(1,1) is clipped to (0,0)-(1,1).
    int left, top, right, bottom;  // expected painted area, inclusive; right < left: none
  } cases[] = {
      {1, 1, 3, 2, 1, 1, 3, 2},    {3, 2, 1, 1, 1, 1, 3, 2},     {3, 1, 1, 2, 1, 1, 3, 2},
      {2, 2, 2, 2, 2, 2, 2, 2},    {-5, -5, 1, 1, 0, 0, 1, 1},   {4, 3, 100, 100, 4, 3, 5, 4},
      {-1, -1, 6, 5, 0, 0, 5, 4},  {0, 0, 800, 576, 0, 0, 5, 4}, {6, 0, 9, 4, 1, 0, 0, -1},
      {-9, 0, -1, 4, 1, 0, 0, -1}, {0, 5, 5, 9, 1, 0, 0, -1},    {0, -3, 5, -1, 1, 0, 0, -1},
  };
  for (const auto& c : cases) {
    Surface s = filled(6, 5, 0);
    s.fillBox(c.x1, c.y1, c.x2, c.y2, 0x00FF00);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
        EXPECT_EQ(s.pixel(x, y), inside ? 0x00FF00u : 0u)
            << "box (" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ") at " << x << ","
            << y;
      }
  }
}

TEST(Surface, ClearTakesTheBackColourAndResetsTheTextPosition) {
  Surface s = numbered(4, 3);
  s.backColor = rgb(1, 2, 3);
  s.textX = 40;
  s.textY = 7;
  s.clear();
  for (uint32_t p : contents(s)) EXPECT_EQ(p, rgb(1, 2, 3));
  EXPECT_EQ(s.textX, 0);
  EXPECT_EQ(s.textY, 0);
}

TEST(Surface, ResizingKeepsWhatFitsAndFillsTheRestWithTheBackColour) {
  Surface s = numbered(4, 3);
  const Surface original = s;
  s.backColor = rgb(9, 9, 9);
  s.frame = 2;
  // With a 2-pixel frame on each side, 10 - 4 = 6 columns and 6 - 4 = 2 rows remain. Columns 0..3
  // of both rows keep the original pixels, and columns 4 and 5 take the back colour.
  s.setSize(10, 6);  // outer size: the interior becomes 6 x 2
  ASSERT_EQ(s.innerWidth(), 6);
  ASSERT_EQ(s.innerHeight(), 2);
  EXPECT_EQ(s.width(), 10);
  EXPECT_EQ(s.height(), 6);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(s.pixel(x, y), x < 4 ? original.pixel(x, y) : rgb(9, 9, 9)) << x << "," << y;
  // A negative width is clamped to zero. Reading (0, 0) off an empty surface gives 0, and drawing
  // on it must not touch memory.
  s.setInnerSize(-3, 5);
  EXPECT_EQ(s.innerWidth(), 0);
  EXPECT_EQ(s.pixel(0, 0), 0u);
  s.fillBox(0, 0, 10, 10, 1);  // nothing to draw on, nothing breaks
}

TEST(BitBlt, RasterOperationsCombineSourceAndDestination) {
  struct Case {
    uint32_t rop, dst, src, expected;
  } cases[] = {
      {SRCCOPY, 0x123456, 0xABCDEF, 0xABCDEF},
      {SRCAND, 0xF0F0F0, 0xFF00FF, 0xF000F0},
      {SRCINVERT, 0x0F0F0F, 0x00FF00, 0x0FF00F},
      {0x00330008, 0x123456, 0x0000FF, 0xFFFF00},  // NOTSRCCOPY
      {0x00EE0086, 0x0F0000, 0x00F000, 0x0FF000},  // SRCPAINT
      {0x00F00021, 0x123456, 0xABCDEF, 0x123456},  // PATCOPY: no brush, nothing drawn
  };
  for (const auto& c : cases) {
    Surface dst = filled(3, 2, c.dst);
    Surface src = filled(3, 2, c.src);
    bitBlt(dst, 0, 0, 3, 2, src, 0, 0, c.rop);
    for (uint32_t p : contents(dst)) EXPECT_EQ(p, c.expected) << std::hex << c.rop;
  }
}

// What a clipped transfer must leave: the destination pixel (x + i, y + j) takes the source
// pixel (sx + i, sy + j) wherever both lie on their surfaces.
std::vector<uint32_t> expectedCopy(const Surface& dst, int x, int y, int w, int h,
                                   const Surface& src, int sx, int sy) {
  // The model starts from the destination's current pixels, so anything outside the clipped area
  // must come out unchanged.
  std::vector<uint32_t> out = contents(dst);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int dx = x + i, dy = y + j, px = sx + i, py = sy + j;
      if (dx < 0 || dy < 0 || dx >= dst.innerWidth() || dy >= dst.innerHeight()) continue;
      if (px < 0 || py < 0 || px >= src.innerWidth() || py >= src.innerHeight()) continue;
      out[size_t(dy) * dst.innerWidth() + dx] = src.pixel(px, py);
    }
  return out;
}

TEST(BitBlt, ClipsAtEveryEdgeOfBothSurfaces) {
  struct Case {
    int x, y, w, h, sx, sy;
  } cases[] = {
      {0, 0, 5, 4, 0, 0},   {2, 1, 5, 4, 0, 0},     {-2, 0, 5, 4, 0, 0},  {0, -3, 5, 4, 0, 0},
      {-2, -1, 9, 9, 0, 0}, {0, 0, 5, 4, 3, 2},     {0, 0, 5, 4, -2, 0},  {0, 0, 5, 4, 0, -3},
      {1, 1, 5, 4, -2, -1}, {-1, -1, 5, 4, -2, -2}, {4, 3, 10, 10, 6, 5}, {7, 0, 3, 3, 0, 0},
      {0, 6, 3, 3, 0, 0},   {0, 0, 3, 3, 8, 0},     {0, 0, 3, 3, 0, 7},   {-9, 0, 3, 3, 0, 0},
      {0, 0, 3, 3, -5, -5}, {0, 0, 0, 4, 0, 0},     {0, 0, -3, 4, 0, 0},  {3, 2, 1, 1, 7, 6},
  };
  for (const auto& c : cases) {
    Surface dst = numbered(7, 6, 0x100000);
    const Surface src = numbered(8, 7, 0x200000);
    const auto expected = expectedCopy(dst, c.x, c.y, c.w, c.h, src, c.sx, c.sy);
    bitBlt(dst, c.x, c.y, c.w, c.h, src, c.sx, c.sy, SRCCOPY);
    EXPECT_EQ(contents(dst), expected)
        << c.x << "," << c.y << " " << c.w << "x" << c.h << " from " << c.sx << "," << c.sy;
  }
}

TEST(BitBlt, FullScreenTransfersFillTheLayerBeyondThePictureArea) {
  // 800 x 576 from (0, 0) onto the 785 x 587 layers: the surfaces clip it to 785 x 576.
  Surface src = numbered(785, 587, 0x010000);
  for (uint32_t rop : {SRCCOPY, SRCAND, SRCINVERT}) {
    Surface dst = numbered(785, 587, 0x030303);
    const Surface before = dst;
    bitBlt(dst, 0, 0, 800, 576, src, 0, 0, rop);
    for (int y : {0, 300, 575, 576, 586})
      for (int x : {0, 400, 735, 784}) {
        const uint32_t d = before.pixel(x, y), s = src.pixel(x, y);
        uint32_t want = d;
        // Every column up to 784 is written because the 800 width is clipped to 785. Rows 576 to
        // 586 lie below the 576-row transfer and keep their old value.
        if (y < 576) want = rop == SRCCOPY ? s : rop == SRCAND ? (d & s) : (d ^ s);
        EXPECT_EQ(dst.pixel(x, y), want) << std::hex << rop << std::dec << " " << x << "," << y;
      }
  }
}

TEST(BitBlt, OverlappingTransfersWithinOneSurfaceReadTheOriginal) {
  struct Case {
    int x, y, sx, sy;
  } moves[] = {
      {0, 0, 0, 1},  // the staff roll: everything up one pixel
      {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {2, 3, 0, 0}, {0, 0, 3, 2}, {1, 0, 0, 1},
  };
  for (uint32_t rop : {SRCCOPY, SRCAND, SRCINVERT}) {
    for (const auto& m : moves) {
      Surface s = numbered(9, 8, 0x00F00F);
      const Surface original = s;
      Surface expected = s;
      // The same transfer from a separate copy of the original.
      bitBlt(expected, m.x, m.y, 800, 576, original, m.sx, m.sy, rop);
      bitBlt(s, m.x, m.y, 800, 576, s, m.sx, m.sy, rop);
      EXPECT_EQ(contents(s), contents(expected)) << std::hex << rop << std::dec << " to " << m.x
                                                 << "," << m.y << " from " << m.sx << "," << m.sy;
    }
  }
}

TEST(BitBlt, StaffRollScrollMovesTextUpAndLeavesTheLastRow) {
  Surface layer = filled(785, 587, 0);
  layer.fillBox(10, 544, 41, 575, rgb(255, 255, 255));  // a glyph in the strip
  // Each row y takes row y + 1. The glyph's rows 544..575 move to 543..574, row 575 takes the
  // empty row 576, and row 542 takes the empty row 543.
  bitBlt(layer, 0, 0, 800, 576, layer, 0, 1, SRCCOPY);
  EXPECT_EQ(layer.pixel(10, 543), rgb(255, 255, 255));
  EXPECT_EQ(layer.pixel(10, 574), rgb(255, 255, 255));
  // Row 575 took row 576, on which nothing is drawn: the strip empties as the text rises.
  EXPECT_EQ(layer.pixel(10, 575), 0u);
  EXPECT_EQ(layer.pixel(10, 542), 0u);
}

}  // namespace
}  // namespace zel
