// The sequencer's command layer and the mixer, driven directly: commands in, samples out,
// measured.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "audio_fixtures.h"
#include "platform/audio.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using namespace fixtures;

// The watch timer's period: the pace at which the program looks at the sequencer.
constexpr double kTickMs = 15.625;
// A sound that is cut fades out over 5 ms, and the mix's limiter adds 2 ms: after this long
// it is gone.
constexpr double kCutMs = 7.5;
// The limiter's ceiling: nothing in the mix comes out louder.
constexpr double kCeiling = 0.891;

struct Level {
  double rms = 0;   // of both channels, full scale 1
  double peak = 0;  // full scale 1
  int16_t min = 0;
};

Level measure(const std::vector<int16_t>& samples) {
  Level level;
  double sum = 0;
  level.min = samples.empty() ? 0 : samples[0];
  for (int16_t s : samples) {
    sum += double(s) * s;
    level.peak = std::max(level.peak, std::abs(double(s)) / 32768);
    level.min = std::min(level.min, s);
  }
  level.rms = samples.empty() ? 0 : std::sqrt(sum / double(samples.size())) / 32768;
  return level;
}

constexpr double kSilent = 1e-4;    // -80 dBFS: nothing a listener hears
constexpr double kAudible = 0.005;  // -46 dBFS: clearly there
// Music that has stopped leaves the synth's reverb dying away for a while: below this peak,
// -40 dBFS, it is the room's last echo and no note.
constexpr double kEcho = 0.01;

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kTimGM6mb))
      GTEST_SKIP() << "TimGM6mb SoundFont not installed (scripts/setup.sh installs it)";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("zelmana-audio-" + std::to_string(getpid()) + "-" +
                                        info->test_suite_name() + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Game paths of the tests live under the test's folder.
  // Unless told otherwise, the SoundFont is loaded before the test goes on.
  std::unique_ptr<Audio> makeAudio(AudioOptions options = {}, bool waitForSoundFont = true) {
    if (options.soundfont.empty()) options.soundfont = kTimGM6mb;
    if (waitForSoundFont) options.soundFontWaitMs = -1;
    return std::make_unique<Audio>(options, [dir = dir_](std::string_view gamePath) {
      std::string path(gamePath);
      std::replace(path.begin(), path.end(), '\\', '/');
      if (path.find("..") != std::string::npos) return std::optional<fs::path>();
      return std::optional<fs::path>(dir / path);
    });
  }
  fs::path write(const std::string& gamePath, const Bytes& bytes) {
    std::string path = gamePath;
    std::replace(path.begin(), path.end(), '\\', '/');
    writeFile(dir_ / path, bytes);
    return dir_ / path;
  }

  // Renders from the time rendered so far up to `ms` since the start and measures it. What is
  // rendered is kept in `rendered_`.
  Level renderUntil(Audio& audio, double ms) {
    const int64_t end = std::llround(ms * kAudioRate / 1000);
    std::vector<int16_t> block(size_t(std::max<int64_t>(end - frames_, 0)) * 2);
    audio.render(block.data(), int(block.size() / 2));
    frames_ = std::max(end, frames_);
    rendered_.insert(rendered_.end(), block.begin(), block.end());
    return measure(block);
  }
  // The largest step from one sample to the next, on either channel, in what was rendered
  // between `fromMs` and `toMs` (full scale 1).
  double largestStep(double fromMs, double toMs) const {
    const size_t from = size_t(std::max(1.0, fromMs * kAudioRate / 1000));
    const size_t to = std::min(size_t(toMs * kAudioRate / 1000), rendered_.size() / 2);
    int step = 0;
    for (size_t f = from; f < to; ++f)
      for (size_t c = 0; c < 2; ++c)
        step = std::max(step, std::abs(rendered_[2 * f + c] - rendered_[2 * (f - 1) + c]));
    return step / 32768.0;
  }
  double renderedMs() const { return double(frames_) * 1000 / kAudioRate; }

  std::string status(Audio& audio) {
    std::string reply;
    EXPECT_EQ(audio.sendCommand("status bgm mode", &reply), 0);
    return reply;
  }

  fs::path dir_;
  int64_t frames_ = 0;
  std::vector<int16_t> rendered_;
};

// --- The command layer -----------------------------------------------------------------------

struct Step {
  const char* command;
  int result;
  const char* reply = "";  // of a status command
};
struct CommandCase {
  const char* name;
  std::vector<Step> steps;
};

