#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/platform.h"

namespace zel {
namespace {

Surface child(int left, int top, int innerW, int innerH, int frame, uint32_t color) {
  Surface s;
  s.left = left;
  s.top = top;
  s.frame = frame;
  s.visible = true;
  s.backColor = color;
  s.setInnerSize(innerW, innerH);
  return s;
}

TEST(Window, ItsOwnImageStartsBlackAtTheClientSize) {
  Window w;
  EXPECT_EQ(w.image.innerWidth(), kClientWidth);
  EXPECT_EQ(w.image.innerHeight(), kClientHeight);
  Surface out;
  w.compose(out);
  EXPECT_EQ(out.innerWidth(), 731);
  EXPECT_EQ(out.innerHeight(), 544);
  for (int y : {0, 543})
    for (int x : {0, 730}) EXPECT_EQ(out.pixel(x, y), 0u);
}

TEST(Window, AFramedChildHasASunkenEdge) {
  Window w;
  w.image.fillBox(0, 0, 730, 543, rgb(0, 0, 90));
  const Surface box = child(10, 20, 4, 3, 2, rgb(200, 0, 0));  // outer 8 x 7 at (10, 20)
  w.children = {&box};
  Surface out;
  w.compose(out);
  const uint32_t grey = rgb(128, 128, 128), white = rgb(255, 255, 255), dark = rgb(64, 64, 64),
                 light = rgb(212, 212, 212), red = rgb(200, 0, 0), back = rgb(0, 0, 90);
  // Rows of the outer box, from (9, 19) to (18, 27): one pixel of window around it.
  const char* expected[] = {
      "..........",  //
      ".GGGGGGGW.",  // outer ring: top and left grey, bottom and right white
      ".GDDDDDLW.",  // inner ring: top and left dark, bottom and right light
      ".GDrrrrLW.",  //
      ".GDrrrrLW.",  //
      ".GDrrrrLW.",  //
      ".GLLLLLLW.",  //
      ".WWWWWWWW.",  //
      "..........",
  };
  for (int row = 0; row < 9; ++row)
    for (int col = 0; col < 10; ++col) {
      uint32_t want = back;
      switch (expected[row][col]) {
        case 'G':
          want = grey;
          break;
        case 'W':
          want = white;
          break;
        case 'D':
          want = dark;
          break;
        case 'L':
          want = light;
          break;
        case 'r':
          want = red;
          break;
      }
      EXPECT_EQ(out.pixel(9 + col, 19 + row), want) << "at " << 9 + col << "," << 19 + row;
    }
}

TEST(Window, ChildrenStackInOrderAndHiddenOnesAreLeftOut) {
  Window w;
  const Surface low = child(0, 0, 20, 20, 0, rgb(0, 255, 0));
  const Surface high = child(10, 10, 20, 20, 0, rgb(0, 0, 255));
  Surface hidden = child(0, 0, 40, 40, 0, rgb(255, 0, 0));
  hidden.visible = false;
  w.children = {&low, &high, &hidden};
  Surface out;
  w.compose(out);
  EXPECT_EQ(out.pixel(5, 5), rgb(0, 255, 0));
  EXPECT_EQ(out.pixel(15, 15), rgb(0, 0, 255));
  EXPECT_EQ(out.pixel(35, 35), 0u);
}

TEST(Window, ChildrenAreClippedAtTheClientEdges) {
  Window w;
  const Surface off = child(-3, 540, 10, 10, 2, rgb(255, 255, 0));  // outer 14 x 14
  w.children = {&off};
  Surface out;
  w.compose(out);
  EXPECT_EQ(out.pixel(0, 541), rgb(64, 64, 64));      // inner top ring, x -3 + 1 cut off
  EXPECT_EQ(out.pixel(0, 543), rgb(255, 255, 0));     // interior starts at (-1, 542)
  EXPECT_EQ(out.pixel(8, 543), rgb(255, 255, 0));     // the interior's last column
  EXPECT_EQ(out.pixel(9, 543), rgb(212, 212, 212));   // inner right side
  EXPECT_EQ(out.pixel(10, 543), rgb(255, 255, 255));  // outer right side
  EXPECT_EQ(out.pixel(11, 543), 0u);
}

TEST(Window, ScreenshotIsTheComposedImageAsPng) {
  Window w;
  w.image.fillBox(0, 0, 730, 543, rgb(30, 60, 90));
  w.image.setPixel(730, 543, rgb(1, 2, 3));
  const Surface box = child(100, 100, 50, 40, 2, rgb(250, 240, 230));
  w.children = {&box};
  const auto file = std::filesystem::path(testing::TempDir()) / "window-shot.png";
  std::string error;
  ASSERT_TRUE(w.saveScreenshot(file, &error)) << error;

  Surface composed, loaded;
  w.compose(composed);
  loaded.autoSize = true;
  ASSERT_TRUE(loaded.loadPicture(file).ok);
  ASSERT_EQ(loaded.innerWidth(), 731);
  ASSERT_EQ(loaded.innerHeight(), 544);
  for (int y = 0; y < 544; ++y)
    for (int x = 0; x < 731; ++x)
      ASSERT_EQ(loaded.pixel(x, y), composed.pixel(x, y)) << x << "," << y;
  std::filesystem::remove(file);

  EXPECT_FALSE(w.saveScreenshot("/nonexistent-folder/shot.png", &error));
  EXPECT_NE(error.find("/nonexistent-folder/shot.png"), std::string::npos) << error;
}

}  // namespace
}  // namespace zel
