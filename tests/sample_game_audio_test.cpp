// The sample game's music and sounds as the program plays them with TimGM6mb, measured with
// libebur128: every piece at the same loudness with room to spare, no click where a piece
// loops or ends, a piece played once rings out before its end, the effects a few decibels
// above the music, and an effect over the loudest music limited instead of clipped.
#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio_fixtures.h"
#include "platform/audio.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

constexpr double kTickMs = 15.625;      // the music watch's pace
constexpr double kCeiling = 0.891;      // the mix's limiter: nothing comes out louder
constexpr double kTargetLufs = -20;     // every piece's integrated loudness, within 2 LU
constexpr double kSeamMs = 7;           // where a cut fades: the fade and the limiter's delay
constexpr double kBeforeSeamMs = 1000;  // the music a cut is compared with

const fs::path kGame = ZELMANA_SAMPLE_GAME;

struct PieceInfo {
  const char* name;
  bool repeats;
};
const PieceInfo kPieces[] = {
    {"title", true},        {"menu", true},   {"zelmana", true}, {"sorry", true},
    {"Myrtes_theme", true}, {"tower1", true}, {"tower2", true},  {"nightmare", true},
    {"Finalbattle", true},  {"room", true},   {"happy", true},   {"staff", false},
    {"fin", false},
};
const char* const kSounds[] = {"Decision.wav",  "select.wav",   "Buzzer.wav",   "footsteps.wav",
                               "unlock.wav",    "dooropen.wav", "surprise.wav", "liquid.wav",
                               "explosion.wav", "failrue.wav",  "Title.wav"};

size_t frameAt(double ms) {
  return size_t(std::llround(ms * kAudioRate / 1000));
}

// The largest step from one sample to the next, on either channel, over frames [from, to).
double largestStep(const std::vector<int16_t>& s, size_t from, size_t to) {
  int step = 0;
  to = std::min(to, s.size() / 2);
  for (size_t f = std::max<size_t>(from, 1); f < to; ++f)
    for (size_t c = 0; c < 2; ++c)
      step = std::max(step, std::abs(int(s[2 * f + c]) - int(s[2 * (f - 1) + c])));
  return step / 32768.0;
}

double peakOf(const std::vector<int16_t>& s, size_t from, size_t to) {
  int peak = 0;
  to = std::min(to, s.size() / 2);
  for (size_t i = 2 * from; i < 2 * to; ++i) peak = std::max(peak, std::abs(int(s[i])));
  return peak / 32768.0;
}

double rmsDb(const std::vector<int16_t>& s, size_t from, size_t to) {
  to = std::min(to, s.size() / 2);
  double sum = 0;
  for (size_t i = 2 * from; i < 2 * to; ++i) sum += double(s[i]) * s[i];
  const double rms = std::sqrt(sum / double(std::max<size_t>(1, 2 * (to - from)))) / 32768;
  return rms > 0 ? 20 * std::log10(rms) : -200;
}

double db(double x) {
  return x > 0 ? 20 * std::log10(x) : -200;
}

// The integrated (gated) loudness of a piece, in LUFS.
double integratedLoudness(const std::vector<int16_t>& s, size_t frames) {
  double lufs = -HUGE_VAL;
  ebur128_state* st = ebur128_init(2, kAudioRate, EBUR128_MODE_I);
  if (!st) return lufs;
  ebur128_add_frames_short(st, s.data(), std::min(frames, s.size() / 2));
  ebur128_loudness_global(st, &lufs);
  ebur128_destroy(&st);
  return lufs;
}

