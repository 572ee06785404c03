// The mix's limiter: sound below its ceiling passes unchanged, only later by its look-ahead;
// louder sound is turned down smoothly before it arrives and never leaves above the ceiling;
// afterwards the gain comes back over the release.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/limiter.h"

namespace zel {
namespace {

constexpr int kRate = 44100;
constexpr float kCeiling = 0.891f;
constexpr int kLookAhead = 88;

// Interleaved stereo: a sine of `amplitude` on the left, its opposite on the right.
std::vector<float> sine(int frames, double hz, double amplitude, int startFrame = 0) {
  std::vector<float> out(size_t(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    const double v = amplitude * std::sin(2 * M_PI * hz * (i + startFrame) / kRate);
    out[2 * size_t(i)] = float(v);
    out[2 * size_t(i) + 1] = float(-v);
  }
  return out;
}

std::vector<float> limited(std::vector<float> in, int block = 512) {
  Limiter limiter(kCeiling, kLookAhead, 100, kRate);
  for (size_t at = 0; at < in.size(); at += size_t(block) * 2)
    limiter.process(in.data() + at, int(std::min(in.size() - at, size_t(block) * 2) / 2));
  return in;
}

TEST(Limiter, SoundBelowTheCeilingPassesUnchangedOnlyDelayed) {
  const std::vector<float> in = sine(20000, 440, 0.85);
  const std::vector<float> out = limited(in, 333);
  Limiter probe(kCeiling, kLookAhead, 100, kRate);
  const size_t delay = size_t(probe.latencyFrames());
  EXPECT_EQ(delay, size_t(kLookAhead - 1));
  for (size_t f = 0; f < delay; ++f) ASSERT_EQ(out[2 * f], 0.0f);
  for (size_t f = delay; f < 20000; ++f) {
    ASSERT_EQ(out[2 * f], in[2 * (f - delay)]) << f;
    ASSERT_EQ(out[2 * f + 1], in[2 * (f - delay) + 1]) << f;
  }
}

struct Burst {
  const char* name;
  double amplitude;  // of the loud part, between quiet parts of 0.3
  double hz;
};

TEST(Limiter, ALoudBurstNeverLeavesAboveTheCeilingAndIsTurnedDownSmoothly) {
  const Burst bursts[] = {{"a little over", 1.0, 440},
                          {"twice full scale", 2.0, 440},
                          {"a low tone far over", 8.0, 55},
                          {"a single spike", 4.0, 0}};
  for (const Burst& b : bursts) {
    SCOPED_TRACE(b.name);
    const int quiet = 10000, loud = 4410, after = 44100;
    std::vector<float> in = sine(quiet + loud + after, 440, 0.3);
    const std::vector<float> burst = sine(loud, b.hz, b.amplitude, quiet);
    for (size_t i = 0; i < burst.size(); ++i) in[2 * size_t(quiet) + i] = burst[i];
    if (b.hz == 0) in[2 * size_t(quiet)] = in[2 * size_t(quiet) + 1] = float(b.amplitude);
    const std::vector<float> out = limited(in);

    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, kCeiling * 1.0001f);
    EXPECT_GT(peak, kCeiling * 0.9f);  // turned down to the ceiling, not far below it

    // The gain, where it can be read (the input well away from zero): it moves by at most
    // 1/look-ahead of its fall a frame on the way down, and never jumps back up.
    const size_t delay = kLookAhead - 1;
    double lastGain = 1, largestFall = 0;
    for (size_t f = delay; f < out.size() / 2; ++f) {
      const double x = in[2 * (f - delay)];
      if (std::fabs(x) < 0.2) continue;
      const double gain = out[2 * f] / x;
      largestFall = std::max(largestFall, lastGain - gain);
      lastGain = gain;
    }
    EXPECT_LT(largestFall, 0.25) << "the gain must come down along a ramp, not at once";

    // Half a second after the burst the quiet part is back at its own level.
    const size_t late = size_t(quiet + loud + 22050) + delay;
    for (size_t f = late; f < late + 1000; ++f)
      ASSERT_NEAR(out[2 * f], in[2 * (f - delay)], 0.01) << f;
  }
}

// Quiet music, an effect on top that must be turned down, the music again until the gain is
// back at 1, silence, and louder music.
std::vector<float> musicWithABurst() {
  std::vector<float> in = sine(10000, 440, 0.3);
  for (const std::vector<float>& part : {sine(4410, 440, 2.0, 10000), sine(88200, 440, 0.3, 14410),
                                         std::vector<float>(10000, 0.0f), sine(5000, 330, 0.85)})
    in.insert(in.end(), part.begin(), part.end());
  return in;
}

TEST(Limiter, TheOutputIsTheSameHoweverTheSoundIsCutIntoBlocks) {
  const std::vector<float> in = musicWithABurst();
  const std::vector<float> oneByOne = limited(in, 1);
  for (int block : {7, 64, 333, 1024, 4096}) {
    SCOPED_TRACE("blocks of " + std::to_string(block));
    const std::vector<float> out = limited(in, block);
    for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], oneByOne[i]) << "frame " << i / 2;
  }
}

TEST(Limiter, OnceTheGainIsBackSoundPassesExactlyAgain) {
  // Well after the burst (its release is over in about a second) the music leaves the limiter
  // exactly as it came, only delayed: the gain is 1, not a hair below it.
  const std::vector<float> in = musicWithABurst();
  const size_t delay = kLookAhead - 1;
  const size_t from = 10000 + 4410 + 2 * 44100, to = in.size() / 2;
  for (int block : {1, 1024}) {
    SCOPED_TRACE("blocks of " + std::to_string(block));
    const std::vector<float> out = limited(in, block);
    for (size_t f = from; f < to; ++f) {
      ASSERT_EQ(out[2 * f], in[2 * (f - delay)]) << f;
      ASSERT_EQ(out[2 * f + 1], in[2 * (f - delay) + 1]) << f;
    }
  }
}

}  // namespace
}  // namespace zel
