// Recording a run and replaying it: the replay goes through the same states, key for key and
// tick for tick, from an empty save folder, also when the recorded run's ticks came late the way
// a window's do; and a damaged recording is refused by its line.
#include "app/recording.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "app/dump.h"
#include "app/form.h"
#include "scene_driver.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using test::kSampleGame;
using test::SavedState;
using test::TempDir;

// The Form as the program, writing down each handler that ran and the whole state after it
// but the time (a replay's clock stands at whole milliseconds where the run's watch ticked).
class StateLog final : public Program {
 public:
  explicit StateLog(Form& form) : form_(form), inner_(form) {}
  std::vector<std::string> log;

  void load() override { inner_.load(), note("load"); }
  void frameTick() override { inner_.frameTick(), note("total"); }
  void musicTick() override {
    const bool playing = form_.MusicPlaying;
    const std::string file = form_.MusicFile;
    inner_.musicTick();
    // Only a watch tick that did something: the others come at the watch's own beat.
    if (playing != form_.MusicPlaying || file != form_.MusicFile) note("midiw");
  }
  bool musicTickNeeded() const override { return inner_.musicTickNeeded(); }
  void keyDown(int code, int shift) override {
    inner_.keyDown(code, shift), note("down " + std::to_string(code));
  }
  void keyUp(int code, int shift) override {
    inner_.keyUp(code, shift), note("up " + std::to_string(code));
  }
  void paint() override { inner_.paint(), note("paint"); }
  bool unload() override {
    bool closed = inner_.unload();
    note("unload");
    return closed;
  }
  std::string dumpJson() const override { return inner_.dumpJson(); }
  std::optional<std::string> dumpField(std::string_view name) const override {
    return inner_.dumpField(name);
  }

 private:
  void note(const std::string& what) {
    std::string state = inner_.dumpJson();
    size_t at = state.find(",\"Time\":");
    state.erase(at, state.find(',', at + 1) - at);
    log.push_back(what + " " + state);
  }
  Form& form_;
  FormProgram inner_;
};

// A window's clock on a virtual clock: each wait ends late by a few milliseconds, now and then
// by more than a frame (ticks are then lost), and the player's keys arrive at their own times,
// between ticks or while one is late, as an event queue hands them over.
class LateBackend final : public Backend {
 public:
  struct Key {
    double at;
    int code;
    bool down;
  };
  explicit LateBackend(std::deque<Key> keys, unsigned seed) : keys_(std::move(keys)), rng_(seed) {}
  bool isHeadless() const override { return false; }
  double now() const override { return clock_; }
  void waitUntil(double deadline, std::vector<InputEvent>& events) override {
    if (!injected_.empty()) {
      events.insert(events.end(), injected_.begin(), injected_.end());
      injected_.clear();
      return;
    }
    if (!keys_.empty() && keys_.front().at <= std::max(deadline, clock_)) {
      clock_ = std::max(clock_, keys_.front().at);
      const Key key = keys_.front();
      keys_.pop_front();
      events.push_back({key.down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, key.code});
      return;
    }
    // Mostly a millisecond or two late; one wait in twenty late by up to 80 ms.
    std::uniform_real_distribution<double> small(0, 2), large(0, 80);
    std::uniform_int_distribution<int> which(0, 19);
    const double late = which(rng_) == 0 ? large(rng_) : small(rng_);
    if (std::isinf(deadline)) deadline = keys_.empty() ? clock_ + 1000 : keys_.front().at;
    clock_ = std::max(clock_, deadline + late);
    if (keys_.empty() && !ended_) {
      ended_ = true;
      events.push_back({InputEvent::Kind::Quit, 0});
    }
  }
  void inject(const InputEvent& event) override { injected_.push_back(event); }
  void present(const Surface&) override {}
  void attachAudio(Audio&) override {}

 private:
  std::deque<Key> keys_;
  std::mt19937 rng_;
  double clock_ = 1234.5;  // a window has been open a while when loading is over
  std::vector<InputEvent> injected_;
  bool ended_ = false;
};

struct Outcome {
  std::vector<std::string> log;
  std::string recording;
  std::string saveFile;  // D_System at the end
};

