// The event loop on the headless backend: when ticks run, where keys fall between them, and how
// a script's commands end a run.
#include "app/runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

#include "files_test_util.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// A program that writes down every handler call with the virtual time it came at.
class RecordingProgram : public Program {
 public:
  explicit RecordingProgram(Platform& pf) : pf_(pf) {}

  std::function<void()> onLoad, onFrameTick;
  bool cancelUnload = false;
  int runMode = 0;
  std::vector<std::string> log;
  int unloads = 0;

  void load() override {
    note("load");
    if (onLoad) onLoad();
  }
  void frameTick() override {
    note("total");
    if (onFrameTick) onFrameTick();
  }
  void musicTick() override { note("midiw"); }
  bool musicTickNeeded() const override { return musicNeeded; }
  bool musicNeeded = true;
  void keyDown(int code, int shift) override {
    note("down " + std::to_string(code) + (shift ? " shift " + std::to_string(shift) : ""));
  }
  void keyUp(int code, int) override { note("up " + std::to_string(code)); }
  void paint() override { note("paint"); }
  bool unload() override {
    note("unload");
    ++unloads;
    return !cancelUnload;
  }
  std::string dumpJson() const override { return "{\"RunMode\":" + std::to_string(runMode) + "}"; }
  std::optional<std::string> dumpField(std::string_view name) const override {
    if (name == "RunMode") return std::to_string(runMode);
    return std::nullopt;
  }

  // The log lines that contain `word`, joined.
  std::string only(const std::string& word) const {
    std::string out;
    for (const auto& line : log)
      if (line.find(word) != std::string::npos) out += (out.empty() ? "" : ", ") + line;
    return out;
  }
  std::string all() const { return only(""); }

 private:
  void note(const std::string& what) {
    std::ostringstream line;
    line << pf_.now() << ' ' << what;
    log.push_back(line.str());
  }
  Platform& pf_;
};

class RunnerTest : public ::testing::Test {
 protected:
  RunnerTest() : pf(makeHeadlessBackend(""), options()), program(pf) {}

  static PlatformOptions options() {
    PlatformOptions o;
    o.headless = true;
    return o;
  }

  int run(const std::string& text) {
    std::string error;
    auto script = parseScript(text, &error);
    EXPECT_TRUE(script) << error;
    Runner runner(program, pf);
    return runner.run(&*script);
  }

  Platform pf;
  RecordingProgram program;
};

TEST_F(RunnerTest, OneMillisecondTimersTickEverySixtyFourthOfASecond) {
  program.onLoad = [&] {
    pf.setInterval(pf.total, 1);
    pf.setEnabled(pf.midiw, false);
  };
  EXPECT_EQ(run("wait 100"), kExitOk);
  EXPECT_EQ(program.only("total"),
            "15.625 total, 31.25 total, 46.875 total, 62.5 total, 78.125 total, 93.75 total");
}

TEST_F(RunnerTest, TimersStartWithTheirCreatedIntervals) {
  EXPECT_EQ(run("wait 200"), kExitOk);
  EXPECT_EQ(program.only("total"), "100 total, 200 total");  // created at 100 ms
  EXPECT_EQ(program.only("midiw").substr(0, 26), "15.625 midiw, 31.25 midiw,");  // at 1 ms
}

TEST_F(RunnerTest, TicksDueTogetherRunFrameTimerFirstAndBeforeTheScriptGoesOn) {
  // 250 ms is 16 periods of the music watch and 5 of a 50 ms frame timer.
  program.onLoad = [&] { pf.setInterval(pf.total, 50); };
  EXPECT_EQ(run("wait 250\ndown Return"), kExitOk);
  auto& log = program.log;
  auto tie = std::find(log.begin(), log.end(), "250 total");
  ASSERT_NE(tie, log.end()) << program.all();
  ASSERT_GE(log.end() - tie, 4);
  EXPECT_EQ(tie[1], "250 midiw");
  EXPECT_EQ(tie[2], "250 down 13");
  EXPECT_EQ(tie[3], "250 unload");
}