TEST_F(AudioTest, CommandSequencesGiveTheClassicResults) {
  write("midi\\piece.mid", heldChord(1.0));
  write("midi\\text.mid",
        Bytes{'n', 'o', 't', ' ', 'M', 'I', 'D', 'I', ' ', 'a', 't', ' ', 'a', 'l', 'l'});
  const std::vector<CommandCase> cases = {
      {"nothing open",
       {{"status bgm mode", kMciNotOpen},
        {"play bgm notify", kMciNotOpen},
        {"stop bgm", kMciNotOpen},
        {"seek bgm to start", kMciNotOpen},
        {"close bgm", kMciNotOpen}}},
      {"open, play, stop, resume, close",
       {{"open midi\\piece.mid alias bgm", 0},
        {"status bgm mode", 0, "stopped"},
        {"play bgm notify", 0},
        {"status bgm mode", 0, "playing"},
        {"play bgm notify", 0},
        {"status bgm mode", 0, "playing"},
        {"stop bgm", 0},
        {"status bgm mode", 0, "stopped"},
        {"play bgm notify", 0},
        {"status bgm mode", 0, "playing"},
        {"close bgm", 0},
        {"status bgm mode", kMciNotOpen}}},
      {"seek stops and play starts again",
       {{"open midi\\piece.mid alias bgm", 0},
        {"play bgm notify", 0},
        {"seek bgm to start", 0},
        {"status bgm mode", 0, "stopped"},
        {"play bgm notify", 0},
        {"status bgm mode", 0, "playing"},
        {"close bgm", 0}}},
      {"one piece at a time",
       {{"open midi\\piece.mid alias bgm", 0},
        {"open midi\\piece.mid alias bgm", kMciAliasInUse},
        {"status bgm mode", 0, "stopped"},
        {"close bgm", 0},
        {"open midi\\piece.mid alias bgm", 0},
        {"close bgm", 0}}},
      {"files that cannot be played",
       {{"open midi\\missing.mid alias bgm", kMciFileNotFound},
        {"open midi alias bgm", kMciFileNotFound},
        {"open ..\\piece.mid alias bgm", kMciFileNotFound},
        {"open midi\\text.mid alias bgm", kMciInvalidFile},
        {"status bgm mode", kMciNotOpen}}},
      {"words it does not know",
       {{"", kMciBadCommand},
        {"play", kMciBadCommand},
        {"pause bgm", kMciBadCommand},
        {"open midi\\piece.mid", kMciBadCommand},
        {"open midi\\piece.mid as bgm", kMciBadCommand},
        {"open midi\\piece.mid alias bgm", 0},
        {"status bgm length", kMciBadCommand},
        {"seek bgm to end", kMciBadCommand},
        {"play bgm from 0", kMciBadCommand},
        {"play other notify", kMciNotOpen},
        {"PLAY BGM NOTIFY", 0},
        {"Status Bgm Mode", 0, "playing"},
        {"close bgm", 0}}},
  };
  for (const CommandCase& c : cases) {
    auto audio = makeAudio();
    for (const Step& step : c.steps) {
      std::string reply = "left over";
      EXPECT_EQ(audio->sendCommand(step.command, &reply), step.result)
          << c.name << ": " << step.command;
      EXPECT_EQ(reply, step.reply) << c.name << ": " << step.command;
    }
  }
}

TEST_F(AudioTest, OpensAQuotedHostPathWithBlanks) {
  const fs::path file = write("music folder\\my piece.mid", heldChord(0.3));
  auto audio = makeAudio();
  EXPECT_EQ(audio->sendCommand("open \"" + file.string() + "\" alias bgm", nullptr), 0);
  EXPECT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
  EXPECT_GT(renderUntil(*audio, 200).rms, kAudible);
}

TEST_F(AudioTest, WithoutASoundFontEveryOpenFailsAndEffectsStillPlay) {
  write("midi\\piece.mid", heldChord(1.0));
  const fs::path effect = write("se\\beep.wav", wavFile(tone(0.5, 44100, 2, 440, 0.5), 44100, 2));
  AudioOptions options;
  options.soundfont = (dir_ / "no such font.sf2").string();
  auto audio = makeAudio(options);
  EXPECT_EQ(audio->sendCommand("open midi\\piece.mid alias bgm", nullptr), kMciNoSynth);
  EXPECT_EQ(audio->sendCommand("status bgm mode", nullptr), kMciNotOpen);
  EXPECT_TRUE(audio->playSound(effect));
  EXPECT_GT(renderUntil(*audio, 100).rms, kAudible);
}

TEST_F(AudioTest, ADamagedSoundFontIsLikeNone) {
  const fs::path font = write("broken.sf2", Bytes(4000, 0x42));
  write("midi\\piece.mid", heldChord(1.0));
  AudioOptions options;
  options.soundfont = font.string();
  auto audio = makeAudio(options);
  EXPECT_EQ(audio->sendCommand("open midi\\piece.mid alias bgm", nullptr), kMciNoSynth);
  EXPECT_LT(renderUntil(*audio, 100).peak, kSilent);
}

// --- Music, measured ----------------------------------------------------------------------------

// Plays a piece and looks at it every watch tick, as the program does.
TEST_F(AudioTest, APieceSoundsUntilItsEndAndIsReportedStoppedWithinOneTick) {
  constexpr double kLengthMs = 500;
  write("midi\\piece.mid", heldChord(kLengthMs / 1000));
  auto audio = makeAudio();
  ASSERT_EQ(audio->sendCommand("open midi\\piece.mid alias bgm", nullptr), 0);
  ASSERT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
  double stoppedAt = -1;
  while (stoppedAt < 0 && renderedMs() < 2000) {
    const Level level = renderUntil(*audio, renderedMs() + kTickMs);
    if (status(*audio) == "stopped") {
      stoppedAt = renderedMs();
    } else {
      EXPECT_GT(level.rms, kAudible) << "silent while playing, at " << renderedMs() << " ms";
    }
  }
  EXPECT_GE(stoppedAt, kLengthMs);
  EXPECT_LE(stoppedAt, kLengthMs + kTickMs);
  EXPECT_EQ(status(*audio), "stopped");
  // Stopped and closed, as the program does then: only the echo is left.
  ASSERT_EQ(audio->sendCommand("stop bgm", nullptr), 0);
  ASSERT_EQ(audio->sendCommand("close bgm", nullptr), 0);
  renderUntil(*audio, stoppedAt + kTickMs);
  EXPECT_LT(renderUntil(*audio, stoppedAt + 300).peak, kEcho);
}

