// The gain of each frame is the smallest gain that any frame in the look-ahead needs (so it has
// come down before a peak arrives), let back up slowly after it (the release), and averaged
// over the look-ahead (so it comes down along a straight line instead of at once). Every
// average then still lies at or below what the delayed frame needs.
#include "platform/limiter.h"

#include <algorithm>
#include <cmath>

namespace zel {

namespace {
// The release ends here: the gain is then 1 again, not for ever a hair below it. The step is
// a quarter of a 16-bit step at full scale.
constexpr double kReleaseDone = 1.0 - 1.0 / 131072;
}  // namespace

Limiter::Limiter(float ceiling, int lookAheadFrames, double releaseMs, int rate)
    : ceiling_(ceiling),
      size_(std::max(2, lookAheadFrames)),
      releaseFactor_(1 - std::exp(-1000.0 / (releaseMs * rate))),
      delay_(size_t(size_ - 1) * 2, 0.0f),
      needs_(size_t(size_) + 1),
      needAt_(size_t(size_) + 1),
      held_(size_t(size_), 1.0f),
      heldSum_(size_),
      openFrames_(size_) {}

bool Limiter::open() const {
  return openFrames_ >= size_ && heldSum_ == size_ && lastHeld_ == 1 &&
         (minCount_ == 0 || needs_[size_t(minFirst_)] == 1);
}

void Limiter::process(float* samples, int frames) {
  float loudest = 0;
  for (int i = 0; i < 2 * frames; ++i) loudest = std::max(loudest, std::fabs(samples[i]));
  if (loudest <= ceiling_ && open()) return passThrough(samples, frames);

  const int capacity = size_ + 1;
  for (int i = 0; i < frames; ++i, ++frame_) {
    float* s = samples + 2 * i;
    const float level = std::max(std::fabs(s[0]), std::fabs(s[1]));
    silentFrames_ = level == 0 ? silentFrames_ + 1 : 0;
    const float need = level > ceiling_ ? ceiling_ / level : 1.0f;

    // The smallest need of the last size_ frames.
    auto wrap = [capacity](int at) { return at < capacity ? at : at - capacity; };
    while (minCount_ > 0 && needs_[size_t(wrap(minFirst_ + minCount_ - 1))] >= need) --minCount_;
    const int last = wrap(minFirst_ + minCount_);
    needs_[size_t(last)] = need;
    needAt_[size_t(last)] = frame_;
    ++minCount_;
    if (needAt_[size_t(minFirst_)] <= frame_ - size_) {
      minFirst_ = wrap(minFirst_ + 1);
      --minCount_;
    }
    const float smallest = needs_[size_t(minFirst_)];

    double released = lastHeld_ + (1 - lastHeld_) * releaseFactor_;
    if (released >= kReleaseDone) released = 1;
    lastHeld_ = std::min(double(smallest), released);
    const float held = float(lastHeld_);
    heldSum_ += double(held) - double(held_[size_t(heldAt_)]);
    held_[size_t(heldAt_)] = held;
    heldAt_ = heldAt_ + 1 < size_ ? heldAt_ + 1 : 0;
    openFrames_ = held == 1 ? std::min(openFrames_ + 1, size_) : 0;
    // Every held gain is 1: their sum is exactly the look-ahead again, whatever rounding it
    // gathered on the way.
    if (openFrames_ == size_) heldSum_ = size_;
    const float gain = std::min(1.0f, float(heldSum_ / size_));

    // Out goes the frame of size_ - 1 frames ago.
    float* delayed = delay_.data() + 2 * delayAt_;
    delayAt_ = delayAt_ + 1 < size_ - 1 ? delayAt_ + 1 : 0;
    const float left = delayed[0], right = delayed[1];
    delayed[0] = s[0];
    delayed[1] = s[1];
    s[0] = left * gain;
    s[1] = right * gain;
  }
}

// What process does while open() holds and the sound stays below the ceiling: every gain is
// 1, so each frame leaves the delay unchanged, and the state is left as process would leave it.
void Limiter::passThrough(float* samples, int frames) {
  for (int i = 0; i < frames; ++i) {
    float* s = samples + 2 * i;
    silentFrames_ = s[0] == 0 && s[1] == 0 ? silentFrames_ + 1 : 0;
    float* delayed = delay_.data() + 2 * delayAt_;
    delayAt_ = delayAt_ + 1 < size_ - 1 ? delayAt_ + 1 : 0;
    std::swap(s[0], delayed[0]);
    std::swap(s[1], delayed[1]);
  }
  if (frames <= 0) return;
  frame_ += frames;
  heldAt_ = int((heldAt_ + frames) % size_);
  // The look-ahead's smallest need: the last frame's, 1.
  minCount_ = 1;
  needs_[size_t(minFirst_)] = 1;
  needAt_[size_t(minFirst_)] = frame_ - 1;
}

bool Limiter::resting() {
  if (silentFrames_ < size_) return false;
  if (heldSum_ == size_) return true;
  // What the release has left to recover is below what a 16-bit sample shows: let it go.
  if (lastHeld_ < 0.9999f) return false;
  std::fill(held_.begin(), held_.end(), 1.0f);
  heldSum_ = size_;
  lastHeld_ = 1;
  openFrames_ = size_;
  return true;
}

}  // namespace zel
