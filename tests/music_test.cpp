// The music and sound procedures on a Form over the headless platform: the temporary copy,
// MusicPlaying and MusicRepeat, the watch, and what is heard, measured on the mixer's output
// rendered tick by tick.
#include "audio/music.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/form.h"
#include "audio_fixtures.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using namespace fixtures;

constexpr double kTickMs = 15.625;  // the watch timer's pace
constexpr double kAudible = 0.005;  // RMS, full scale 1
constexpr double kEcho = 0.005;     // peak: below it only the reverb's last echo is left
constexpr double kSilent = 1e-4;

Bytes readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kTimGM6mb))
      GTEST_SKIP() << "TimGM6mb SoundFont not installed (scripts/setup.sh installs it)";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::temp_directory_path() / ("zelmana-music-" + std::to_string(getpid()) + "-" +
                                         info->test_suite_name() + "-" + info->name());
    fs::remove_all(root_);
    fs::create_directories(game() / "midi");
    fs::create_directories(game() / "se");
    fs::create_directories(save());
    writeFile(game() / "midi" / "once.dsm", heldChord(0.5));
    writeFile(game() / "midi" / "other.dsm", heldChord(2.0));
    writeFile(game() / "se" / "Decision.wav", wavFile(tone(1.0, 22050, 1, 440, 0.5), 22050, 1));
    writeFile(game() / "se" / "select.wav", wavFile(tone(0.05, 44100, 2, 880, 0.25), 44100, 2));
  }
  void TearDown() override {
    form_.reset();
    platform_.reset();
    if (!root_.empty()) {
      std::error_code ec;
      fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
      fs::remove_all(root_, ec);
    }
  }

  fs::path game() const { return root_ / "game"; }
  fs::path save() const { return root_ / "save"; }
  fs::path temporary() const { return save() / "midi" / "temporal.mid"; }

  Form& form(const std::string& soundfont = kTimGM6mb) {
    if (!form_) {
      PlatformOptions options;
      options.gameDir = game();
      options.saveDir = save();
      options.headless = true;
      options.audio.soundfont = soundfont;
      options.audio.soundFontWaitMs = -1;
      platform_ = std::make_unique<Platform>(makeHeadlessBackend(""), options);
      form_ = std::make_unique<Form>(*platform_);
      form_->SoundNameTable[0] = "Decision.wav";
      form_->SoundNameTable[1] = "select.wav";
    }
    return *form_;
  }

  // Renders the mixer's output for one watch tick, then runs the watch: as the program's
  // timers and audio output do. Returns the block's RMS and peak.
  std::pair<double, double> tick() {
    const int64_t end = std::llround((ticks_ + 1) * kTickMs * kAudioRate / 1000);
    const int64_t start = std::llround(ticks_ * kTickMs * kAudioRate / 1000);
    std::vector<int16_t> block(size_t(end - start) * 2);
    platform_->audio().render(block.data(), int(end - start));
    ++ticks_;
    form_->midiw_Timer();
    double sum = 0, peak = 0;
    for (int16_t s : block) {
      sum += double(s) * s;
      peak = std::max(peak, std::abs(double(s)) / 32768);
    }
    return {std::sqrt(sum / double(block.size())) / 32768, peak};
  }
  double ms() const { return ticks_ * kTickMs; }
  // The loudest block (peak) over the ticks until `until` ms.
  double peakUntil(double until) {
    double peak = 0;
    while (ms() < until) peak = std::max(peak, tick().second);
    return peak;
  }

  fs::path root_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Form> form_;
  int ticks_ = 0;
};

TEST_F(MusicTest, MidiplayPlaysFromAHiddenCopyInTheSaveFolder) {
  Form& f = form();
  f.Midiplay("midi\\other.dsm", 1);
  EXPECT_TRUE(f.MusicPlaying);
  EXPECT_EQ(f.MusicRepeat, 1);
  EXPECT_EQ(f.MusicFile, "midi\\other.dsm");
  EXPECT_EQ(readBytes(temporary()), readBytes(game() / "midi" / "other.dsm"));
  EXPECT_GT(tick().first, kAudible);
  // The pieces themselves stay untouched.
  EXPECT_EQ(readBytes(game() / "midi" / "other.dsm"), heldChord(2.0));
}

