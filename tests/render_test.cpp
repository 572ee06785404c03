// Layers, portraits, the screen effect and the message window, checked by their pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_form.h"

namespace zel {
namespace {

using test::HeadlessForm;
using test::pixelBmp;
using test::solidBmp;
using test::writeBytes;

// kBackground is the colour of the solid bg.dsj picture that SetUp writes, so any pixel equal to
// it came from that background.
constexpr uint32_t kBlack = rgb(0, 0, 0), kWhite = rgb(255, 255, 255);
constexpr uint32_t kBackground = rgb(40, 80, 120);

// Each test gets a fresh HeadlessForm with fonts, a 736 x 544 background and an advance-button
// picture written, then Form_Load. SceneStep starts at 1, so a call that moves the scene on leaves
// it at 2.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.writeFontFiles();
    // Layer checks reach (735, 543), while checks on the window image keep x at 730 or below.
    writeBytes(h.game("graphic/background/bg.dsj"), solidBmp(736, 544, 40, 80, 120));
    // The advance button: a 32 x 32 pattern whose corners can be told apart, in a larger
    // picture (only its top-left 32 x 32 pixels are the button).
    writeBytes(h.game("charact/button.dsg"), pixelBmp(40, 40, [](int x, int y) {
                 // Inside the button, pixel (x, y) is rgb(x * 8, y * 8, 7): (0, 0) gives rgb(0, 0,
                 // 7) and (31, 31) gives rgb(248, 248, 7). The magenta outside lets a test see if
                 // more than 32 x 32 pixels were copied.
                 return x < 32 && y < 32 ? rgb(x * 8, y * 8, 7) : rgb(255, 0, 255);
               }));
    f.Form_Load();
    f.SceneStep = 1;
  }

  // A mask black where the figure is and a portrait black outside it.
  void writePortrait(const std::string& name, int width, int height, uint32_t colour) {
    // The mask is black over the whole picture, so the entire rectangle counts as figure.
    writeBytes(h.game("charact/" + name + "m.dsg"), solidBmp(width, height, 0, 0, 0));
    writeBytes(h.game("charact/" + name + ".dsg"),
               pixelBmp(width, height, [&](int, int) { return colour; }));
  }
  // An x of -1 asks for a centred portrait. A second of 0 starts the frame again and 1 adds to it.
  // Names are passed with backslashes, as the form's callers write them, while the files are
  // written with '/'.
  void showPortrait(const std::string& name, int16_t x, int second) {
    f.キャラクター立ち絵出現("charact\\" + name + ".dsg", "charact\\" + name + "m.dsg", x, second);
  }
  // Reads the window's visible image, not one of the form's layers.
  uint32_t screen(int x, int y) const { return h.platform.window.image.pixel(x, y); }

  HeadlessForm h;
  Form& f = h.form;
};

// grpl loads into buffer2 only. 背景転送 copies buffer2 to Buffer1, and only 画面描き換え puts it on screen.
TEST_F(RenderTest, GrplLoadsTheBackgroundWithoutShowingIt) {
  f.grpl("graphic\\background\\bg.dsj");
  EXPECT_EQ(f.SceneStep, 2);
  EXPECT_EQ(f.buffer2.pixel(100, 100), kBackground);
  EXPECT_EQ(f.Buffer1.pixel(100, 100), kBlack);
  EXPECT_EQ(screen(100, 100), kBlack);
  f.背景転送();
  EXPECT_EQ(f.Buffer1.pixel(735, 543), kBackground);
  EXPECT_EQ(screen(100, 100), kBlack);
  f.画面描き換え();
  EXPECT_EQ(screen(730, 543), kBackground);
}

// grpl2 shows the picture at once. An empty name blacks out all three layers and still moves the
// step on.
TEST_F(RenderTest, Grpl2ShowsAtOnceAndAnEmptyNameBlacksOut) {
  f.grpl2("graphic\\background\\bg.dsj");
  EXPECT_EQ(f.SceneStep, 2);
  EXPECT_EQ(screen(0, 0), kBackground);
  EXPECT_EQ(screen(730, 543), kBackground);
  EXPECT_EQ(f.Buffer1.pixel(735, 543), kBackground);

  f.grpl2("");
  EXPECT_EQ(f.SceneStep, 3);
  EXPECT_EQ(screen(300, 300), kBlack);
  EXPECT_EQ(f.buffer2.pixel(300, 300), kBlack);
  EXPECT_EQ(f.Buffer1.pixel(300, 300), kBlack);
}

