// The run-mode dispatcher, the key handlers, the key wait, paint and shutdown.
#include <gtest/gtest.h>

#include "headless_form.h"

namespace zel {
namespace {

using test::HeadlessForm;

// Mode 7 takes its interval from StaffRollInterval at the index SpeedClass, so speed 2 gives 30.
// Every other mode tested gets 50, whatever the speed.
TEST(Dispatch, OverallSetsTheRunModeAndTheStaffRollIntervalOfTheSpeedClass) {
  struct Case {
    int mode, speed, interval;
  } cases[] = {{7, 0, 15}, {7, 1, 15}, {7, 2, 30}, {0, 2, 50}, {3, 2, 50}, {4, 0, 50}, {6, 2, 50}};
  for (const auto& c : cases) {
    HeadlessForm h;
    h.form.SpeedClass = c.speed;
    h.form.StaffRollInterval = {15, 15, 30};
    h.form.総合(c.mode);
    EXPECT_EQ(h.form.RunMode, c.mode);
    EXPECT_EQ(h.platform.total.interval(), c.interval) << c.mode << " " << c.speed;
  }
}

TEST(Dispatch, RequestsStartAtStepOne) {
  // evttr(8) sets RunMode 4 and EventNo 8, puts the step back from 9 to 1, and sets an interval of
  // 50.
  HeadlessForm h;
  h.form.SceneStep = 9;
  h.form.evttr(8);
  EXPECT_EQ(h.form.RunMode, 4);
  EXPECT_EQ(h.form.EventNo, 8);
  EXPECT_EQ(h.form.SceneStep, 1);
  EXPECT_EQ(h.platform.total.interval(), 50);

  h.form.SceneStep = 0;
  // evttr2 sets RunMode 6 and TransitionNo and leaves EventNo at 8 from the call before.
  h.form.evttr2(5);
  EXPECT_EQ(h.form.RunMode, 6);
  EXPECT_EQ(h.form.TransitionNo, 5);
  EXPECT_EQ(h.form.EventNo, 8);
  EXPECT_EQ(h.form.SceneStep, 1);
}

TEST(Dispatch, KeyDownRecordsTheLogicalKey) {
  struct Case {
    int code, key;
  } cases[] = {{VK_RETURN, 5}, {VK_SHIFT, 6},  {VK_LEFT, 7},     {VK_UP, 2}, {VK_RIGHT, 8},
               {VK_DOWN, 4},   {VK_SPACE, 20}, {VK_CONTROL, 20}, {'A', 20},  {VK_F1, 20}};
  for (const auto& c : cases) {
    HeadlessForm h;
    h.form.Form_KeyDown(c.code, 1);
    EXPECT_EQ(h.form.InputKey, c.key) << c.code;
  }
  HeadlessForm h;
  h.form.InputKey = 8;
  h.form.Form_KeyDown(0, 0);
  EXPECT_EQ(h.form.InputKey, 8) << "a key code of 0 changes nothing";
}

// Form_KeyUp clears InputKey no matter which key is released.
TEST(Dispatch, AnyKeyUpClearsTheKey) {
  HeadlessForm h;
  // Pressed and released between two ticks: lost.
  h.form.Form_KeyDown(VK_RETURN, 0);
  h.form.Form_KeyUp(VK_RETURN, 0);
  EXPECT_EQ(h.form.InputKey, 0);
  // The release of an earlier key clears a later one that is still held.
  h.form.Form_KeyDown(VK_LEFT, 0);
  h.form.Form_KeyDown(VK_DOWN, 0);
  h.form.Form_KeyUp(VK_LEFT, 0);
  EXPECT_EQ(h.form.InputKey, 0);
}

TEST(Dispatch, KeyWaitNotesTheKeyClearsItAndGoesOn) {
  struct Case {
    int key, answer, step;
  } cases[] = {{0, 99, 3}, {5, 1, 4}, {6, 2, 4}, {2, -1, 4}, {7, -1, 4}, {20, -1, 4}};
  for (const auto& c : cases) {
    HeadlessForm h;
    h.form.InputKey = c.key;
    h.form.KeyAnswer = 99;
    h.form.SceneStep = 3;
    h.form.kwtt();
    EXPECT_EQ(h.form.KeyAnswer, c.answer) << c.key;
    EXPECT_EQ(h.form.SceneStep, c.step) << c.key;
    EXPECT_EQ(h.form.InputKey, 0) << c.key;
  }
}

TEST(Dispatch, ARepeatedKeyDownSetsTheKeyAgainAfterItWasConsumed) {
  // Step 1 becomes 2 after the first kwtt. A second KeyDown with no KeyUp in between sets 20
  // again, and the next kwtt moves to step 3.
  HeadlessForm h;
  h.form.SceneStep = 1;
  h.form.Form_KeyDown(VK_SPACE, 0);
  h.form.kwtt();
  EXPECT_EQ(h.form.InputKey, 0);
  h.form.Form_KeyDown(VK_SPACE, 0);  // auto-repeat
  EXPECT_EQ(h.form.InputKey, 20);
  h.form.kwtt();
  EXPECT_EQ(h.form.SceneStep, 3);
  EXPECT_EQ(h.form.KeyAnswer, -1);
}

// With RunMode 0, timer ticks do nothing, so a held key is kept for the next scene to read.
TEST(Dispatch, IdleTicksLeaveAPressedKeyInPlace) {
  HeadlessForm h;
  h.form.Form_KeyDown(VK_UP, 0);
  h.form.total_Timer();
  h.form.total_Timer();
  EXPECT_EQ(h.form.InputKey, 2);
  EXPECT_EQ(h.form.RunMode, 0);
}

TEST(Dispatch, PaintRestoresTheWindowFromTheBackBuffer) {
  HeadlessForm h;
  // Form_Load needs the font files to be written first.
  h.writeFontFiles();
  h.form.Form_Load();
  h.form.Buffer1.setPixel(0, 0, rgb(1, 2, 3));
  h.form.Buffer1.setPixel(730, 543, rgb(200, 100, 50));
  h.platform.window.image.setPixel(5, 5, rgb(9, 9, 9));
  h.form.Form_Paint();
  EXPECT_EQ(h.platform.window.image.pixel(0, 0), rgb(1, 2, 3));
  EXPECT_EQ(h.platform.window.image.pixel(730, 543), rgb(200, 100, 50));
  // A window pixel that was not drawn into Buffer1 goes back to 0, so the whole window is copied
  // over, not just the pixels that changed.
  EXPECT_EQ(h.platform.window.image.pixel(5, 5), 0u);
}

TEST(Dispatch, UnloadStopsBothTimersAndNeverCancels) {
  HeadlessForm h;
  int cancel = 0;
  h.form.Form_Unload(cancel);
  EXPECT_EQ(cancel, 0);
  EXPECT_FALSE(h.platform.total.enabled());
  EXPECT_FALSE(h.platform.midiw.enabled());
}

}  // namespace
}  // namespace zel