TEST_F(MusicTest, MidiplayWhilePlayingChangesNothingNotEvenTheRepeatFlag) {
  Form& f = form();
  f.Midiplay("midi\\other.dsm", 1);
  f.Midiplay("midi\\once.dsm", 0);
  EXPECT_TRUE(f.MusicPlaying);
  EXPECT_EQ(f.MusicRepeat, 1);
  EXPECT_EQ(f.MusicFile, "midi\\other.dsm");
  EXPECT_EQ(readBytes(temporary()), heldChord(2.0));
}

TEST_F(MusicTest, RepeatValuesOtherThanOnePlayOnce) {
  for (int repeat : {0, 2, -1}) {
    Form& f = form();
    f.Midiplay("midi\\once.dsm", repeat);
    EXPECT_EQ(f.MusicRepeat, 0) << repeat;
    f.midistop();
  }
}

TEST_F(MusicTest, MidistopSilencesClosesAndDeletesTheCopy) {
  Form& f = form();
  f.Midiplay("midi\\other.dsm", 1);
  ASSERT_GT(tick().first, kAudible);
  f.midistop();
  EXPECT_FALSE(f.MusicPlaying);
  EXPECT_EQ(f.MusicFile, "");
  EXPECT_FALSE(fs::exists(temporary()));
  tick();
  EXPECT_LT(peakUntil(300), kEcho);
  // The next piece opens as if nothing had played.
  f.Midiplay("midi\\once.dsm", 0);
  EXPECT_TRUE(f.MusicPlaying);
}

TEST_F(MusicTest, MidistopWhenIdleLeavesAStrayCopyWhereItIs) {
  writeFile(temporary(), heldChord(0.1));
  Form& f = form();
  f.midistop();
  EXPECT_TRUE(fs::exists(temporary()));
  // Midiplay replaces it.
  f.Midiplay("midi\\once.dsm", 0);
  EXPECT_EQ(readBytes(temporary()), heldChord(0.5));
}

TEST_F(MusicTest, APiecePlayedOnceEndsWithinOneWatchTickAndGoesSilent) {
  Form& f = form();
  f.Midiplay("midi\\once.dsm", 0);
  double endedAt = -1;
  while (endedAt < 0 && ms() < 2000) {
    const double rms = tick().first;
    if (!f.MusicPlaying)
      endedAt = ms();
    else
      EXPECT_GT(rms, kAudible) << "silent at " << ms() << " ms while playing";
  }
  EXPECT_GE(endedAt, 500);
  EXPECT_LE(endedAt, 500 + kTickMs);
  EXPECT_EQ(f.MusicFile, "");
  EXPECT_FALSE(fs::exists(temporary()));
  tick();
  EXPECT_LT(peakUntil(endedAt + 300), kEcho);
}

TEST_F(MusicTest, InAReplayAPieceEndsWhereTheRecordingSaysNotWhereItsDataEnds) {
  Form& f = form();
  platform_->audio().setEndsFromScript(true);
  f.Midiplay("midi\\once.dsm", 0);
  // Well past the end of its data (0.5 s) the piece still counts as playing.
  while (ms() < 1500) tick();
  EXPECT_TRUE(f.MusicPlaying);
  const uint64_t stopped = platform_->audio().stoppedReplies();
  platform_->audio().pieceEndedNow();
  tick();
  EXPECT_FALSE(f.MusicPlaying);
  EXPECT_EQ(platform_->audio().stoppedReplies(), stopped + 1);
  // Told before its data ends, a repeating piece starts again, once per telling.
  f.Midiplay("midi\\other.dsm", 1);
  tick();
  platform_->audio().pieceEndedNow();
  tick();
  EXPECT_TRUE(f.MusicPlaying);
  EXPECT_EQ(platform_->audio().stoppedReplies(), stopped + 2);
  while (ms() < 3000) tick();
  EXPECT_EQ(platform_->audio().stoppedReplies(), stopped + 2);
  EXPECT_TRUE(f.MusicPlaying);
}

TEST_F(MusicTest, ARepeatingPieceIsStillAudibleWellAfterItsEnd) {
  Form& f = form();
  f.Midiplay("midi\\once.dsm", 1);
  int silentTicks = 0;
  while (ms() < 2000) {
    if (tick().first < kAudible) ++silentTicks;
    EXPECT_TRUE(f.MusicPlaying) << ms();
  }
  // At most the tick of each restart (three of them) may fall quiet.
  EXPECT_LE(silentTicks, 3);
  EXPECT_EQ(f.MusicFile, "midi\\once.dsm");
}

