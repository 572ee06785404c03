// The staff roll on the sample game: where each row is drawn, how it rises, the end screen
// and the two ways out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio_fixtures.h"
#include "sample_form.h"

namespace zel {
namespace {

using test::SampleForm;

constexpr int kStrip = 544;

// The leftmost and rightmost lit columns of the strip on the text layer; -1 when it is black.
std::pair<int, int> litColumns(const Surface& text) {
  int first = -1, last = -1;
  for (int x = 0; x < text.innerWidth(); ++x)
    for (int y = kStrip; y < kStrip + 32; ++y)
      if (text.pixel(x, y) != 0) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

// A roll entered through its switch-in from the main menu's background.
void enterRoll(SampleForm& s) {
  s.form().evttr2(1);
  ASSERT_TRUE(s.tickUntil([&] { return s.form().RunMode == 7; }));
}

TEST(StaffRoll, EachRowIsCentredInTheStripInCellsOf32) {
  struct Case {
    const char* text;
    int firstCell, lastCell;  // left edges of the first and last drawn cells
  } cases[] = {
      {"★Staff★", 272, 464},
      {"  Thank you        ", 144, 400},
      {"   for watching！", 224, 608},
      {"一二三四五六七八九十一二三四五六七八九十", 64, 672},
  };
  for (const Case& c : cases) {
    SampleForm s;
    Form& f = s.form();
    f.CreditsTable[0] = c.text;
    f.スタッフ表示準備();
    s.tick();
    const auto [first, last] = litColumns(f.efect);
    EXPECT_GE(first, c.firstCell) << c.text;
    EXPECT_LT(first, c.firstCell + 32) << c.text;
    EXPECT_GE(last, c.lastCell) << c.text;
    EXPECT_LT(last, c.lastCell + 32) << c.text;
    EXPECT_EQ(f.efect.drawMode, kDrawCopy) << "the effect layer stays in copy mode";
  }
}

class StaffRollWithMusic : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(fixtures::kTimGM6mb))
      GTEST_SKIP() << "TimGM6mb SoundFont not installed (scripts/setup.sh installs it)";
  }
};

TEST_F(StaffRollWithMusic, RowsRiseOnePixelATickToTheEndMarkerThenWaitForAKey) {
  SampleForm s(test::SavedState(0, 1, 1));
  Form& f = s.form();
  enterRoll(s);
  EXPECT_EQ(s.platform().total.interval(), 15);
  EXPECT_FALSE(f.msgbx.visible);
  EXPECT_EQ(f.MusicFile, "midi\\staff.dsm");
  EXPECT_EQ(f.MusicRepeat, 0);
  Surface& window = s.platform().window.image;

  // The first tick draws row 0 into the strip; the picture does not move.
  Surface before = window;
  s.tick();
  EXPECT_EQ(f.CreditsRow, 1);
  EXPECT_TRUE(test::samePixels(window, 0, 0, before, 0, 0, 731, 544));
  Surface strip = f.efect;
  EXPECT_EQ(litColumns(f.efect).first / 32, 272 / 32);

  // 32 ticks later it stands at Y = 512, over the background.
  s.tick(32);
  EXPECT_TRUE(test::samePixels(f.efect, 0, 512, strip, 0, kStrip, 785, 32));
  EXPECT_EQ(litColumns(f.efect).first, -1) << "the strip has emptied";
  int mismatches = 0, text = 0;
  for (int y = 0; y < 544; ++y)
    for (int x = 0; x < 731; ++x) {
      text += f.efect.pixel(x, y) != 0;
      mismatches += window.pixel(x, y) != (f.buffer2.pixel(x, y) | f.efect.pixel(x, y));
    }
  EXPECT_GT(text, 100);
  EXPECT_EQ(mismatches, 0);

  // 141 rows of 33 ticks each before the end marker.
  s.tick(141 * 33 - 33);
  EXPECT_EQ(f.CreditsRow, 141);
  EXPECT_EQ(f.EndButtonShown, 0);
  s.tick();
  EXPECT_EQ(f.EndButtonShown, 1);
  // The last screen: the bare background with the advance button in its corner.
  int stray = 0;
  for (int y = 0; y < 544; ++y)
    for (int x = 0; x < 731; ++x) {
      const bool button = x >= 704 && y >= 512;
      const uint32_t want = button ? f.P_Button.pixel(x - 704, y - 512) : f.buffer2.pixel(x, y);
      stray += window.pixel(x, y) != want;
    }
  EXPECT_EQ(stray, 0);

  // It waits while the music plays, and a key ends it: back to the main menu.
  s.tick(20);
  EXPECT_EQ(f.RunMode, 7);
  f.Form_KeyDown('X', 0);
  s.tick();
  EXPECT_EQ(f.RunMode, 6);
  EXPECT_EQ(f.TransitionNo, 4);
  EXPECT_FALSE(f.MusicPlaying);
  f.Form_KeyUp('X', 0);
  EXPECT_TRUE(s.untilList(3));
  EXPECT_EQ(f.MusicFile, "midi\\menu.dsm");
}

TEST_F(StaffRollWithMusic, WhenTheMusicHasEndedTheRollStillRunsToTheEndThenLeavesAtOnce) {
  SampleForm s(test::SavedState(2, 1, 1));
  Form& f = s.form();
  enterRoll(s);
  EXPECT_EQ(s.platform().total.interval(), 30);
  s.tick(40);
  f.midistop();  // as the watch does when a piece that plays once is over
  s.tick(100);
  EXPECT_EQ(f.RunMode, 7) << "the credits keep scrolling";
  // Straight to the last row before the marker.
  f.CreditsRow = 140;
  f.ScrollCount = 32;
  s.tick(33);
  EXPECT_EQ(f.RunMode, 7);
  s.tick();
  EXPECT_EQ(f.EndButtonShown, 1);
  EXPECT_EQ(f.RunMode, 6);
  EXPECT_EQ(f.TransitionNo, 4);
}

TEST(StaffRoll, ATableWithoutItsEndMarkerEndsAfterItsLastRow) {
  SampleForm s;
  Form& f = s.form();
  f.CreditsTable[141] = "";
  f.スタッフ表示準備();
  f.CreditsRow = int(f.CreditsTable.size()) - 1;
  s.tick(34);
  EXPECT_EQ(f.EndButtonShown, 1);
  EXPECT_EQ(f.RunMode, 6);
}

}  // namespace
}  // namespace zel