TEST_F(RunnerTest, TheMusicWatchSleepsWhileItHasNothingToDoAndWakesOnItsBeat) {
  // No piece from 0 to 100 ms, one from then on (started by the frame tick at 100). The
  // watch's ticks in between never run and never wake the loop; afterwards it keeps the beat
  // it would have kept (multiples of 15.625 ms), the first one after the frame tick.
  program.musicNeeded = false;
  int ticks = 0;
  program.onFrameTick = [&] {
    if (++ticks == 1) program.musicNeeded = true;  // at 100
    if (ticks == 2) program.musicNeeded = false;   // at 200
  };
  EXPECT_EQ(run("wait 300"), kExitOk);
  EXPECT_EQ(program.all(),
            "0 load, 100 total, 109.375 midiw, 125 midiw, 140.625 midiw, 156.25 midiw, "
            "171.875 midiw, 187.5 midiw, 200 total, 300 total, 300 unload");
}

TEST_F(RunnerTest, AnIntervalSetInATickRestartsTheCountFromThatTick) {
  int ticks = 0;
  program.onFrameTick = [&] {
    if (++ticks == 1) pf.setInterval(pf.total, 50);  // at 100
    if (ticks == 3) pf.setEnabled(pf.total, false);  // at 200
  };
  pf.setEnabled(pf.midiw, false);
  EXPECT_EQ(run("wait 400"), kExitOk);
  EXPECT_EQ(program.only("total"), "100 total, 150 total, 200 total");
}

TEST_F(RunnerTest, KeysArriveBetweenTicksAtTheirScriptTimes) {
  program.onLoad = [&] { pf.setEnabled(pf.total, false); };
  EXPECT_EQ(run("wait 20\ndown Right\nwait 30\nup Right\nwait 5\npress Return 10"), kExitOk);
  EXPECT_EQ(program.all(),
            "0 load, 15.625 midiw, 20 down 39, 31.25 midiw, 46.875 midiw, 50 up 39, 55 down 13, "
            "62.5 midiw, 65 up 13, 65 unload");
}

TEST_F(RunnerTest, HeldShiftAndControlShowInTheShiftState) {
  pf.setEnabled(pf.midiw, false);
  EXPECT_EQ(run("down Shift\ndown Control\ndown A\nup Shift\ndown B"), kExitOk);
  EXPECT_EQ(program.only("down"),
            "0 down 16 shift 1, 0 down 17 shift 3, 0 down 65 shift 3, 0 down 66 shift 2");
}

TEST_F(RunnerTest, UntilWaitsForTheFieldAndGivesUpWithStatusThree) {
  int ticks = 0;
  program.onFrameTick = [&] {
    if (++ticks == 3) program.runMode = 4;  // at 300
  };
  EXPECT_EQ(run("until RunMode=4 1000\ndump " + std::string("/dev/null") + "\nuntil RunMode=7 150"),
            kExitUntilNotMet);
  EXPECT_EQ(pf.now(), 450);  // met at 300, then 150 ms of waiting in vain
  EXPECT_EQ(program.unloads, 0) << "a failed script does not close the window on its own";
}

TEST_F(RunnerTest, UntilMetAtOnceTakesNoTime) {
  EXPECT_EQ(run("until RunMode=0 10\nwait 1"), kExitOk);
  EXPECT_EQ(pf.now(), 1);
}

TEST_F(RunnerTest, QuitClosesTheWindowLikeItsCloseButton) {
  EXPECT_EQ(run("wait 120\nquit\nwait 1000"), kExitOk);
  EXPECT_EQ(program.unloads, 1);
  EXPECT_EQ(pf.now(), 120);
}

TEST_F(RunnerTest, ACancelledUnloadKeepsTheWindowUntilTheScriptEnds) {
  program.cancelUnload = true;
  EXPECT_EQ(run("quit\nwait 200"), kExitOk);
  EXPECT_EQ(pf.now(), 200);
  EXPECT_EQ(program.unloads, 2);  // the refused close, then the end of the script
}

