#include "platform/timers.h"

#include <algorithm>
#include <cmath>

namespace zel {

void Timer::setInterval(int ms, double now) {
  interval_ = ms;
  nextDue_ = now + period();
  ++restarts_;
}

void Timer::setEnabled(bool on, double now) {
  if (on && !enabled_) {
    nextDue_ = now + period();
    ++restarts_;
  }
  enabled_ = on;
}

double Timer::period() const {
  return std::max<double>(interval_, kTimerResolutionMs);
}

void Timer::ticked(double now) {
  nextDue_ += period();
  // A late tick is not made up for: at most one tick is pending, so a stall never brings a
  // burst of ticks.
  if (nextDue_ <= now) nextDue_ = now + period();
}

void Timer::skipPast(double now) {
  if (nextDue_ > now) return;
  nextDue_ += std::floor((now - nextDue_) / period() + 1) * period();
  if (nextDue_ <= now) nextDue_ += period();  // rounding at an exact beat
}

}  // namespace zel