// The loudness of a sound as a player hears it: of its loudest 400 ms (the momentary
// loudness), or of the whole sound when it is shorter. In LUFS.
double soundLoudness(const std::vector<int16_t>& s, size_t frames) {
  double lufs = -HUGE_VAL;
  ebur128_state* st = ebur128_init(2, kAudioRate, EBUR128_MODE_M);
  if (!st) return lufs;
  frames = std::min(frames, s.size() / 2);
  const size_t window = frameAt(400);
  if (frames < window) {
    ebur128_add_frames_short(st, s.data(), frames);
    EXPECT_EQ(ebur128_loudness_window(st, (unsigned long)(frames * 1000 / kAudioRate), &lufs),
              EBUR128_SUCCESS);
  } else {
    const size_t step = frameAt(10);
    ebur128_add_frames_short(st, s.data(), window);
    ebur128_loudness_momentary(st, &lufs);
    for (size_t at = window; at + step <= frames; at += step) {
      ebur128_add_frames_short(st, s.data() + 2 * at, step);
      double now = -HUGE_VAL;
      ebur128_loudness_momentary(st, &now);
      lufs = std::max(lufs, now);
    }
  }
  ebur128_destroy(&st);
  return lufs;
}

class SampleGameAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fixtures::kTimGM6mb))
      GTEST_SKIP() << "TimGM6mb SoundFont not installed (scripts/setup.sh installs it)";
    if (!fs::is_directory(kGame / "midi")) GTEST_SKIP() << "no sample game at " << kGame;
  }

  static std::unique_ptr<Audio> makeAudio() {
    AudioOptions options;
    options.soundfont = fixtures::kTimGM6mb;
    options.soundFontWaitMs = -1;
    return std::make_unique<Audio>(options, [](std::string_view) { return std::nullopt; });
  }

  // Renders one watch tick more into `out`.
  static void tick(Audio& audio, std::vector<int16_t>& out) {
    const size_t ticks = size_t(std::llround(double(out.size() / 2) * 1000 / kAudioRate / kTickMs));
    const size_t end = frameAt(double(ticks + 1) * kTickMs);
    const size_t start = out.size() / 2;
    out.resize(end * 2);
    audio.render(out.data() + 2 * start, int(end - start));
  }

  static std::string status(Audio& audio) {
    std::string reply;
    audio.sendCommand("status bgm mode", &reply);
    return reply;
  }

  static std::string piecePath(const char* name) {
    return (kGame / "midi" / (std::string(name) + ".dsm")).string();
  }

  // A piece as the program plays it, watched every tick; at its end it restarts (repeating)
  // or is stopped and closed, and `afterMs` more is rendered. The frame of its end is in `end`.
  static std::vector<int16_t> play(const PieceInfo& piece, double afterMs, size_t* end) {
    auto audio = makeAudio();
    std::vector<int16_t> out;
    EXPECT_EQ(audio->sendCommand("open \"" + piecePath(piece.name) + "\" alias bgm", nullptr), 0);
    EXPECT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
    while (status(*audio) == "playing" && out.size() / 2 < size_t(kAudioRate) * 120)
      tick(*audio, out);
    *end = out.size() / 2;
    if (piece.repeats) {
      audio->sendCommand("seek bgm to start", nullptr);
      audio->sendCommand("play bgm notify", nullptr);
    } else {
      audio->sendCommand("stop bgm", nullptr);
      audio->sendCommand("close bgm", nullptr);
    }
    const size_t until = *end + frameAt(afterMs);
    while (out.size() / 2 < until) tick(*audio, out);
    return out;
  }
};

