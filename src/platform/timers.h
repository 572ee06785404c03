// The two periodic timers of the window: the frame timer `total` and the music watch `midiw`.
#pragma once

namespace zel {

// The desktop timer ticked no faster than every 1/64 s; intervals below it tick at that pace.
inline constexpr double kTimerResolutionMs = 15.625;

class Timer {
 public:
  Timer(int intervalMs, bool enabled) : interval_(intervalMs), enabled_(enabled) {}

  int interval() const { return interval_; }
  bool enabled() const { return enabled_; }
  // Both restart the count from `now`: a new interval runs in full from the moment it is set.
  void setInterval(int ms, double now);
  void setEnabled(bool on, double now);

  // The time between two ticks, never below the timer resolution.
  double period() const;
  // When the next tick is due (ms on the backend's clock); meaningful while enabled.
  double nextDue() const { return nextDue_; }
  // Called when the tick due at nextDue() has run at `now`: schedules the next one.
  // Ticks do not pile up: a tick that comes late is followed by one a full period later.
  void ticked(double now);
  // Lets the ticks due up to `now` pass unrun, keeping the beat: the next one is due where it
  // would have been had each of them run on time.
  void skipPast(double now);
  // The next tick comes at `due`, the count otherwise as it was (a replay follows a recorded
  // run whose ticks came late).
  void setNextDue(double due) { nextDue_ = due; }
  // How often the count has been restarted (an interval set, the timer turned on); a recording
  // follows the restarts to keep its own copy of the schedule.
  unsigned restarts() const { return restarts_; }

 private:
  int interval_;
  bool enabled_;
  double nextDue_ = 0;
  unsigned restarts_ = 0;
};

}  // namespace zel
