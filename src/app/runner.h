// The event loop that drives the program, and the script language that can stand in for a
// player (headless in virtual time, or in a real window in real time).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace zel {

class Form;

// One script command. `press` becomes a key-down, a wait and a key-up of the same line.
struct ScriptCommand {
  enum class Kind { Wait, KeyDown, KeyUp, Shot, Dump, Until, Quit };
  Kind kind = Kind::Wait;
  int line = 0;       // 1-based line of the script it comes from
  double ms = 0;      // Wait: how long; Until: how long at most
  int keyCode = 0;    // KeyDown, KeyUp
  std::string path;   // Shot, Dump: the file; Until: the field
  std::string value;  // Until: the value to wait for
};

using Script = std::vector<ScriptCommand>;

// Parses a whole script. On the first bad line: nothing, and "line N: reason" in `error`.
std::optional<Script> parseScript(std::string_view text, std::string* error);

// What the event loop drives: the window's handlers and the state a script looks at.
class Program {
 public:
  virtual ~Program() = default;
  virtual void load() = 0;
  virtual void frameTick() = 0;  // the frame timer `total`
  virtual void musicTick() = 0;  // the music watch `midiw`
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

 private:
  // Carries out the script commands that are due. Returns an exit status when the run must
  // end; otherwise sets `scriptDeadline_` to when the script next needs attention.
  std::optional<int> runScript(const Script& script);
  // Runs each due tick once, earliest first. True when any ran.
  bool fireDueTicks();
  // Shift-state bits of the keys held now: 1 Shift, 2 Control, 4 Alt.
  int shiftState() const;
  void trackKey(int keyCode, bool down);

  Program& program_;
  Platform& pf_;
  size_t next_ = 0;              // next script command
  bool commandStarted_ = false;  // the current wait or until has begun
  double commandEnd_ = 0;        // when the current wait ends or until gives up
  double scriptDeadline_ = 0;
  bool injectedPending_ = false;
  std::vector<int> held_;  // key codes held down
};

}  // namespace zel
