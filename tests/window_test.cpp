/*
 * Checks how a Window composes and presents its picture. compose paints the window's own image,
 * then each visible child in the order of children with its framed edge, clipped to the 731 x 544
 * client area. saveScreenshot writes that composed picture as a PNG. Platform::present hands the
 * picture to a Backend when something visible changed since the last send, or when called as
 * present(true). RecordingWindow keeps each picture it receives, so a test can count the sends and
 * compare them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zel {
namespace {

// A frame of f pixels adds f on every side: inner 4 x 3 with frame 2 gives an outer 8 x 7 box
// whose top-left is (left, top).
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
  // Corners of a window with nothing drawn compose to 0, the black it starts with.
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
  // Each letter in expected maps to one colour; '.' and any unlisted letter keep the window's back
  // colour.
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
  // (15, 15) lies in both children and shows high, the later one in the list; (35, 35) lies only
  // in the hidden child and stays black.
  EXPECT_EQ(out.pixel(5, 5), rgb(0, 255, 0));
  EXPECT_EQ(out.pixel(15, 15), rgb(0, 0, 255));
  EXPECT_EQ(out.pixel(35, 35), 0u);
}

TEST(Window, ChildrenAreClippedAtTheClientEdges) {
  Window w;
  const Surface off = child(-3, 540, 10, 10, 2, rgb(255, 255, 0));  // outer 14 x 14
  w.children = {&off};
  Surface out;
  // Only rows 540 to 543 fit: outer ring at 540, inner ring at 541, interior from 542. Columns run
  // from -3 to 10, so x 0 already falls in the interior's columns.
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
  // The bottom-right pixel gets its own colour so the round trip covers the last pixel too.
  w.image.setPixel(730, 543, rgb(1, 2, 3));
  const Surface box = child(100, 100, 50, 40, 2, rgb(250, 240, 230));
  w.children = {&box};
  const auto file = std::filesystem::path(testing::TempDir()) / "window-shot.png";
  std::string error;
  ASSERT_TRUE(w.saveScreenshot(file, &error)) << error;

  Surface composed, loaded;
  w.compose(composed);
  loaded.autoSize = true;
  // autoSize is set so the loaded surface may take the file's size, which the next two checks
  // require to be 731 x 544.
  ASSERT_TRUE(loaded.loadPicture(file).ok);
  ASSERT_EQ(loaded.innerWidth(), 731);
  ASSERT_EQ(loaded.innerHeight(), 544);
  for (int y = 0; y < 544; ++y)
    for (int x = 0; x < 731; ++x)
      ASSERT_EQ(loaded.pixel(x, y), composed.pixel(x, y)) << x << "," << y;
  std::filesystem::remove(file);

  // Saving into a missing folder must fail, and the error text must name the path.
  EXPECT_FALSE(w.saveScreenshot("/nonexistent-folder/shot.png", &error));
  EXPECT_NE(error.find("/nonexistent-folder/shot.png"), std::string::npos) << error;
}

// A window backend that keeps every picture it is sent.
class RecordingWindow final : public Backend {
 public:
  // The vector is not owned and must outlive the backend; push_back stores a copy, so later
  // drawing cannot alter what was recorded.
  explicit RecordingWindow(std::vector<Surface>* shown) : shown_(shown) {}
  bool isHeadless() const override { return false; }
  double now() const override { return 0; }
  void waitUntil(double, std::vector<InputEvent>&) override {}
  void inject(const InputEvent&) override {}
  void present(const Surface& client) override { shown_->push_back(client); }
  void attachAudio(Audio&) override {}

 private:
  std::vector<Surface>* shown_;
};

TEST(Window, EveryChangeIsPresentedOnceAndNothingElse) {
  std::vector<Surface> shown;
  PlatformOptions options;
  options.audio.soundfont = "/nonexistent/none.sf2";
  Platform pf(std::make_unique<RecordingWindow>(&shown), options);
  Surface a = child(10, 10, 20, 20, 2, rgb(200, 0, 0));
  Surface b = child(20, 20, 30, 30, 0, rgb(0, 200, 0));  // overlaps a
  Surface hidden = child(200, 200, 10, 10, 0, rgb(0, 0, 200));
  hidden.visible = false;
  pf.window.children = {&a, &b, &hidden};
  // The first present sends one picture, the baseline the cases count from.
  pf.present();
  ASSERT_EQ(shown.size(), 1u);

  struct Case {
    const char* change;
    std::function<void()> make;
    bool presented;
  };
  // The cases run in order and share a, b, hidden and the window, so each builds on the state the
  // earlier ones left. Redrawing the same box is no change, and moving hidden matters only while
  // it is shown.
  const Case cases[] = {
      {"nothing", [] {}, false},
      {"a pixel of the window's image", [&] { pf.window.image.setPixel(5, 5, rgb(1, 2, 3)); },
       true},
      {"a box in a visible child", [&] { b.fillBox(0, 0, 3, 3, rgb(9, 9, 9)); }, true},
      {"a block transfer into a child", [&] { bitBlt(a, 0, 0, 5, 5, b, 0, 0, SRCCOPY); }, true},
      {"the same pixel drawn again", [&] { b.fillBox(0, 0, 3, 3, rgb(9, 9, 9)); }, false},
      {"a hidden child", [&] { hidden.clear(); }, false},
      {"a child shown", [&] { hidden.visible = true; }, true},
      {"a child moved", [&] { b.left += 1; }, true},
      {"a frame taken away", [&] { a.frame = 0; }, true},
      {"the stacking order", [&] { std::swap(pf.window.children[0], pf.window.children[1]); },
       true},
      {"a child hidden", [&] { hidden.visible = false; }, true},
      {"a child moved while hidden", [&] { hidden.left = 0; }, false},
      {"the image written through its pixels", [&] { pf.window.image.pixels()[0] = 7; }, true},
  };
  for (const Case& c : cases) {
    const size_t before = shown.size();
    c.make();
    pf.present();
    // before is taken per case, so a visible change must add exactly one picture and anything else
    // none.
    ASSERT_EQ(shown.size() - before, c.presented ? 1u : 0u) << c.change;
    if (!c.presented) continue;
    // What is sent is the whole picture as it is now.
    Surface now;
    // Composing afresh gives the reference, which the last sent picture must match pixel for
    // pixel.
    pf.window.compose(now);
    for (int y = 0; y < kClientHeight; ++y)
      for (int x = 0; x < kClientWidth; ++x)
        ASSERT_EQ(shown.back().pixel(x, y), now.pixel(x, y)) << c.change << " at " << x << "," << y;
  }

  // An expose sends the picture again although nothing changed.
  const size_t before = shown.size();
  // present(true) sends the picture even though nothing changed since the last send.
  pf.present(true);
  EXPECT_EQ(shown.size(), before + 1);
}

}  // namespace
}  // namespace zel
