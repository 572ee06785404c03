// The limiter on the mix: an effect landing on loud music is turned down for a moment instead
// of being clipped. It looks a little ahead, so its gain has come down smoothly by the time a
// peak leaves it, and no sample leaves it above the ceiling; below the ceiling it passes the
// sound unchanged, only later by its look-ahead.
#pragma once

#include <vector>

namespace zel {

class Limiter {
 public:
  // `ceiling`: the highest level out (full scale 1); `lookAheadFrames`: the attack, and the
  // delay the limiter adds; `releaseMs`: how long the gain takes to come back after a peak.
  Limiter(float ceiling, int lookAheadFrames, double releaseMs, int rate);

  // Limits interleaved stereo in place.
  void process(float* samples, int frames);

  int latencyFrames() const { return size_ - 1; }
  // True when the limiter holds no sound and its gain is back at 1: silence in gives silence
  // out, so silence need not pass through it.
  bool resting();

 private:
  // True when the gain is 1 all through the look-ahead: sound below the ceiling then only
  // passes through the delay, which passThrough does at a fraction of the cost.
  bool open() const;
  void passThrough(float* samples, int frames);

  float ceiling_;
  int size_;                  // look-ahead in frames
  double releaseFactor_;      // per frame, of the distance from the gain to 1
  std::vector<float> delay_;  // interleaved stereo, a ring of size_ frames
  // The gains each frame needs, and the smallest of the last size_ of them: a ring of the
  // frames whose need is smaller than every later one (oldest first).
  std::vector<float> needs_;
  std::vector<long long> needAt_;
  int minFirst_ = 0, minCount_ = 0;
  int heldAt_ = 0, delayAt_ = 0;  // where the next frame goes in held_ and delay_
  std::vector<float> held_;       // the smoothed gains of the last size_ frames, a ring
  double heldSum_;
  double lastHeld_ = 1;  // the release in double: in float it stalls 1e-4 below 1
  long long frame_ = 0;
  long long silentFrames_ = 0;  // how many frames in a row came in silent
  int openFrames_;              // how many frames in a row had a gain of 1, up to size_
};

}  // namespace zel