// A failed load still advances the step, and it leaves buffer2 black rather than keeping the
// earlier background.
TEST_F(RenderTest, AMissingBackgroundWarnsAndLeavesTheLayerBlack) {
  f.grpl("graphic\\background\\bg.dsj");
  f.grpl("graphic\\background\\missing.dsj");
  EXPECT_EQ(f.SceneStep, 3);
  EXPECT_EQ(f.buffer2.pixel(10, 10), kBlack);
}

TEST_F(RenderTest, PortraitsAreCentredWithFloorAndStandOnTheBottomEdge) {
  struct Case {
    int width, height, left;
  };
  // left = floor((736 - width) / 2): 300 gives 436 / 2 = 218, 301 gives floor(217.5) = 217, and
  // 736 gives 0. top is 544 - height, so the figure's bottom row is 543.
  for (const Case& c : {Case{300, 10, 218}, Case{301, 10, 217}, Case{736, 544, 0}}) {
    SCOPED_TRACE(c.width);
    f.grpl2("graphic\\background\\bg.dsj");
    writePortrait("P", c.width, c.height, rgb(200, 10, 20));
    showPortrait("P", -1, 0);
    const int right = c.left + c.width - 1, top = 544 - c.height;
    EXPECT_EQ(screen(c.left, 543), rgb(200, 10, 20));
    EXPECT_EQ(screen(c.left, top), rgb(200, 10, 20));
    // Neighbours are checked only where they exist; the full-screen case has none on the left or
    // top.
    if (c.left > 0) {
      EXPECT_EQ(screen(c.left - 1, 543), kBackground);
    }
    if (right < 730) {
      EXPECT_EQ(screen(right + 1, 543), kBackground);
    }
    // The right edge is checked on Buffer1 because it can lie beyond the screen checks (735 in the
    // 736 case).
    EXPECT_EQ(f.Buffer1.pixel(right, 543), rgb(200, 10, 20));
    if (top > 0) {
      EXPECT_EQ(screen(c.left, top - 1), kBackground);
    }
  }
}

// Layer pixel (0, 0) shows source pixel (32, 56), which is rgb(8, 14, 1). Layer pixel (735, 543)
// shows source (767, 599).
TEST_F(RenderTest, OversizedPortraitsAreCutAtTheTopAndOnBothSides) {
  f.grpl2("graphic\\background\\bg.dsj");
  // 800 x 600: x = floor(-64 / 2) = -32, y = -56. Each pixel tells where it came from.
  writeBytes(h.game("charact/Bm.dsg"), solidBmp(800, 600, 0, 0, 0));
  writeBytes(h.game("charact/B.dsg"),
             pixelBmp(800, 600, [](int x, int y) { return rgb(x / 4, y / 4, 1); }));
  showPortrait("B", -1, 0);
  EXPECT_EQ(f.Buffer1.pixel(0, 0), rgb(32 / 4, 56 / 4, 1));
  EXPECT_EQ(f.Buffer1.pixel(735, 543), rgb(767 / 4, 599 / 4, 1));
}