// Runs `script` (or, with `late`, the keys of a late window) on the sample game in `saveDir`,
// recording it. A script that is a recording starts as its replay does.
Outcome play(const std::string& scriptText, const fs::path& saveDir,
             std::unique_ptr<Backend> late = nullptr) {
  std::string error;
  std::optional<Script> script = parseScript(scriptText, &error);
  EXPECT_TRUE(script) << error;
  if (!script) return {};
  std::optional<RecordingStart> replay = recordingStart(*script);
  if (replay) {
    EXPECT_TRUE(restoreSaves(*replay, saveDir, &error)) << error;
  }

  PlatformOptions o;
  o.gameDir = kSampleGame;
  o.saveDir = saveDir;
  o.headless = late == nullptr;
  o.audio.soundfont = test::kSoundFont;
  o.audio.soundFontWaitMs = -1;
  const bool window = late != nullptr;
  auto backend =
      window ? std::move(late) : makeHeadlessBackend("", nullptr, replay ? replay->clock : 0);
  Platform pf(std::move(backend), o);
  if (replay) pf.audio().setEndsFromScript(true);
  Form form(pf);
  StateLog program(form);
  TempDir out;
  const fs::path file = out.path() / "recording";
  auto recorder = Recorder::open(file.string(),
                                 currentStart("test", kSampleGame, saveDir, 100, 100), {}, &error);
  EXPECT_TRUE(recorder) << error;
  if (!recorder) return {};
  Runner runner(program, pf);
  runner.record(recorder.get());
  EXPECT_EQ(runner.run(window ? nullptr : &*script), kExitOk);
  EXPECT_TRUE(recorder->ok());
  recorder.reset();
  return {program.log, test::readBytes(file), test::readBytes(saveDir / "D_System")};
}

// The first place where two logs part, for a readable failure.
std::string firstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return "entry " + std::to_string(i) + ":\n  " + a[i] + "\n  " + b[i];
  if (a.size() != b.size())
    return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  return "";
}

struct Road {
  const char* name;
  std::optional<SavedState> saved;
  const char* script;
  const char* recordingHolds;  // a line the recording must contain
};

class RecordingRoads : public ::testing::TestWithParam<Road> {};

TEST_P(RecordingRoads, ReplayFromAnEmptySaveFolderGoesThroughTheSameStatesAfterEveryHandler) {
  const Road& road = GetParam();
  if (!fs::exists(test::kSoundFont)) GTEST_SKIP() << "TimGM6mb not installed";
  TempDir recordedSave, replaySave;
  if (road.saved) test::writeSavedState(recordedSave.path(), *road.saved);
  const Outcome recorded = play(road.script, recordedSave.path());
  ASSERT_NE(recorded.recording.find(road.recordingHolds), std::string::npos) << recorded.recording;

  const Outcome replayed = play(recorded.recording, replaySave.path());
  EXPECT_TRUE(recorded.log == replayed.log) << firstDifference(recorded.log, replayed.log);
  EXPECT_EQ(recorded.saveFile, replayed.saveFile);
  // A replay recorded again gives the same recording.
  EXPECT_EQ(recorded.recording, replayed.recording);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, RecordingRoads,
    ::testing::Values(
        // The settings of a first run are saved by the replay as by the run.
        Road{"FirstRunSettings", std::nullopt,
             "until SelectContext=12 2000\npress Down\npress Return\npress Down\npress Down\n"
             "press Return\nuntil EventNo=1 2000\nwait 500",
             "saved D_System missing"},
        // Menus from a saved state; keys held across ticks, a key pressed and released between
        // two ticks (lost), keys the program has no name for, and auto-repeat.
        Road{"MenusFromASavedState", SavedState(1, 1, 1),
             "until EventNo=2 60000\nuntil SceneStep=4 10000\npress Return\n"
             "until SelectContext=3 10000\npress Right 3\ndown Right\ndown Right\nwait 80\n"
             "down Right\nup Right\ndown Code18\nup Code18\npress Left\npress Return\n"
             "wait 3000\npress Space\npress Shift\nwait 2000",
             "down Code18"},
        // The staff roll waits for its piece to end: the recording says when.
        Road{"StaffRollToItsEnd", SavedState(1, 1, 1),
             "until EventNo=2 60000\nuntil SceneStep=4 10000\npress Return\n"
             "until SelectContext=3 10000\npress Right\npress Right\npress Right\npress Return\n"
             "until RunMode=7 10000\nuntil CreditsRow=141 300000\nuntil MusicPlaying=false 60000\n"
             "wait 500\npress Return\n"
             "until RunMode=3 10000",
             "\nended\n"}),
    [](const auto& road) { return std::string(road.param.name); });

TEST(Recording, KeysOfALateWindowReplayBetweenTheSameTicks) {
  if (!fs::exists(test::kSoundFont)) GTEST_SKIP() << "TimGM6mb not installed";
  // From the title to the main menu and into the collection and back, keys typed at times of
  // their own while the window's ticks come late (some by more than a frame).
  std::deque<LateBackend::Key> keys;
  double at = 1300;
  auto press = [&](int code, double after, double hold) {
    at += after;
    keys.push_back({at, code, true});
    keys.push_back({at + hold, code, false});
    at += hold;
  };
  for (int i = 0; i < 12; ++i) press(VK_RETURN, 700 + 37 * i, 60 + i);
  press(VK_RIGHT, 1500, 3);
  press(VK_RIGHT, 400, 120);
  press(VK_RETURN, 333, 40);
  for (int i = 0; i < 6; ++i) press(i % 2 ? VK_DOWN : VK_RIGHT, 173, 17);
  press(VK_SHIFT, 1000, 90);
  press(VK_SHIFT, 4000, 90);
  at += 3000;
  keys.push_back({at, 0, false});  // the last wait, then the window closes

  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TempDir windowSave, replaySave;
    test::writeSavedState(windowSave.path(), SavedState(1, 1, 1));
    const Outcome window = play("", windowSave.path(), std::make_unique<LateBackend>(keys, seed));
    ASSERT_GT(window.log.size(), 300u);
    const Outcome replayed = play(window.recording, replaySave.path());
    EXPECT_TRUE(window.log == replayed.log) << firstDifference(window.log, replayed.log);
  }
}