TEST_F(MusicTest, PiecesThatCannotPlayLeaveMusicPlayingFalse) {
  writeFile(game() / "midi" / "text.dsm", Bytes{'n', 'o', 't', ' ', 'm', 'u', 's', 'i', 'c'});
  for (const char* piece :
       {"midi\\missing.dsm", "midi\\text.dsm", "midi", "..\\game\\midi\\once.dsm"}) {
    Form& f = form();
    f.Midiplay(piece, 1);
    EXPECT_FALSE(f.MusicPlaying) << piece;
    EXPECT_EQ(f.MusicFile, "") << piece;
    tick();
    EXPECT_FALSE(f.MusicPlaying) << piece;
    // The sequencer was left closed: the next piece opens.
    f.Midiplay("midi\\once.dsm", 1);
    EXPECT_TRUE(f.MusicPlaying) << piece;
    f.midistop();
  }
}

TEST_F(MusicTest, WithoutASoundFontMusicPlayingStaysFalse) {
  Form& f = form((root_ / "none.sf2").string());
  f.Midiplay("midi\\once.dsm", 0);
  EXPECT_FALSE(f.MusicPlaying);
  f.midiw_Timer();
  EXPECT_FALSE(f.MusicPlaying);
}

// Where the temporary copy cannot be replaced, the piece still plays, from the game folder.
TEST_F(MusicTest, AnUndeletableCopyIsWarnedAboutAndThePiecePlaysWithoutIt) {
  fs::create_directories(temporary() / "in the way");  // a folder where the file should be
  Form& f = form();
  f.Midiplay("midi\\other.dsm", 0);
  EXPECT_TRUE(f.MusicPlaying);
  EXPECT_EQ(f.MusicFile, "midi\\other.dsm");
  EXPECT_GT(tick().first, kAudible);
  f.midistop();
  EXPECT_FALSE(f.MusicPlaying);
  EXPECT_TRUE(fs::is_directory(temporary()));
}

TEST_F(MusicTest, AReadOnlyCopyIsClearedAndReplaced) {
  writeFile(temporary(), heldChord(0.1));
  fs::permissions(temporary(), fs::perms::owner_read | fs::perms::group_read);
  Form& f = form();
  f.Midiplay("midi\\once.dsm", 0);
  EXPECT_TRUE(f.MusicPlaying);
  EXPECT_EQ(readBytes(temporary()), heldChord(0.5));
}

// A link planted where the copy goes: it is removed as a link and the file it names is left as
// it was, read-only mark included; the copy then takes its place.
TEST_F(MusicTest, ALinkInThePlaceOfTheCopyIsRemovedAndItsFileLeftAlone) {
  const fs::path theirs = root_ / "theirs.mid";
  writeFile(theirs, Bytes{'x'});
  fs::permissions(theirs, fs::perms::owner_read);
  fs::create_directories(temporary().parent_path());
  fs::create_symlink(theirs, temporary());
  Form& f = form();
  f.Midiplay("midi\\once.dsm", 0);
  EXPECT_TRUE(f.MusicPlaying);
  EXPECT_FALSE(fs::is_symlink(temporary()));
  EXPECT_EQ(readBytes(temporary()), heldChord(0.5));
  EXPECT_EQ(fs::status(theirs).permissions(), fs::perms::owner_read);
  EXPECT_EQ(readBytes(theirs), Bytes{'x'});
  f.midistop();
  EXPECT_FALSE(fs::exists(temporary()));
  EXPECT_EQ(readBytes(theirs), Bytes{'x'});
}

TEST_F(MusicTest, ACopyThatCannotBeWrittenPlaysThePieceWhereItLies) {
  writeFile(save() / "midi", Bytes{'x'});  // a file where the copy's folder should be
  Form& f = form();
  f.Midiplay("midi\\other.dsm", 1);
  EXPECT_TRUE(f.MusicPlaying);
  EXPECT_GT(tick().first, kAudible);
  f.midistop();
  EXPECT_TRUE(fs::is_regular_file(save() / "midi"));
}