// A piece played before the SoundFont is in waits for it, silent and "playing", then sounds
// for its whole length.
TEST_F(AudioTest, APiecePlayedWhileTheSoundFontLoadsStartsWhenItIsReady) {
  constexpr double kLengthMs = 500;
  write("midi\\piece.mid", heldChord(kLengthMs / 1000));
  AudioOptions options;
  options.soundFontWaitMs = 0;  // the constructor returns at once; the load takes 15 ms or more
  auto audio = makeAudio(options, false);
  ASSERT_EQ(audio->sendCommand("open midi\\piece.mid alias bgm", nullptr), 0);
  ASSERT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
  double startedAt = -1, stoppedAt = -1;
  while (stoppedAt < 0 && renderedMs() < 60000) {
    const Level level = renderUntil(*audio, renderedMs() + kTickMs);
    // Silent while it waits, yet no resting output: the piece will sound without a command.
    EXPECT_FALSE(audio->resting()) << "at " << renderedMs() << " ms";
    if (startedAt < 0 && level.rms > kAudible) startedAt = renderedMs() - kTickMs;
    const std::string mode = status(*audio);
    if (mode == "stopped") stoppedAt = renderedMs();
    // Real time for the loader while the music waits.
    if (startedAt < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GE(startedAt, 0) << "the piece never sounded";
  EXPECT_GE(stoppedAt - startedAt, kLengthMs - kTickMs);
  EXPECT_LE(stoppedAt - startedAt, kLengthMs + 2 * kTickMs);
}

TEST_F(AudioTest, SeekAndPlayAtTheEndPlaysThePieceAgain) {
  write("midi\\piece.mid", heldChord(0.3));
  auto audio = makeAudio();
  ASSERT_EQ(audio->sendCommand("open midi\\piece.mid alias bgm", nullptr), 0);
  ASSERT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
  renderUntil(*audio, 600);
  ASSERT_EQ(status(*audio), "stopped");
  EXPECT_LT(renderUntil(*audio, 700).peak, kEcho);
  EXPECT_EQ(audio->sendCommand("seek bgm to start", nullptr), 0);
  EXPECT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
  EXPECT_GT(renderUntil(*audio, 900).rms, kAudible);
  EXPECT_EQ(status(*audio), "playing");
  renderUntil(*audio, 1100);
  EXPECT_EQ(status(*audio), "stopped");
}

TEST_F(AudioTest, StopSilencesAtOnceAndPlayResumesWhereItStopped) {
  std::vector<Note> notes;  // a note every 100 ms for a second
  for (int i = 0; i < 10; ++i) notes.push_back({i * 0.1, 0.08, 0, 60 + i, 100});
  write("midi\\piece.mid", midiFile(notes, 1.0));
  auto audio = makeAudio();
  ASSERT_EQ(audio->sendCommand("open midi\\piece.mid alias bgm", nullptr), 0);
  ASSERT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
  ASSERT_GT(renderUntil(*audio, 300).rms, kAudible);
  ASSERT_EQ(audio->sendCommand("stop bgm", nullptr), 0);
  // No hanging notes: after the one tick in which the notes fade out, only the echo is left.
  renderUntil(*audio, 300 + kTickMs);
  EXPECT_LT(renderUntil(*audio, 600).peak, kEcho);
  EXPECT_EQ(status(*audio), "stopped");
  // Resumed at 600 ms, the piece plays the 700 ms it had left, not its whole second.
  ASSERT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
  EXPECT_GT(renderUntil(*audio, 1200).rms, kAudible);
  renderUntil(*audio, 1290);
  EXPECT_EQ(status(*audio), "playing");
  renderUntil(*audio, 1300 + kTickMs);
  EXPECT_EQ(status(*audio), "stopped");
}

TEST_F(AudioTest, CloseSilencesAndTheNextPieceStartsClean) {
  // The first piece holds the sustain pedal down when it is closed.
  write("midi\\pedal.mid", midiFile({{0, 2, 0, 60, 100}}, 2, 16, {{0xb0, 64, 127}}));
  write("midi\\short.mid", midiFile({{0, 0.1, 0, 72, 100}}, 0.1));
  auto audio = makeAudio();
  ASSERT_EQ(audio->sendCommand("open midi\\pedal.mid alias bgm", nullptr), 0);
  ASSERT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
  ASSERT_GT(renderUntil(*audio, 300).rms, kAudible);
  ASSERT_EQ(audio->sendCommand("stop bgm", nullptr), 0);
  ASSERT_EQ(audio->sendCommand("close bgm", nullptr), 0);
  renderUntil(*audio, 300 + kTickMs);
  EXPECT_LT(renderUntil(*audio, 500).peak, kEcho);
  // Were the pedal still down, the short note would ring on long after its 100 ms.
  ASSERT_EQ(audio->sendCommand("open midi\\short.mid alias bgm", nullptr), 0);
  ASSERT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
  EXPECT_GT(renderUntil(*audio, 600).rms, kAudible);
  renderUntil(*audio, 900);
  EXPECT_LT(renderUntil(*audio, 1000).peak, kEcho);
}

// With nothing to play the synth stops running once its echo has died away; music after a
// long silence, or resumed after a long pause, starts at once and keeps its true length.
TEST_F(AudioTest, AfterALongSilenceMusicStartsAtOnceAndKeepsItsLength) {
  write("midi\\first.mid", heldChord(0.3));
  std::vector<Note> notes;  // a note every 100 ms for a second
  for (int i = 0; i < 10; ++i) notes.push_back({i * 0.1, 0.08, 0, 60 + i, 100});
  write("midi\\second.mid", midiFile(notes, 1.0));
  auto audio = makeAudio();
  ASSERT_EQ(audio->sendCommand("open midi\\first.mid alias bgm", nullptr), 0);
  ASSERT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
  ASSERT_GT(renderUntil(*audio, 300).rms, kAudible);
  ASSERT_EQ(audio->sendCommand("close bgm", nullptr), 0);
  renderUntil(*audio, 4000);
  EXPECT_EQ(renderUntil(*audio, 6000).peak, 0.0) << "the silence is not silent";

  // Plays from its first block, stops for longer than the echo lasts, then plays the rest.
  ASSERT_EQ(audio->sendCommand("open midi\\second.mid alias bgm", nullptr), 0);
  ASSERT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
  EXPECT_GT(renderUntil(*audio, 6000 + kTickMs).rms, kAudible);
  renderUntil(*audio, 6400);
  ASSERT_EQ(audio->sendCommand("stop bgm", nullptr), 0);
  renderUntil(*audio, 9000);
  EXPECT_EQ(renderUntil(*audio, 10000).peak, 0.0);
  ASSERT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
  EXPECT_GT(renderUntil(*audio, 10100).rms, kAudible);
  renderUntil(*audio, 10550);
  EXPECT_EQ(status(*audio), "playing");
  renderUntil(*audio, 10600 + kTickMs);
  EXPECT_EQ(status(*audio), "stopped");
}

// Nothing is cut off in one sample: where music or an effect is stopped, closed, rewound or
// replaced, no step from one sample to the next is larger than the sound's own before it.
TEST_F(AudioTest, NothingIsCutOffInOneSample) {
  // A string chord, held through the cut; a short one whose ringing the rewind of a repeating
  // piece cuts; a tone, and a silent sound that replaces it.
  write("midi\\held.mid",
        midiFile({{0, 2, 0, 55, 110}, {0, 2, 0, 62, 110}, {0, 2, 0, 67, 110}}, 2, 48));
  write("midi\\short.mid", midiFile({{0, 0.4, 0, 55, 110}, {0, 0.4, 0, 62, 110}}, 0.4, 48));
  const fs::path tone440 = write("se\\tone.wav", wavFile(tone(2, 44100, 2, 440, 0.5), 44100, 2));
  const fs::path silence =
      write("se\\silence.wav", wavFile(std::vector<int16_t>(44100, 0), 44100, 2));
  struct Case {
    const char* name;
    std::function<void(Audio&)> start, cut;
  };
  auto play = [](const char* file) {
    return [file](Audio& a) {
      ASSERT_EQ(a.sendCommand(std::string("open midi\\") + file + " alias bgm", nullptr), 0);
      ASSERT_EQ(a.sendCommand("play bgm notify", nullptr), 0);
    };
  };
  auto send = [](std::vector<std::string> commands) {
    return [commands](Audio& a) {
      for (const auto& command : commands) ASSERT_EQ(a.sendCommand(command, nullptr), 0);
    };
  };
  const std::vector<Case> cases = {
      {"stop", play("held.mid"), send({"stop bgm"})},
      {"stop and close", play("held.mid"), send({"stop bgm", "close bgm"})},
      {"rewind and play", play("held.mid"), send({"seek bgm to start", "play bgm notify"})},
      {"close and open another", play("held.mid"),
       send({"close bgm", "open midi\\short.mid alias bgm", "play bgm notify"})},
      {"effect stopped", [&](Audio& a) { ASSERT_TRUE(a.playSound(tone440)); },
       [](Audio& a) { ASSERT_TRUE(a.playSound({})); }},
      {"effect replaced", [&](Audio& a) { ASSERT_TRUE(a.playSound(tone440)); },
       [&](Audio& a) { ASSERT_TRUE(a.playSound(silence)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto audio = makeAudio();
    frames_ = 0;
    rendered_.clear();
    c.start(*audio);
    renderUntil(*audio, 505);  // not on a zero crossing of the tone
    c.cut(*audio);
    renderUntil(*audio, 600);
    const double before = largestStep(200, 505);
    ASSERT_GT(before, 0.001);
    EXPECT_LE(largestStep(505, 600), before);
  }
  // The rewind of a repeating piece at its end, as the watch does it: the ringing of its last
  // notes fades instead of stopping dead.
  auto audio = makeAudio();
  frames_ = 0;
  rendered_.clear();
  play("short.mid")(*audio);
  while (status(*audio) == "playing") renderUntil(*audio, renderedMs() + kTickMs);
  const double end = renderedMs();
  send({"seek bgm to start", "play bgm notify"})(*audio);
  renderUntil(*audio, end + 100);
  EXPECT_LE(largestStep(end, end + 100), largestStep(end - 300, end));
}

TEST_F(AudioTest, DamagedPiecesAreRefusedOrPlayWhatTheyHoldAndEnd) {
  const Bytes good = heldChord(0.5);
  for (const Damaged& damaged : damagedMidi(good)) {
    SCOPED_TRACE(damaged.name);
    write("midi\\damaged.mid", damaged.bytes);
    auto audio = makeAudio();
    const int opened = audio->sendCommand("open midi\\damaged.mid alias bgm", nullptr);
    if (opened != 0) {
      EXPECT_EQ(opened, kMciInvalidFile);
      continue;
    }
    ASSERT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
    frames_ = 0;
    double peak = 0;
    while (status(*audio) == "playing" && renderedMs() < 5000)
      peak = std::max(peak, renderUntil(*audio, renderedMs() + kTickMs).peak);
    EXPECT_LE(renderedMs(), 2500) << "a damaged piece must end";
    EXPECT_LT(peak, 0.2) << "no louder than the good piece";
    ASSERT_EQ(audio->sendCommand("close bgm", nullptr), 0);
    renderUntil(*audio, renderedMs() + kTickMs);
    EXPECT_LT(renderUntil(*audio, renderedMs() + 100).peak, kEcho);
  }
}

TEST_F(AudioTest, APieceLikeTheGamesStaysWellBelowFullScale) {
  write("midi\\band.mid", bandPiece(2));
  auto audio = makeAudio();
  ASSERT_EQ(audio->sendCommand("open midi\\band.mid alias bgm", nullptr), 0);
  ASSERT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
  const Level level = renderUntil(*audio, 4000);
  EXPECT_GT(level.rms, kAudible);
  // At most -6 dBFS, so an effect on top has room before it saturates.
  EXPECT_LT(level.peak, 0.5);
}

TEST_F(AudioTest, MusicVolumeScalesTheMusic) {
  write("midi\\piece.mid", heldChord(1.0));
  auto loudness = [&](int volume) {
    AudioOptions options;
    options.musicVolume = volume;
    auto audio = makeAudio(options);
    EXPECT_EQ(audio->sendCommand("open midi\\piece.mid alias bgm", nullptr), 0);
    EXPECT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
    frames_ = 0;
    return renderUntil(*audio, 500).rms;
  };
  const double full = loudness(100);
  EXPECT_GT(full, kAudible);
  EXPECT_NEAR(loudness(50), full / 2, full / 50);
  EXPECT_LT(loudness(0), kSilent);
}

// --- Effects ------------------------------------------------------------------------------------

TEST_F(AudioTest, AnEffectSoundsFromTheFirstBlockAtItsOwnLevelAndLength) {
  // 22.05 kHz mono, converted to the mixer's 44.1 kHz stereo.
  const fs::path file = write("se\\tone.wav", wavFile(tone(0.2, 22050, 1, 441, 0.5), 22050, 1));
  auto audio = makeAudio();
  ASSERT_TRUE(audio->playSound(file));
  EXPECT_GT(renderUntil(*audio, kTickMs).rms, 0.3);
  EXPECT_NEAR(renderUntil(*audio, 100).rms, 0.5 / std::sqrt(2.0), 0.01);
  EXPECT_GT(renderUntil(*audio, 190).rms, 0.3);
  renderUntil(*audio, 210);
  EXPECT_LT(renderUntil(*audio, 300).peak, kSilent);
}

TEST_F(AudioTest, ASecondEffectCutsTheFirstAndAnEmptyPathStops) {
  const fs::path longTone = write("se\\long.wav", wavFile(tone(2.0, 44100, 2, 440, 0.5), 44100, 2));
  const fs::path shortTone =
      write("se\\short.wav", wavFile(tone(0.05, 44100, 2, 880, 0.25), 44100, 2));
  auto audio = makeAudio();
  ASSERT_TRUE(audio->playSound(longTone));
  EXPECT_NEAR(renderUntil(*audio, 100).rms, 0.35, 0.02);
  ASSERT_TRUE(audio->playSound(shortTone));
  renderUntil(*audio, 100 + kCutMs);
  EXPECT_NEAR(renderUntil(*audio, 140).rms, 0.177, 0.02);  // the short one alone
  renderUntil(*audio, 150 + kCutMs);
  EXPECT_LT(renderUntil(*audio, 300).peak, kSilent);  // and the long one does not resume
  ASSERT_TRUE(audio->playSound(longTone));
  EXPECT_GT(renderUntil(*audio, 400).rms, 0.3);
  EXPECT_TRUE(audio->playSound({}));
  renderUntil(*audio, 400 + kCutMs);
  EXPECT_LT(renderUntil(*audio, 400 + kTickMs).peak, kSilent);
}

TEST_F(AudioTest, SoundVolumeScalesTheEffect) {
  const fs::path file = write("se\\tone.wav", wavFile(tone(0.5, 44100, 2, 440, 0.5), 44100, 2));
  AudioOptions options;
  options.soundVolume = 50;
  auto audio = makeAudio(options);
  ASSERT_TRUE(audio->playSound(file));
  EXPECT_NEAR(renderUntil(*audio, 200).rms, 0.177, 0.01);
}

TEST_F(AudioTest, AMissingOrDamagedSoundIsSilenceAndStopsTheOnePlaying) {
  const Bytes good = wavFile(tone(0.5, 22050, 1, 440, 0.5), 22050, 1);
  const fs::path playing = write("se\\long.wav", wavFile(tone(3, 44100, 2, 440, 0.5), 44100, 2));
  std::vector<Damaged> cases = damagedWav(good);
  cases.push_back({"empty file", {}});
  auto audio = makeAudio();
  for (const Damaged& damaged : cases) {
    SCOPED_TRACE(damaged.name);
    const fs::path file = write("se\\damaged.wav", damaged.bytes);
    ASSERT_TRUE(audio->playSound(playing));
    renderUntil(*audio, renderedMs() + kTickMs);
    const bool played = audio->playSound(file);
    renderUntil(*audio, renderedMs() + kCutMs);
    const Level level = renderUntil(*audio, renderedMs() + 600);
    if (played) {
      // A file cut short plays what it holds, no more and no louder.
      EXPECT_LE(level.peak, 0.51);
    } else {
      EXPECT_LT(level.peak, kSilent);
    }
  }
  ASSERT_TRUE(audio->playSound(playing));
  renderUntil(*audio, renderedMs() + kTickMs);
  EXPECT_FALSE(audio->playSound(dir_ / "se" / "missing.wav"));
  EXPECT_FALSE(audio->playSound(dir_ / "se"));
  renderUntil(*audio, renderedMs() + kCutMs);
  EXPECT_LT(renderUntil(*audio, renderedMs() + 100).peak, kSilent);
}

// --- The mix ------------------------------------------------------------------------------------

TEST_F(AudioTest, MusicAndAnEffectMixAndAreLimitedInsteadOfWrappingOrClipping) {
  write("midi\\piece.mid", heldChord(1.0));
  // An effect held near full positive scale: music on top turns the mix down to the ceiling,
  // never wraps round to negative samples, never reaches full scale.
  const fs::path high =
      write("se\\high.wav", wavFile(std::vector<int16_t>(44100, 31000), 44100, 2));
  auto audio = makeAudio();
  ASSERT_EQ(audio->sendCommand("open midi\\piece.mid alias bgm", nullptr), 0);
  ASSERT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
  const double musicAlone = renderUntil(*audio, 200).rms;
  ASSERT_GT(musicAlone, kAudible);
  ASSERT_TRUE(audio->playSound(high));
  renderUntil(*audio, 200 + kCutMs);
  const Level mixed = renderUntil(*audio, 400);
  EXPECT_GT(mixed.min, 0);
  EXPECT_LE(mixed.peak, kCeiling);
  EXPECT_GT(mixed.peak, kCeiling - 0.01);
}

// --- What an output thread is told ------------------------------------------------------------

TEST_F(AudioTest, TheOutputHearsOfEachComingSoundOfThePiecesEndAndOfSilence) {
  constexpr double kLengthMs = 300;
  write("midi\\piece.mid", heldChord(kLengthMs / 1000));
  const fs::path beep = write("se\\beep.wav", wavFile(tone(0.05, 44100, 2, 880, 0.25), 44100, 2));
  auto audio = makeAudio();
  int coming = 0;
  std::vector<double> endsAt;  // the start of the block that told of an end
  audio->setOutputHooks([&] { ++coming; }, [&] { endsAt.push_back(renderedMs()); });

  renderUntil(*audio, kTickMs);
  EXPECT_TRUE(audio->resting()) << "nothing has sounded yet";
  EXPECT_FALSE(audio->endWillBeSignalled());

  // An effect: told before it is mixed; silent again once it and the limiter are done.
  ASSERT_TRUE(audio->playSound(beep));
  EXPECT_EQ(coming, 1);
  EXPECT_FALSE(audio->resting());
  EXPECT_GT(renderUntil(*audio, 50).rms, kAudible);
  renderUntil(*audio, 200);
  EXPECT_TRUE(audio->resting());
  // A sound that cannot play is no sound coming.
  EXPECT_FALSE(audio->playSound(dir_ / "se" / "missing.wav"));
  EXPECT_EQ(coming, 1);
  EXPECT_TRUE(audio->resting());

  // A piece: told before it sounds; its end is told once, by the block that reaches it, and
  // "status" agrees from then on.
  ASSERT_EQ(audio->sendCommand("open midi\\piece.mid alias bgm", nullptr), 0);
  ASSERT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
  EXPECT_EQ(coming, 2);
  EXPECT_FALSE(audio->resting());
  const double startMs = renderedMs();
  while (renderedMs() < startMs + 1000) {
    const bool wasSignalled = !endsAt.empty();
    EXPECT_EQ(audio->endWillBeSignalled(), !wasSignalled) << "at " << renderedMs() << " ms";
    if (!wasSignalled) {
      EXPECT_EQ(status(*audio), "playing") << "at " << renderedMs() << " ms";
    }
    renderUntil(*audio, renderedMs() + kTickMs);
  }
  ASSERT_EQ(endsAt.size(), 1u);
  EXPECT_LE(endsAt[0], startMs + kLengthMs);
  EXPECT_GE(endsAt[0] + kTickMs, startMs + kLengthMs);
  EXPECT_EQ(status(*audio), "stopped");
  EXPECT_FALSE(audio->resting()) << "the reverb still rings";

  // Played again from the start: a new end to tell.
  ASSERT_EQ(audio->sendCommand("seek bgm to start", nullptr), 0);
  ASSERT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
  EXPECT_EQ(coming, 3);
  EXPECT_TRUE(audio->endWillBeSignalled());
  renderUntil(*audio, renderedMs() + kLengthMs + 2 * kTickMs);
  EXPECT_EQ(endsAt.size(), 2u);
  ASSERT_EQ(audio->sendCommand("close bgm", nullptr), 0);
  // Once the reverb has died away (two seconds) the mix rests.
  renderUntil(*audio, renderedMs() + 2500);
  EXPECT_TRUE(audio->resting());

  // Without hooks nobody will be told of an end: the watch must keep asking.
  audio->setOutputHooks(nullptr, nullptr);
  ASSERT_EQ(audio->sendCommand("open midi\\piece.mid alias bgm", nullptr), 0);
  ASSERT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
  EXPECT_FALSE(audio->endWillBeSignalled());
  EXPECT_EQ(coming, 3);
}

// --- Music rendered ahead ----------------------------------------------------------------------

// Where a piece's end shows, in frames from its start: the device block (of 1024 frames, and
// of one frame) whose render tells the output, and the watch tick (every 1/64 s) whose
// status first says "stopped", in the first pass and in the second after a rewind. The figures are
// those of the synth driven block by block from the output, before music was rendered ahead.
// Ten seconds at 120 beats a minute, then a beat at 1200 (0.05 s): a piece whose clock runs ten
// times faster just before its end.
Bytes speedingUpPiece() {
  Bytes track;
  auto event = [&](uint32_t delta, Bytes data) {
    putVarLen(track, delta);
    track.insert(track.end(), data.begin(), data.end());
  };
  event(0, {0xff, 0x51, 0x03, 0x07, 0xa1, 0x20});  // 500000 us a beat
  event(0, {0xc0, 16});
  event(0, {0x90, 60, 100});
  event(9600, {0xff, 0x51, 0x03, 0x00, 0xc3, 0x50});  // 50000 us a beat
  event(480, {0x80, 60, 0});
  event(0, {0xff, 0x2f, 0x00});
  Bytes file = {'M', 'T', 'h', 'd'};
  put32(file, 6);
  put16(file, 0);
  put16(file, 1);
  put16(file, 480);
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  put32(file, uint32_t(track.size()));
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

struct EndCase {
  const char* name;
  Bytes piece;
  int64_t hookFrames;      // rendered in blocks of 1024 when the hook ran
  int64_t hookFramesFine;  // the same frame by frame
  int firstTick;           // the tick whose status said "stopped"
  int secondTick;          // the same after "seek" and "play" on that tick
};

TEST_F(AudioTest, APiecesEndShowsAtTheSameBlockAndTickAsWhenRenderedByTheOutput) {
  const std::vector<EndCase> cases = {
      {"a chord of 0.3 s", heldChord(0.3), 13312, 13249, 20, 40},
      {"a note of 0.5 s in a piece of 1 s", midiFile({{0, 0.5, 0, 60, 100}}, 1.0), 45056, 44161, 65,
       130},
      {"two bars of a band", bandPiece(2), 177152, 176449, 257, 514},
      {"a piece without notes", midiFile({}, 0.25), 11264, 11073, 17, 34},
      {"a piece that speeds up before its end", speedingUpPiece(), 443392, 443265, 644, 1288},
      {"an empty piece", midiFile({}, 0), 1024, 65, 1, 2},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    write("midi\\piece.mid", c.piece);
    auto hookFramesIn = [&](int blockFrames) {
      auto audio = makeAudio();
      int64_t frames = 0, hookFrames = -1;
      audio->setOutputHooks(nullptr, [&] { hookFrames = frames; });
      EXPECT_EQ(audio->sendCommand("open midi\\piece.mid alias bgm", nullptr), 0);
      EXPECT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
      std::vector<int16_t> block(2 * size_t(blockFrames));
      while (hookFrames < 0 && frames < 20 * kAudioRate) {
        frames += blockFrames;
        audio->render(block.data(), blockFrames);
      }
      return hookFrames;
    };
    const int64_t hookFrames = hookFramesIn(1024);
    const int64_t hookFramesFine = hookFramesIn(1);
    auto audio = makeAudio();
    frames_ = 0;
    ASSERT_EQ(audio->sendCommand("open midi\\piece.mid alias bgm", nullptr), 0);
    ASSERT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
    int tick = 0, firstTick = -1, secondTick = -1;
    while (secondTick < 0 && tick < 3000) {
      renderUntil(*audio, ++tick * kTickMs);
      if (status(*audio) != "stopped") continue;
      if (firstTick < 0) {
        firstTick = tick;
        ASSERT_EQ(audio->sendCommand("seek bgm to start", nullptr), 0);
        ASSERT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
      } else {
        secondTick = tick;
      }
    }
    EXPECT_EQ(hookFrames, c.hookFrames);
    EXPECT_EQ(hookFramesFine, c.hookFramesFine);
    EXPECT_EQ(firstTick, c.firstTick);
    EXPECT_EQ(secondTick, c.secondTick);
  }
}

// The largest difference between `a` from frame `aFrom` and `b` from frame `bFrom`, over
// `frames` frames (in 16-bit steps).
int largestDifference(const std::vector<int16_t>& a, int64_t aFrom, const std::vector<int16_t>& b,
                      int64_t bFrom, int64_t frames) {
  int largest = 0;
  for (int64_t i = 0; i < 2 * frames; ++i)
    largest = std::max(largest, std::abs(a[size_t(2 * aFrom + i)] - b[size_t(2 * bFrom + i)]));
  return largest;
}

// The output delays everything by the limiter's look-ahead (2 ms), and a piece that starts
// again after a cut fades in over 5 ms: from this many frames after a start, two passes of a
// piece can be compared sample for sample.
constexpr int64_t kSettledFrames = 600;

// A looping piece, run as the music watch runs it, in blocks of several sizes (a device's, a
// headless run's): every pass after the first is the first again, sample for sample (the
// limiter may round one step apart), and every output hears the same samples.
TEST_F(AudioTest, ALoopingPieceRepeatsSampleForSampleWhateverTheOutputsBlocks) {
  write("midi\\piece.mid", bandPiece(2));
  std::vector<int16_t> firstOutput;
  for (int block : {1024, 441, 4096}) {
    SCOPED_TRACE("blocks of " + std::to_string(block));
    auto audio = makeAudio();
    std::vector<int16_t> out;
    std::vector<int16_t> samples(size_t(block) * 2);
    ASSERT_EQ(audio->sendCommand("open midi\\piece.mid alias bgm", nullptr), 0);
    ASSERT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
    std::vector<int64_t> restarts;  // frames rendered when each pass was started again
    while (restarts.size() < 2 && out.size() < size_t(30 * kAudioRate)) {
      audio->render(samples.data(), block);
      out.insert(out.end(), samples.begin(), samples.end());
      if (status(*audio) != "stopped") continue;
      restarts.push_back(int64_t(out.size() / 2));
      ASSERT_EQ(audio->sendCommand("seek bgm to start", nullptr), 0);
      ASSERT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
    }
    ASSERT_EQ(restarts.size(), 2u);
    // A pass starts once the cut's fade out (5 ms) is over.
    const int64_t secondStart = restarts[0] + kAudioRate / 200;
    const int64_t passFrames = restarts[1] - secondStart;
    EXPECT_GE(passFrames, restarts[0] - block);
    EXPECT_LE(passFrames, restarts[0] + block);
    EXPECT_GT(measure({out.begin() + 2 * secondStart, out.end()}).rms, kAudible);
    EXPECT_LE(largestDifference(out, secondStart + kSettledFrames, out, kSettledFrames,
                                restarts[0] - kSettledFrames - block),
              1);
    if (firstOutput.empty())
      firstOutput = out;
    else
      EXPECT_LE(largestDifference(out, 0, firstOutput, 0, restarts[0] - block), 1);
  }
}

// Commands while the piece is still being rendered ahead (one second into a piece of thirty):
// the music fades out within the cut's 5 ms and is silent; what plays next is exactly what
// plays when nothing came before it.
TEST_F(AudioTest, StopRewindAndCloseWhileRenderingAheadCutCleanly) {
  write("midi\\long.mid", bandPiece(15));
  write("midi\\other.mid", heldChord(2.0));
  // Each piece played alone from its start, for reference.
  auto alone = [&](const char* name) {
    auto audio = makeAudio();
    frames_ = 0;
    rendered_.clear();
    EXPECT_EQ(audio->sendCommand(std::string("open ") + name + " alias bgm", nullptr), 0);
    EXPECT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
    renderUntil(*audio, 2000);
    return rendered_;
  };
  const std::vector<int16_t> longAlone = alone("midi\\long.mid");
  const std::vector<int16_t> otherAlone = alone("midi\\other.mid");

  struct Case {
    const char* name;
    std::vector<const char*> commands;  // after one second of the long piece
    const std::vector<int16_t>& next;   // what is heard once it plays again
    int64_t nextFrom;                   // from this frame of it
  };
  const int64_t oneSecond = kAudioRate;
  const std::vector<Case> cases = {
      {"stop, then play", {"stop bgm"}, longAlone, oneSecond},
      {"rewind, then play", {"seek bgm to start"}, longAlone, 0},
      {"close, then another piece", {"close bgm", "open midi\\other.mid alias bgm"}, otherAlone, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto audio = makeAudio();
    frames_ = 0;
    rendered_.clear();
    ASSERT_EQ(audio->sendCommand("open midi\\long.mid alias bgm", nullptr), 0);
    ASSERT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
    EXPECT_GT(renderUntil(*audio, 1000).rms, kAudible);
    for (const char* command : c.commands) ASSERT_EQ(audio->sendCommand(command, nullptr), 0);
    renderUntil(*audio, 1000 + kCutMs);
    EXPECT_LT(renderUntil(*audio, 1100).peak, kSilent) << "still sounding after the cut";
    ASSERT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
    const int64_t start = frames_;
    renderUntil(*audio, 2000);
    EXPECT_LE(largestDifference(rendered_, start + kSettledFrames, c.next,
                                c.nextFrom + kSettledFrames, frames_ - start - kSettledFrames),
              1);
  }
}

// A piece longer than a take holds streams: it sounds the same as one kept whole, ends at the
// same tick, and its repeat (rendered again) is its first pass again.
TEST_F(AudioTest, APieceLongerThanATakeStreamsAndRepeatsTheSame) {
  write("midi\\piece.mid", bandPiece(10));  // 20 s
  std::vector<std::vector<int16_t>> outputs;
  std::vector<int> endTicks;
  // The worker renders as far as the memory goes at once; with the output held up meanwhile,
  // it must stop there and not write over the first frames before they are heard.
  struct Case {
    int takeSeconds;
    int outputHeldMs;
  };
  for (const Case& c : {Case{300, 0}, Case{16, 0}, Case{16, 1500}}) {
    SCOPED_TRACE("takes of " + std::to_string(c.takeSeconds) + " s, output held " +
                 std::to_string(c.outputHeldMs) + " ms");
    AudioOptions options;
    options.maxTakeSeconds = c.takeSeconds;
    auto audio = makeAudio(options);
    frames_ = 0;
    rendered_.clear();
    ASSERT_EQ(audio->sendCommand("open midi\\piece.mid alias bgm", nullptr), 0);
    ASSERT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
    renderUntil(*audio, kTickMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(c.outputHeldMs));
    int tick = 1;
    while (status(*audio) == "playing" && tick < 64 * 30) renderUntil(*audio, ++tick * kTickMs);
    endTicks.push_back(tick);
    const int64_t restart = frames_;
    ASSERT_EQ(audio->sendCommand("seek bgm to start", nullptr), 0);
    ASSERT_EQ(audio->sendCommand("play bgm notify", nullptr), 0);
    renderUntil(*audio, renderedMs() + 3000);
    const int64_t secondStart = restart + kAudioRate / 200;
    EXPECT_LE(largestDifference(rendered_, secondStart + kSettledFrames, rendered_, kSettledFrames,
                                2 * kAudioRate),
              1);
    outputs.push_back(rendered_);
  }
  for (size_t i = 1; i < outputs.size(); ++i) {
    EXPECT_EQ(endTicks[0], endTicks[i]);
    EXPECT_EQ(largestDifference(outputs[0], 0, outputs[i], 0, int64_t(outputs[0].size() / 2)), 0);
  }
}

}  // namespace
}  // namespace zel