TEST_F(RenderTest, MaskAndPortraitComposeOnlyTheFigure) {
  f.grpl2("graphic\\background\\bg.dsj");
  // A 3 x 3 figure shaped like a plus sign.
  auto inFigure = [](int x, int y) { return x == 1 || y == 1; };
  writeBytes(h.game("charact/Xm.dsg"),
             pixelBmp(3, 3, [&](int x, int y) { return inFigure(x, y) ? kBlack : kWhite; }));
  writeBytes(h.game("charact/X.dsg"), pixelBmp(3, 3, [&](int x, int y) {
               return inFigure(x, y) ? rgb(250, 200, 150) : kBlack;
             }));
  showPortrait("X", 100, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(screen(100 + x, 541 + y), inFigure(x, y) ? rgb(250, 200, 150) : kBackground)
          << x << "," << y;
  EXPECT_EQ(screen(99, 543), kBackground);
  // Showing a portrait does not move the step on.
  EXPECT_EQ(f.SceneStep, 2);  // grpl2 only
}

TEST_F(RenderTest, SecondCharactersAddToTheFrameAndFirstOnesStartItAgain) {
  f.grpl2("graphic\\background\\bg.dsj");
  writePortrait("A", 10, 10, rgb(255, 0, 0));
  writePortrait("B", 10, 10, rgb(0, 255, 0));
  showPortrait("A", 0, 0);
  showPortrait("B", 100, 0);
  // B was shown with second 0, so it restarted the frame and A is gone. A shown again with second
  // 1 joins B.
  EXPECT_EQ(screen(0, 543), kBackground);
  EXPECT_EQ(screen(100, 543), rgb(0, 255, 0));
  showPortrait("A", 0, 1);
  EXPECT_EQ(screen(0, 543), rgb(255, 0, 0));
  EXPECT_EQ(screen(100, 543), rgb(0, 255, 0));
}

TEST_F(RenderTest, AMissingMaskShowsNoFigure) {
  f.grpl2("graphic\\background\\bg.dsj");
  writePortrait("A", 10, 10, rgb(255, 0, 0));
  showPortrait("A", 0, 0);
  // The mask file does not exist.
  f.キャラクター立ち絵出現("charact\\A.dsg", "charact\\none.dsg", 200, 0);
  EXPECT_EQ(screen(0, 543), kBackground);    // a first character starts the frame again
  EXPECT_EQ(screen(200, 543), kBackground);  // and the unmasked one is left away
}

TEST_F(RenderTest, AMissingPortraitWithItsMaskShowsABlackSilhouette) {
  f.grpl2("graphic\\background\\bg.dsj");
  auto inFigure = [](int x, int y) { return x == 1 || y == 1; };
  writeBytes(h.game("charact/Xm.dsg"),
             pixelBmp(3, 3, [&](int x, int y) { return inFigure(x, y) ? kBlack : kWhite; }));
  // The portrait file does not exist, but its mask does.
  f.キャラクター立ち絵出現("charact\\none.dsg", "charact\\Xm.dsg", 100, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(screen(100 + x, 541 + y), inFigure(x, y) ? kBlack : kBackground) << x << "," << y;
}

// --- Screen effect ---------------------------------------------------------------------------

struct EffectCourse {
  // A value is recorded only for calls that began with an effect running.
  std::vector<double> q;  // EffectPos after each frame
  // The count includes the final call that finds no effect and moves the step on.
  int callsUntilStep = 0;
};

// Starts the effect itself, then processes frames until SceneStep changes. The 1000-call cap makes
// a stuck effect fail instead of hanging.
EffectCourse runEffect(Form& f, int kind) {
  EffectCourse course;
  f.画面エフェクト初期(kind);
  const int step = f.SceneStep;
  while (f.SceneStep == step && course.callsUntilStep < 1000) {
    const int kindBefore = f.EffectKind;
    f.画面エフェクト処理();
    ++course.callsUntilStep;
    if (kindBefore != 0) course.q.push_back(f.EffectPos);
  }
  return course;
}

TEST_F(RenderTest, EffectsRunTheirCourseAtEverySpeedClass) {
  struct Case {
    int speedClass, kind;
    size_t frames;
    double first, last;
    int interval;
  };
  // Kind 1 opens and kind 2 closes. At classes 0 and 1 an effect takes 8 frames of 35 on a 1 ms
  // timer: 35 to 280, or 236.5 down to 236.5 - 7 * 35 = -8.5. Class 2 takes 55 frames of 5 on a 10
  // ms timer: 5 to 275, or 266.5 down to -3.5.
  const Case cases[] = {
      {0, 1, 8, 35, 280, 1},     {1, 1, 8, 35, 280, 1},     {2, 1, 55, 5, 275, 10},
      {0, 2, 8, 236.5, -8.5, 1}, {1, 2, 8, 236.5, -8.5, 1}, {2, 2, 55, 266.5, -3.5, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "class " << c.speedClass << " kind " << c.kind);
    f.SpeedClass = c.speedClass;
    // Started here only to read the timer interval; runEffect starts it again.
    f.画面エフェクト初期(c.kind);
    EXPECT_EQ(h.platform.total.interval(), c.interval);
    // A known step, so the move to 6 when the effect ends can be seen.
    f.SceneStep = 5;
    EffectCourse course = runEffect(f, c.kind);
    ASSERT_EQ(course.q.size(), c.frames);
    EXPECT_EQ(course.q.front(), c.first);
    EXPECT_EQ(course.q.back(), c.last);
    for (size_t i = 1; i < course.q.size(); ++i)
      EXPECT_EQ(course.q[i] - course.q[i - 1], course.q[1] - course.q[0]) << i;
    EXPECT_EQ(course.callsUntilStep, int(c.frames) + 1);
    EXPECT_EQ(f.SceneStep, 6);
    EXPECT_EQ(f.EffectKind, 0);
    // When the effect ends, the frame timer is back at 50 ms.
    EXPECT_EQ(h.platform.total.interval(), 50);
  }
}

TEST_F(RenderTest, TheFirstOpeningFrameIsTheBoxOfItsClass) {
  struct Case {
    int speedClass, from, to, bottom;
  };
  // The box's top and bottom are 272 ± q: at q = 35 that is 237 to 307, and at q = 5 it is 267 to
  // 277. The x range is taken as given.
  for (const Case& c : {Case{0, 237, 498, 307}, Case{1, 237, 498, 307}, Case{2, 267, 468, 277}}) {
    SCOPED_TRACE(c.speedClass);
    f.grpl("graphic\\background\\bg.dsj");
    f.SpeedClass = c.speedClass;
    f.画面エフェクト初期(1);
    f.画面エフェクト処理();
    EXPECT_EQ(f.efect.pixel(c.from, c.from), kWhite);
    EXPECT_EQ(f.efect.pixel(c.to, c.bottom), kWhite);
    EXPECT_EQ(f.efect.pixel(c.from - 1, c.from), kBlack);
    EXPECT_EQ(f.efect.pixel(c.from, c.from - 1), kBlack);
    EXPECT_EQ(f.efect.pixel(c.to + 1, c.bottom), kBlack);
    EXPECT_EQ(f.efect.pixel(c.to, c.bottom + 1), kBlack);
    // The picture shows through the box only.
    EXPECT_EQ(screen(c.from, c.from), kBackground);
    EXPECT_EQ(screen(c.to, c.bottom), kBackground);
    EXPECT_EQ(screen(c.from - 1, c.from), kBlack);
    EXPECT_EQ(screen(c.to, c.bottom + 1), kBlack);
  }
}

// Opening at the default class ends with the full background on screen and on Buffer1. Closing at
// class 2 ends black; the screen is sampled every 17 pixels.
TEST_F(RenderTest, OpeningEndsOnTheWholePictureAndClosingOnBlack) {
  f.grpl("graphic\\background\\bg.dsj");
  runEffect(f, 1);
  EXPECT_EQ(screen(0, 0), kBackground);
  EXPECT_EQ(screen(730, 543), kBackground);
  EXPECT_EQ(f.Buffer1.pixel(735, 543), kBackground);

  f.SpeedClass = 2;
  runEffect(f, 2);
  for (int y = 0; y < 544; y += 17)
    for (int x = 0; x < 731; x += 17) ASSERT_EQ(screen(x, y), kBlack) << x << "," << y;
  EXPECT_EQ(f.Buffer1.pixel(368, 272), kBlack);
  EXPECT_EQ(f.Buffer1.pixel(368, 271), kBlack);
}

// From its first frame, closing shows buffer2's background inside the box, not Buffer1 with the
// portrait on it.
TEST_F(RenderTest, ClosingShowsOnlyTheBackgroundFromItsFirstFrame) {
  f.grpl2("graphic\\background\\bg.dsj");
  writePortrait("A", 100, 100, rgb(255, 0, 0));
  showPortrait("A", -1, 0);
  ASSERT_EQ(screen(368, 500), rgb(255, 0, 0));
  f.画面エフェクト初期(2);
  f.画面エフェクト処理();
  EXPECT_EQ(screen(368, 500), kBackground);  // inside the box of q = 236.5
  EXPECT_EQ(screen(368, 520), kBlack);       // below it
  // Half-pixel corners round to even: (35.5, 35.5)-(699.5, 508.5) is (36, 36)-(700, 508).
  EXPECT_EQ(f.efect.pixel(36, 36), kWhite);
  EXPECT_EQ(f.efect.pixel(35, 36), kBlack);
  EXPECT_EQ(f.efect.pixel(700, 508), kWhite);
  EXPECT_EQ(f.efect.pixel(701, 508), kBlack);
  EXPECT_EQ(f.efect.pixel(700, 509), kBlack);
}

// With no effect running, one call moves the step from 1 to 2 and puts the 1 ms timer back to 50.
TEST_F(RenderTest, ProcessingWithoutAnEffectMovesOnAtOnce) {
  h.platform.setInterval(h.platform.total, 1);
  f.画面エフェクト処理();
  EXPECT_EQ(f.SceneStep, 2);
  EXPECT_EQ(h.platform.total.interval(), 50);
  // A frame with no effect running draws nothing.
  f.Buffer1.setPixel(5, 5, rgb(1, 2, 3));
  f.画面エフェクト処理2();
  EXPECT_EQ(f.Buffer1.pixel(5, 5), rgb(1, 2, 3));
}

// Even with the effect layer left in kDrawMask, the opening box still shows the picture at the
// centre and black outside.
TEST_F(RenderTest, TheEffectLayerDrawsItsBoxesAsCopiesWhateverItsMode) {
  // Text drawn on the effect layer may leave it in mask mode (a missing glyph does).
  f.grpl("graphic\\background\\bg.dsj");
  f.efect.drawMode = kDrawMask;
  f.画面エフェクト初期(1);
  f.画面エフェクト処理();
  EXPECT_EQ(screen(368, 272), kBackground);
  EXPECT_EQ(screen(100, 100), kBlack);
}

// --- Message window and advance button -------------------------------------------------------

TEST_F(RenderTest, ErasingTheMessageWindowClearsHidesAndStartsTheClosingEffect) {
  // Erasing clears to black, hides the window, moves the step from 3 to 4 and starts the closing
  // effect at the current class's interval, whether the window was shown or not.
  for (bool shown : {true, false}) {
    SCOPED_TRACE(shown);
    f.msgbx.visible = shown;
    f.msgbx.drawMode = kDrawCopy;
    f.msgbx.fillBox(0, 0, 50, 50, kWhite);
    f.SceneStep = 3;
    f.メッセージウインドゥ消去();
    EXPECT_FALSE(f.msgbx.visible);
    EXPECT_EQ(f.msgbx.pixel(10, 10), kBlack);
    EXPECT_EQ(f.SceneStep, 4);
    EXPECT_EQ(f.EffectKind, 2);
    EXPECT_EQ(f.EffectPos, 271.5);
    EXPECT_EQ(h.platform.total.interval(), f.EffectInterval[size_t(f.SpeedClass)]);
  }
}

// Appearing clears and shows the window and resets textX, but leaves the step at 1. Meser clears
// without hiding and moves the step on.
TEST_F(RenderTest, AppearClearsAndShowsAndMeserOnlyClears) {
  f.msgbx.drawMode = kDrawCopy;
  f.msgbx.fillBox(0, 0, 50, 50, kWhite);
  f.msgbx.textX = 40;
  f.メッセージウインドゥ出現();
  EXPECT_TRUE(f.msgbx.visible);
  EXPECT_EQ(f.msgbx.pixel(10, 10), kBlack);
  EXPECT_EQ(f.msgbx.textX, 0);
  EXPECT_EQ(f.SceneStep, 1);

  f.msgbx.fillBox(0, 0, 50, 50, kWhite);
  f.Meser();
  EXPECT_TRUE(f.msgbx.visible);
  EXPECT_EQ(f.msgbx.pixel(10, 10), kBlack);
  EXPECT_EQ(f.SceneStep, 2);
}

// Slot 0 goes on msgbx at (640, 96) through シナリオ進行ボタン. Slot 8 goes on Buffer1 at (704, 512)
// through シナリオ進行ボタン2. Black just past 32 pixels shows that only the button's 32 x 32 part is
// copied.
TEST_F(RenderTest, TheAdvanceButtonsSitInTheirCorners) {
  struct Case {
    int slot, x, y;
    Surface* surface;
  };
  for (const Case& c : {Case{0, 640, 96, &f.msgbx}, Case{8, 704, 512, &f.Buffer1}}) {
    SCOPED_TRACE(c.slot);
    // Drawing twice leaving the same pixels shows that the button is copied over, not blended onto
    // what is there.
    for (int times = 0; times < 2; ++times) {  // twice looks the same as once
      if (c.slot == 0)
        f.シナリオ進行ボタン(c.slot);
      else
        f.シナリオ進行ボタン2(c.slot);
      EXPECT_EQ(c.surface->pixel(c.x, c.y), rgb(0, 0, 7));
      EXPECT_EQ(c.surface->pixel(c.x + 31, c.y + 31), rgb(248, 248, 7));
      EXPECT_EQ(c.surface->pixel(c.x - 1, c.y), kBlack);
      EXPECT_EQ(c.surface->pixel(c.x + 32, c.y + 31), kBlack);
      EXPECT_EQ(c.surface->pixel(c.x, c.y + 32), kBlack);
    }
  }
}

}  // namespace
}  // namespace zel