TEST_F(MusicTest, OnlyTheFirstSevenCharactersOfTheModeReplyCount) {
  struct Case {
    const char* reply;
    bool stopped;
  };
  for (const Case& c : std::vector<Case>{{"stopped", true},
                                         {"stopped and more", true},
                                         {"stoppedx", true},
                                         {"stoppe", false},
                                         {" stopped", false},
                                         {"playing", false},
                                         {"", false}})
    EXPECT_EQ(isStoppedReply(c.reply), c.stopped) << '"' << c.reply << '"';
}

// --- Effects ------------------------------------------------------------------------------------

TEST_F(MusicTest, SoundplIsHeardFromTheFirstTickAndASecondSoundCutsIt) {
  Form& f = form();
  f.Soundpl(0);
  EXPECT_EQ(f.LastSound, "se\\Decision.wav");
  EXPECT_GT(tick().first, 0.3);
  EXPECT_NEAR(tick().first, 0.35, 0.02);
  f.Soundpl(1);  // 50 ms, while the first fades out
  EXPECT_EQ(f.LastSound, "se\\select.wav");
  tick();
  EXPECT_NEAR(tick().first, 0.177, 0.02);
  tick(), tick();
  EXPECT_LT(peakUntil(400), kSilent);  // the first does not come back
}

TEST_F(MusicTest, SoundstSilencesWithinTheTick) {
  Form& f = form();
  f.Soundpl(0);
  ASSERT_GT(tick().first, kAudible);
  f.Soundst();
  EXPECT_LT(tick().first, 0.35 / 2);  // a few milliseconds of fading
  EXPECT_LT(tick().second, kSilent);
  EXPECT_EQ(f.LastSound, "se\\Decision.wav");
}

TEST_F(MusicTest, EmptyMissingAndUnknownSoundsAreSilence) {
  Form& f = form();
  f.SoundNameTable[7] = "missing.wav";
  struct Case {
    int number;
    const char* lastSound;
  };
  for (const Case& c :
       std::vector<Case>{{5, "se\\"}, {7, "se\\missing.wav"}, {-1, "se\\"}, {10000, "se\\"}}) {
    f.Soundpl(0);
    f.Soundpl(c.number);
    EXPECT_EQ(f.LastSound, c.lastSound) << c.number;
    EXPECT_LT(tick().second, kSilent) << c.number;
  }
  for (int number : {0, 10, 11, -5}) {
    f.Soundpl(0);
    f.voicepl(number);
    EXPECT_EQ(f.LastSound, "voice\\") << number;
    EXPECT_LT(tick().second, kSilent) << number;
  }
}

TEST_F(MusicTest, MusicAndAnEffectSoundTogether) {
  Form& f = form();
  f.Midiplay("midi\\other.dsm", 1);
  const double music = tick().first;
  f.Soundpl(0);
  const double both = tick().first;
  EXPECT_GT(both, 0.3);
  EXPECT_GT(both, music);
  f.Soundst();
  tick();  // the effect fades out
  EXPECT_NEAR(tick().first, music, music / 2);
  EXPECT_TRUE(f.MusicPlaying);
}

// --- Without a sound device -------------------------------------------------------------------

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The real backend on a machine whose sound device does not open: the mixer still runs on the
// real clock, so a piece played once ends on time and every watch tick after it sees it ended.
TEST_F(MusicTest, WithoutASoundDeviceAPiecePlayedOnceStillEndsOnTime) {
  ScopedEnv video("SDL_VIDEODRIVER", "dummy");
  ScopedEnv audio("SDL_AUDIODRIVER", "no-such-driver");
  std::string reason;
  auto backend = makeSdlBackend({}, &reason);
  if (!backend) GTEST_SKIP() << "no SDL window even with the dummy driver: " << reason;
  PlatformOptions options;
  options.gameDir = game();
  options.saveDir = save();
  options.audio.soundfont = kTimGM6mb;
  options.audio.soundFontWaitMs = -1;
  testing::internal::CaptureStderr();
  Platform platform(std::move(backend), options);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("no audio device"), std::string::npos) << err;
  Form f(platform);

  // The audio device's blocks: the mixer runs up to one block ahead of the clock.
  constexpr double kBlockMs = 1024 * 1000.0 / kAudioRate;
  const double started = platform.now();
  f.Midiplay("midi\\once.dsm", 0);  // 500 ms
  ASSERT_TRUE(f.MusicPlaying);
  std::vector<std::pair<double, bool>> ticks;  // ms since the piece was played, MusicPlaying
  std::vector<InputEvent> events;
  while (platform.now() - started < 1000) {
    platform.backend().waitUntil(platform.now() + kTickMs, events);
    f.midiw_Timer();
    ticks.push_back({platform.now() - started, f.MusicPlaying});
  }
  ASSERT_GT(ticks.size(), 20u);
  for (const auto& [ms, playing] : ticks) {
    if (ms < 500 - kBlockMs) {
      EXPECT_TRUE(playing) << "ended early, at " << ms << " ms";
    }
    if (ms > 500 + kBlockMs) {
      EXPECT_FALSE(playing) << "still playing at " << ms << " ms";
    }
  }
}

