// The event loop that drives the program, and the script language that can stand in for a
// player (headless in virtual time, or in a real window in real time).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace zel {

class Form;
class Recorder;

// One script command. `press` becomes a key-down, a wait and a key-up of the same line.
// Recorded, Volume and Saved head a recording: they say what the run started from and are
// carried out before it starts (see RecordingStart); Ended and Expose are outside events a
// recording keeps.
struct ScriptCommand {
  enum class Kind {
    Wait,
    KeyDown,
    KeyUp,
    Shot,
    Dump,
    Until,
    Quit,
    Ended,
    Expose,
    NextTick,
    Recorded,
    Volume,
    Saved
  };
  Kind kind = Kind::Wait;
  int line = 0;       // 1-based line of the script it comes from
  double ms = 0;      // Wait: how long; Until: how long at most; Recorded: the start clock;
                      // NextTick: when
  int keyCode = 0;    // KeyDown, KeyUp; Volume: the music volume; Saved: 1 the file existed
  std::string path;   // Shot, Dump: the file; Until: the field; Recorded: the version;
                      // Saved: the file's name in the save folder
  std::string value;  // Until: the value to wait for; Recorded: the game folder's print;
                      // Volume: the sound volume; Saved: the file's bytes
};

using Script = std::vector<ScriptCommand>;

// What a recording says about the run it was made from (its first lines).
struct RecordingStart {
  std::string version;
  std::string gamePrint;
  double clock = 0;  // the clock when loading was over
  int musicVolume = 100, soundVolume = 100;
  // The save folder's files: name and bytes, nothing when the file was missing.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// The save files a recording may restore: D_System and fontcfg.txt.
bool isRestorableSaveFile(std::string_view name);
// A game folder's print: 16 hexadecimal digits.
bool isGamePrint(std::string_view text);
// Bytes as lower-case hexadecimal digits, and back (nothing when the text is not hexadecimal).
std::string toHex(std::string_view bytes);
std::optional<std::string> fromHex(std::string_view hex);

// The recording's start when the script is one (it begins with `recorded`).
std::optional<RecordingStart> recordingStart(const Script& script);

// Parses a whole script. On the first bad line: nothing, and "line N: reason" in `error`.
std::optional<Script> parseScript(std::string_view text, std::string* error);

// Parses line number `line` of a script, appending its commands to `out`. False, and
// "line N: reason" in `error`, when the line is bad.
bool parseScriptLine(std::string_view text, int line, Script& out, std::string* error);

// A script whose commands arrive while the program runs (another program writing to a pipe).
class ScriptStream {
 public:
  virtual ~ScriptStream() = default;
  enum class State { Open, Ended, Bad };
  // Moves the commands that have arrived to the end of `script`. With `wait`, first waits
  // until one arrives or the input ends. Ended: the input is over and everything taken; Bad:
  // a line was bad ("line N: reason" in `error`).
  virtual State take(Script& script, bool wait, std::string* error) = 0;
};

// What the event loop drives: the window's handlers and the state a script looks at.
class Program {
 public:
  virtual ~Program() = default;
  virtual void load() = 0;
  virtual void frameTick() = 0;  // the frame timer `total`
  virtual void musicTick() = 0;  // the music watch `midiw`
  // False while a music-watch tick could do nothing (no piece plays, or the piece plays on and
  // the output will wake the loop when it ends): the loop then lets those ticks pass without
  // waking for them, which keeps a window from waking 64 times a second for nothing. It is asked
  // again after everything that can change it.
  virtual bool musicTickNeeded() const { return true; }
  virtual void keyDown(int keyCode, int shift) = 0;
  virtual void keyUp(int keyCode, int shift) = 0;
  virtual void paint() = 0;
  // False when the handler cancelled the closing of the window.
  virtual bool unload() = 0;
  virtual std::string dumpJson() const = 0;
  virtual std::optional<std::string> dumpField(std::string_view name) const = 0;
};

// The Form's handlers as the program.
class FormProgram final : public Program {
 public:
  explicit FormProgram(Form& form) : form_(form) {}
  void load() override;
  void frameTick() override;
  void musicTick() override;
  bool musicTickNeeded() const override;
  void keyDown(int keyCode, int shift) override;
  void keyUp(int keyCode, int shift) override;
  void paint() override;
  bool unload() override;
  std::string dumpJson() const override;
  std::optional<std::string> dumpField(std::string_view name) const override;

 private:
  Form& form_;
};

// Exit statuses of a run.
inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitUntilNotMet = 3;

class Runner {
 public:
  Runner(Program& program, Platform& platform) : program_(program), pf_(platform) {}

  // Loads the program and runs it until the window is closed or the script ends; returns
  // the exit status (errors have been reported on stderr).
  int run(const Script* script);
  // The same with commands that arrive while it runs; the end of the input ends the run.
  // Headless, virtual time stands still while the next command is awaited.
  int run(ScriptStream& stream);
  // The game folder dropped on the window that ended the last run (which then returned
  // kExitOk, the program unloaded as by the close button); empty when none did.
  const std::filesystem::path& droppedGame() const { return dropped_; }

  // Writes what reaches the program into `recorder` as the run goes.
  void record(Recorder* recorder) { recorder_ = recorder; }

 private:
  int loop();
  // Takes the commands that have arrived. An exit status when the stream had a bad line.
  std::optional<int> takeStreamed();
  // Carries out the script commands that are due. Returns an exit status when the run must
  // end; otherwise sets `scriptDeadline_` to when the script next needs attention.
  std::optional<int> runScript(const Script& script);
  // Runs each due tick once, earliest first. True when any ran.
  bool fireDueTicks();
  // Shift-state bits of the keys held now: 1 Shift, 2 Control, 4 Alt.
  int shiftState() const;
  void trackKey(int keyCode, bool down);
  // A file or folder dropped on the window: true when it names a game folder to start again
  // on (kept in dropped_); otherwise one line says why and the run goes on.
  bool takeDroppedGame(const std::string& path);
  // A music-watch tick; a recording notes when it found the piece ended.
  void musicTick();

  // The recording's clock: the time a headless replay will give an event handled now, so
  // that it falls between the same two frame ticks as here. `shadow_` runs the frame timer's
  // schedule as the replay will run it, restarted where the program restarted it.
  void beginRecording();
  double recordTime();
  void recordEvent(const std::string& line);
  void followTimer(double at);
  // The frame timer's next tick moved where the program did not move it (the window's tick
  // came so late that the ticks it missed were dropped): the replay is told where it comes.
  void followLateTicks();
  void nextTickAt(double due);

  Program& program_;
  Platform& pf_;
  const Script* script_ = nullptr;
  ScriptStream* stream_ = nullptr;
  Script streamed_;  // what the stream has given so far
  bool streamEnded_ = false;
  size_t next_ = 0;              // next script command
  bool commandStarted_ = false;  // the current wait or until has begun
  double commandEnd_ = 0;        // when the current wait ends or until gives up
  double scriptDeadline_ = 0;
  bool injectedPending_ = false;
  std::vector<int> held_;  // key codes held down
  std::filesystem::path dropped_;

  Recorder* recorder_ = nullptr;
  Timer shadow_{50, true};
  unsigned restartsSeen_ = 0;
  bool enabledSeen_ = true;
  double lastTickAt_ = 0;  // replay time of the last frame tick
  bool tickedSinceEvent_ = false;
  double lastEventAt_ = 0;  // replay time of the last recorded event
};

}  // namespace zel