// Every piece: its loudness, its peak below the limiter's ceiling (music alone never makes the
// limiter act), and where it loops or ends, no step larger than the music's own. A piece
// played once has rung out when its data ends.
TEST_F(SampleGameAudio, PiecesAreEvenlyLoudAndLoopAndEndWithoutAClick) {
  double quietest = 0, loudest = -100;
  for (const PieceInfo& piece : kPieces) {
    SCOPED_TRACE(piece.name);
    size_t end = 0;
    const std::vector<int16_t> s = play(piece, 500, &end);
    ASSERT_GT(end, frameAt(2000));
    const double lufs = integratedLoudness(s, end);
    const double peak = peakOf(s, 0, s.size() / 2);
    const double music = largestStep(s, end - frameAt(kBeforeSeamMs), end);
    const double seam = largestStep(s, end, end + frameAt(kSeamMs));
    const double tail = rmsDb(s, end - frameAt(100), end);
    std::printf(
        "%-13s %5.1f s  %6.1f LUFS  peak %6.1f dBFS  step %6.1f dBFS, at the %s %6.1f"
        "  last 100 ms %6.1f dBFS\n",
        piece.name, double(end) / kAudioRate, lufs, db(peak), db(music),
        piece.repeats ? "loop" : "end ", db(seam), tail);
    EXPECT_NEAR(lufs, kTargetLufs, 2.0);
    EXPECT_LT(peak, kCeiling);
    EXPECT_LE(seam, music);
    if (!piece.repeats) {
      EXPECT_LT(tail, lufs - 20) << "ends on a chord still sounding";
    }
    quietest = std::min(quietest, lufs);
    loudest = std::max(loudest, lufs);
  }
  std::printf("pieces from %.1f to %.1f LUFS\n", quietest, loudest);
}

// Each effect, played alone through the mixer, against the music's target loudness.
TEST_F(SampleGameAudio, EffectsSoundAFewDecibelsAboveTheMusic) {
  for (const char* name : kSounds) {
    SCOPED_TRACE(name);
    auto audio = makeAudio();
    ASSERT_TRUE(audio->playSound(kGame / "se" / name));
    std::vector<int16_t> s(size_t(kAudioRate) * 6 * 2);
    audio->render(s.data(), int(s.size() / 2));
    size_t frames = s.size() / 2;
    while (frames > 0 && s[2 * frames - 1] == 0 && s[2 * frames - 2] == 0) --frames;
    ASSERT_GT(frames, 0u);
    const double lufs = soundLoudness(s, frames);
    const double above = lufs - kTargetLufs;
    std::printf("%-14s %5.2f s  %6.1f LUFS (%+.1f dB over the music)  peak %6.1f dBFS\n", name,
                double(frames) / kAudioRate, lufs, above, db(peakOf(s, 0, frames)));
    EXPECT_GE(above, 3.0);
    EXPECT_LE(above, 8.0);
  }
}

// The loudest effect over the loudest moment of the loudest piece: the limiter turns the mix
// down, and not one sample reaches full scale.
TEST_F(SampleGameAudio, AnExplosionOverTheLoudestMusicIsLimitedNotClipped) {
  // The loudest piece, and its loudest second.
  const PieceInfo* loudestPiece = nullptr;
  double loudest = -HUGE_VAL;
  size_t loudestAt = 0;
  for (const PieceInfo& piece : kPieces) {
    size_t end = 0;
    const std::vector<int16_t> s = play(piece, 0, &end);
    for (size_t at = 0; at + size_t(kAudioRate) <= end; at += size_t(kAudioRate) / 2) {
      const double level = rmsDb(s, at, at + size_t(kAudioRate));
      if (level > loudest) loudest = level, loudestPiece = &piece, loudestAt = at;
    }
  }
  ASSERT_NE(loudestPiece, nullptr);
  auto audio = makeAudio();
  ASSERT_EQ(audio->sendCommand("open \"" + piecePath(loudestPiece->name) + "\" alias bgm", nullptr),
            0);
  ASSERT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
  std::vector<int16_t> s(loudestAt * 2);
  audio->render(s.data(), int(loudestAt));
  ASSERT_TRUE(audio->playSound(kGame / "se" / "explosion.wav"));
  std::vector<int16_t> mixed(size_t(kAudioRate) * 3 * 2);
  audio->render(mixed.data(), int(mixed.size() / 2));
  const double peak = peakOf(mixed, 0, mixed.size() / 2);
  std::printf("explosion over %s at %.1f s: peak %.2f dBFS\n", loudestPiece->name,
              double(loudestAt) / kAudioRate, db(peak));
  EXPECT_LE(peak, kCeiling + 1e-3);
  int run = 0, longest = 0;
  for (int16_t v : mixed) {
    run = (v >= 32767 || v <= -32767) ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_EQ(longest, 0);
}

}  // namespace
}  // namespace zel