TEST(Recording, DamagedRecordingsAreRefusedByTheirLine) {
  const std::string head = "recorded 0.1.0 0123456789abcdef 100\nvolume 100 100\n";
  struct Case {
    std::string text, error;
  } cases[] = {
      {head + "saved D_System 2021\nwait 100\nquit\n", ""},
      {head + "saved D_System 202\n", "line 3: the bytes of D_System are damaged"},
      {head + "saved D_System 20zz\n", "line 3: the bytes of D_System are damaged"},
      {head + "saved ../etc/passwd 20\n",
       "line 3: saved restores D_System or fontcfg.txt, never \"../etc/passwd\""},
      {head + "wait 100\ndown Return\nwait 5",
       "line 5: the recording ends in the middle of a line (cut short?)"},
      {head + "wait 100\ndown Retu", "line 4: unknown key \"Retu\""},
      {head + "wait 100\nsaved D_System 20\n",
       "line 4: a recording's saved comes right after its recorded line"},
      {"wait 1\nrecorded 0.1.0 0123456789abcdef 100\n",
       "line 2: recorded must be the first command of a script"},
      {"recorded 0.1.0 12345 100\n", "line 1: \"12345\" is not a game folder's print"},
      {"recorded 0.1.0 0123456789abcdef\n", "line 1: usage: recorded VERSION GAME-PRINT MS"},
      {head + "volume 100 101\n", "line 3: \"101\" is not a volume from 0 to 100"},
      {head + "ended now\n", "line 3: usage: ended"},
      {head + "down Code65536\n", "line 3: unknown key \"Code65536\""},
      {head + "down Code007\n", "line 3: unknown key \"Code007\""},
      // A script that is no recording may end without a line end, as before.
      {"wait 100\nquit", ""},
  };
  for (const Case& c : cases) {
    std::string error;
    auto script = parseScript(c.text, &error);
    EXPECT_EQ(bool(script), c.error.empty()) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(Recording, SaveFilesAreRestoredWrittenOrRemovedAsTheRecordingFoundThem) {
  TempDir save;
  test::writeBytes(save.path() / "fontcfg.txt", "old");
  test::writeBytes(save.path() / "D_System", "old");
  auto script = parseScript(
      "recorded 0.1.0 0123456789abcdef 0\nsaved D_System 2021\nsaved fontcfg.txt missing\n",
      nullptr);
  ASSERT_TRUE(script);
  std::string error;
  ASSERT_TRUE(restoreSaves(*recordingStart(*script), save.path(), &error)) << error;
  EXPECT_EQ(test::readBytes(save.path() / "D_System"), " !");
  EXPECT_FALSE(fs::exists(save.path() / "fontcfg.txt"));
  // What a run starts from is read back the same way.
  RecordingStart start = currentStart("v", kSampleGame, save.path(), 40, 60);
  ASSERT_EQ(start.saved.size(), 2u);
  EXPECT_EQ(start.saved[0].second, std::optional<std::string>(" !"));
  EXPECT_EQ(start.saved[1].second, std::nullopt);
}

TEST(Recording, TheGameFolderPrintFollowsNamesAndSizesOfTheGamesFilesOnly) {
  TempDir game;
  test::writeBytes(game.path() / "graphic" / "a.dsg", "1234");
  test::writeBytes(game.path() / "midi" / "a.dsm", "12");
  const std::string first = gameFolderPrint(game.path());
  EXPECT_TRUE(isGamePrint(first)) << first;
  // Saves, the music copy, screenshots and exported cards beside the data change nothing.
  test::writeBytes(game.path() / "D_System", "x");
  test::writeBytes(game.path() / "Devil1.png", "x");
  test::writeBytes(game.path() / "midi" / "temporal.mid", "x");
  test::writeBytes(game.path() / "screenshots" / "a.png", "x");
  EXPECT_EQ(gameFolderPrint(game.path()), first);
  test::writeBytes(game.path() / "graphic" / "a.dsg", "12345");  // a size
  EXPECT_NE(gameFolderPrint(game.path()), first);
  test::writeBytes(game.path() / "graphic" / "a.dsg", "1234");
  fs::rename(game.path() / "midi" / "a.dsm", game.path() / "midi" / "b.dsm");  // a name
  EXPECT_NE(gameFolderPrint(game.path()), first);
}

}  // namespace
}  // namespace zel