TEST_F(RunnerTest, DumpWritesTheProgramsStateAndAnUnwritableFileIsAnError) {
  testing::TempDir dir;
  program.runMode = 6;
  EXPECT_EQ(run("dump " + (dir / "state.json").string()), kExitOk);
  EXPECT_EQ(testing::readBytes(dir / "state.json"), "{\"RunMode\":6}\n");
  EXPECT_EQ(run("dump " + (dir / "no such folder" / "state.json").string()), kExitError);
}

TEST(HeadlessBackend, InjectedInputComesBackAtOnceWithoutTimePassing) {
  auto backend = makeHeadlessBackend("");
  std::vector<InputEvent> events;
  backend->waitUntil(40, events);
  EXPECT_EQ(backend->now(), 40);
  EXPECT_TRUE(events.empty());
  backend->inject({InputEvent::Kind::KeyDown, 39});
  backend->inject({InputEvent::Kind::KeyUp, 39});
  backend->waitUntil(1000, events);
  EXPECT_EQ(backend->now(), 40);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].kind, InputEvent::Kind::KeyUp);
  events.clear();
  backend->waitUntil(1000, events);
  EXPECT_EQ(backend->now(), 1000);
  EXPECT_TRUE(events.empty());
}

// A file or folder dropped on the window: the nearest folder at or above it that holds the
// game's files ends the run as the close button does and is left for the next run; anything
// else is refused in one line and the run goes on. The program never sees the drop.
class DroppedGameTest : public RunnerTest {
 protected:
  DroppedGameTest() {
    fs::create_directories(dir / "game" / "font");
    testing::writeBytes(dir / "game" / "font" / "word_t", "x");
    fs::create_directories(dir / "other");
    pf.setEnabled(pf.midiw, false);
    // The drop comes at the run's first frame tick (100 ms); the third (300 ms) stops the
    // timer, which ends a run that went on.
    program.onLoad = [this] {
      ticks = 0;
      pf.setInterval(pf.total, 100);
      pf.setEnabled(pf.total, true);
    };
    program.onFrameTick = [this] {
      if (++ticks == 1) pf.backend().inject({InputEvent::Kind::Open, 0, dropped});
      if (ticks == 3) pf.setEnabled(pf.total, false);
    };
  }

  testing::TempDir dir;
  std::string dropped;
  int ticks = 0;
};

TEST_F(DroppedGameTest, AGameFolderOrAnythingInsideItEndsTheRunForThatFolder) {
  for (const fs::path& drop :
       {dir / "game", dir / "game" / "font", dir / "game" / "font" / "word_t"}) {
    SCOPED_TRACE(drop);
    program.log.clear();
    dropped = drop.string();
    Runner runner(program, pf);
    const double start = pf.now();
    EXPECT_EQ(runner.run(nullptr), kExitOk);
    EXPECT_EQ(runner.droppedGame(), dir / "game");
    EXPECT_EQ(pf.now() - start, 100) << "the run ends at the drop";
    EXPECT_EQ(program.only("unload"), program.log.back()) << program.all();
    EXPECT_EQ(program.only("down"), "") << "the program saw the drop";
  }
}

TEST_F(DroppedGameTest, AnythingElseIsRefusedInOneLineAndTheRunGoesOn) {
  struct Case {
    const char* name;
    fs::path drop;
    const char* script;  // nullptr: a player's run
    std::string line;
  };
  const Case cases[] = {
      {"no game's files", dir / "other", nullptr, "is not in a game folder"},
      {"missing", dir / "missing", nullptr, "cannot be found"},
      {"a script's run", dir / "game", "wait 1000", "a script run opens nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program.log.clear();
    dropped = c.drop.string();
    std::optional<Script> script;
    if (c.script) script = parseScript(c.script, nullptr);
    Runner runner(program, pf);
    const double start = pf.now();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runner.run(script ? &*script : nullptr), kExitOk);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(runner.droppedGame().empty());
    EXPECT_EQ(pf.now() - start, c.script ? 1000 : 300) << "the run did not go on";
    EXPECT_NE(err.find(c.line), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

}  // namespace
}  // namespace zel