// --- Through the headless backend's audio output ----------------------------------------------

// The program's own clock and output: the headless backend renders the time that passes into
// its WAV file, and the watch runs at its ticks, as in a headless run with --audio-out.
TEST_F(MusicTest, HeadlessAudioOutHoldsWhatWasPlayed) {
  const fs::path out = root_ / "out.wav";
  {
    PlatformOptions options;
    options.gameDir = game();
    options.saveDir = save();
    options.headless = true;
    options.audio.soundfont = kTimGM6mb;
    options.audio.soundFontWaitMs = -1;
    std::string reason;
    auto backend = makeHeadlessBackend(out.string(), &reason);
    ASSERT_TRUE(backend) << reason;
    Platform platform(std::move(backend), options);
    Form f(platform);
    f.SoundNameTable[0] = "Decision.wav";
    f.SoundNameTable[1] = "select.wav";
    std::vector<InputEvent> events;
    double endedAt = -1;
    auto runUntil = [&](double until) {
      while (platform.now() < until) {
        platform.backend().waitUntil(platform.now() + kTickMs, events);
        f.midiw_Timer();
        if (endedAt < 0 && !f.MusicPlaying) endedAt = platform.now();
      }
    };
    // Times on the watch's ticks: 64 ticks are 1000 ms.
    f.Midiplay("midi\\once.dsm", 0);  // 0 .. 500 ms
    runUntil(1000);
    f.Soundpl(0);  // 1000 .. 1093.75, cut by the next
    runUntil(1093.75);
    f.Soundpl(1);  // 1093.75 .. 1143.75
    runUntil(1296.875);
    f.Soundpl(0);  // 1296.875 .. 1406.25, stopped
    runUntil(1406.25);
    f.Soundst();
    runUntil(1600);
    EXPECT_GE(endedAt, 500);
    EXPECT_LE(endedAt, 500 + kTickMs);
  }
  const Bytes wav = readBytes(out);
  ASSERT_GT(wav.size(), 44u);
  std::vector<int16_t> samples((wav.size() - 44) / 2);
  std::memcpy(samples.data(), wav.data() + 44, samples.size() * 2);
  EXPECT_NEAR(double(samples.size()) / 2 / kAudioRate, 1.609375, 0.0001);
  auto level = [&](double from, double to) {
    const size_t a = size_t(from * kAudioRate / 1000) * 2, b = size_t(to * kAudioRate / 1000) * 2;
    double sum = 0, peak = 0;
    for (size_t i = a; i < b; ++i) {
      sum += double(samples[i]) * samples[i];
      peak = std::max(peak, std::abs(double(samples[i])) / 32768);
    }
    return std::pair{std::sqrt(sum / double(b - a)) / 32768, peak};
  };
  EXPECT_GT(level(0, 500).first, kAudible);           // the piece
  EXPECT_LT(level(600, 1000).second, kEcho);          // over, stopped by the watch
  EXPECT_NEAR(level(1000, 1093).first, 0.35, 0.02);   // the decide sound from its first frame
  EXPECT_NEAR(level(1102, 1143).first, 0.177, 0.02);  // cut by the cursor sound
  EXPECT_LT(level(1154, 1296).second, kSilent);       // which ends; the first does not resume
  EXPECT_GT(level(1299, 1406).first, 0.3);
  EXPECT_LT(level(1414, 1609).second, kSilent);  // Soundst
}

}  // namespace
}  // namespace zel
