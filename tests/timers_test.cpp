/*
 * Drives Timer on a virtual clock. tickTimes repeatedly reads nextDue and reports each tick back
 * through ticked. setInterval and setEnabled both take the current time and restart the count from
 * it.
 */
#include "platform/timers.h"

#include <gtest/gtest.h>

#include <vector>

namespace zel {
namespace {

// Tick times of a timer driven on a virtual clock from 0 to `until`.
std::vector<double> tickTimes(Timer& t, double until) {
  std::vector<double> out;
  while (t.enabled() && t.nextDue() <= until) {
    double at = t.nextDue();
    out.push_back(at);
    t.ticked(at);
  }
  return out;
}

// Intervals of 15 or less all tick every 15.625, while 30 and above tick at their own interval;
// for example, 50 ticks at 50 and 100.
TEST(Timer, IntervalsBelowResolutionTickAtTheDesktopPace) {
  struct Case {
    int interval;
    double firstTick, secondTick;
  } cases[] = {{1, 15.625, 31.25}, {10, 15.625, 31.25}, {15, 15.625, 31.25},
               {30, 30, 60},      {50, 50, 100},       {100, 100, 200}};
  for (const auto& c : cases) {
    Timer t(c.interval, true);
    t.setInterval(c.interval, 0);
    // Running to exactly secondTick must yield two ticks, since a tick due at the limit is still
    // taken (nextDue <= until).
    auto ticks = tickTimes(t, c.secondTick);
    ASSERT_EQ(ticks.size(), 2u) << c.interval;
    EXPECT_DOUBLE_EQ(ticks[0], c.firstTick) << c.interval;
    EXPECT_DOUBLE_EQ(ticks[1], c.secondTick) << c.interval;
  }
}

TEST(Timer, SettingTheIntervalRestartsTheCount) {
  Timer t(50, true);
  t.setInterval(50, 0);
  t.ticked(50);                // next due at 100
  t.setInterval(50, 80);       // restarted at 80
  EXPECT_DOUBLE_EQ(t.nextDue(), 130);
}

TEST(Timer, LateTicksDoNotPileUp) {
  Timer t(50, true);
  t.setInterval(50, 0);
  // The next due time counts from when the tick actually ran, 400 + 50 = 450, instead of catching
  // up from 50.
  t.ticked(400);  // the tick due at 50 ran very late
  EXPECT_DOUBLE_EQ(t.nextDue(), 450);
}

TEST(Timer, EnablingRestartsTheCountDisablingStopsTicks) {
  Timer t(50, false);
  EXPECT_TRUE(tickTimes(t, 1000).empty());
  t.setEnabled(true, 20);
  // Enabling at 20 with an interval of 50 puts the first tick at 70.
  EXPECT_DOUBLE_EQ(t.nextDue(), 70);
}

}  // namespace
}  // namespace zel
