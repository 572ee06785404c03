#include "app/runner.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/dump.h"
#include "app/form.h"
#include "app/recording.h"

namespace zel {

// --- Script parsing --------------------------------------------------------------------------

namespace {

constexpr double kDefaultPressMs = 100;
constexpr double kDefaultUntilMs = 60000;

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A comment starts at a '#' that begins the line or follows a blank, so that values and file
// names may still contain one.
std::string_view withoutComment(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || isBlank(line[i - 1]))) return line.substr(0, i);
  return line;
}

std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isBlank(s[i])) ++i;
    size_t start = i;
    while (i < s.size() && !isBlank(s[i])) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// Milliseconds: a whole number from 0 to about 24 days.
std::optional<double> parseMs(std::string_view word) {
  int value = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size() || value < 0) return std::nullopt;
  return value;
}

struct LineError {
  std::string reason;
};

// Text of a script shown in a message: control characters (a NUL too) escaped so the line
// stays one line and whole, and at most about 80 characters, cut at a character's edge.
std::string shortText(std::string_view text) {
  constexpr size_t kMostBytes = 80;
  std::string out;
  size_t i = 0;
  for (; i < text.size() && i < kMostBytes; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      out += escape;
    } else {
      out += char(c);
    }
  }
  if (i < text.size()) {
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
      out.pop_back();  // never half a character
      --i;
    }
    out += "...";
  }
  return out;
}

std::string quote(std::string_view text) {
  return "\"" + shortText(text) + "\"";
}

// The start of a time: a digit, or a sign before one.
bool looksLikeTime(std::string_view word) {
  if (!word.empty() && (word[0] == '-' || word[0] == '+')) word.remove_prefix(1);
  return !word.empty() && word[0] >= '0' && word[0] <= '9';
}

// A value that a field of its kind can never take.
std::optional<std::string> impossibleValue(std::string_view field, DumpKind kind,
                                           std::string_view value) {
  const std::string name(field);
  switch (kind) {
    case DumpKind::Number: {
      double number = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
      if (ec == std::errc() && end == value.data() + value.size()) return std::nullopt;
      return name + " is a number, never " + quote(value);
    }
    case DumpKind::Truth:
      if (value == "true" || value == "false") return std::nullopt;
      return name + " is true or false, never " + quote(value);
    case DumpKind::List:
      if (value.size() >= 2 && value.front() == '[' && value.back() == ']') return std::nullopt;
      return name + " is a list such as [\"msgbx\"], never " + quote(value);
    case DumpKind::Text:
      return std::nullopt;
  }
  return std::nullopt;
}

// Appends the commands of one non-empty line; throws LineError when the line is bad.
void parseLine(std::string_view text, int line, Script& out) {
  auto all = words(text);
  std::string_view command = all[0];
  std::vector<std::string_view> args(all.begin() + 1, all.end());
  std::string_view rest = trim(text.substr(command.size()));
  auto add = [&](ScriptCommand c) {
    c.line = line;
    out.push_back(std::move(c));
  };
  auto ms = [&](std::string_view word) {
    auto v = parseMs(word);
    if (!v) throw LineError{quote(word) + " is not a time in milliseconds"};
    return *v;
  };
  auto key = [&](std::string_view word) {
    auto k = keyCodeFromName(word);
    if (!k) throw LineError{"unknown key " + quote(word)};
    return *k;
  };
  auto expectArgs = [&](size_t least, size_t most, const char* usage) {
    if (args.size() < least || args.size() > most) throw LineError{"usage: " + std::string(usage)};
  };
  using Kind = ScriptCommand::Kind;

  if (command == "wait") {
    expectArgs(1, 1, "wait MS");
    add({Kind::Wait, 0, ms(args[0])});
  } else if (command == "down" || command == "up") {
    expectArgs(1, 1, command == "down" ? "down KEY" : "up KEY");
    add({command == "down" ? Kind::KeyDown : Kind::KeyUp, 0, 0, key(args[0])});
  } else if (command == "press") {
    expectArgs(1, 2, "press KEY [MS]");
    int code = key(args[0]);
    double hold = args.size() == 2 ? ms(args[1]) : kDefaultPressMs;
    add({Kind::KeyDown, 0, 0, code});
    add({Kind::Wait, 0, hold});
    add({Kind::KeyUp, 0, 0, code});
  } else if (command == "shot" || command == "dump") {
    if (rest.empty())
      throw LineError{command == "shot" ? "usage: shot FILE.png" : "usage: dump FILE.json"};
    add({command == "shot" ? Kind::Shot : Kind::Dump, 0, 0, 0, std::string(rest)});
  } else if (command == "until") {
    // FIELD=VALUE [MS]. A text may hold blanks: a last word after a blank that starts like a
    // number is the time limit. Other values are one word, and a second word is the time.
    const char* usage = "usage: until FIELD=VALUE [MS]";
    size_t eq = rest.find('=');
    if (eq == std::string_view::npos || eq == 0) throw LineError{usage};
    const std::string field(trim(rest.substr(0, eq)));
    std::optional<DumpKind> kind = dumpFieldKind(field);
    if (!kind) throw LineError{"unknown field " + quote(field)};
    std::string_view value = rest.substr(eq + 1);
    double limit = kDefaultUntilMs;
    if (*kind == DumpKind::Text) {
      size_t lastBlank = value.find_last_of(" \t");
      if (lastBlank != std::string_view::npos && looksLikeTime(value.substr(lastBlank + 1))) {
        limit = ms(value.substr(lastBlank + 1));
        value = value.substr(0, lastBlank);
      }
      value = trim(value);
    } else {
      auto parts = words(value);
      if (parts.size() > 2) throw LineError{usage};
      if (parts.size() == 2) limit = ms(parts[1]);
      value = parts.empty() ? std::string_view() : parts[0];
      if (auto why = impossibleValue(field, *kind, value)) throw LineError{*why};
    }
    add({Kind::Until, 0, limit, 0, field, std::string(value)});
  } else if (command == "quit") {
    expectArgs(0, 0, "quit");
    add({Kind::Quit});
  } else if (command == "ended") {
    expectArgs(0, 0, "ended");
    add({Kind::Ended});
  } else if (command == "nexttick") {
    expectArgs(1, 1, "nexttick MS");
    add({Kind::NextTick, 0, ms(args[0])});
  } else if (command == "expose") {
    expectArgs(0, 0, "expose");
    add({Kind::Expose});
  } else if (command == "recorded") {
    expectArgs(3, 3, "recorded VERSION GAME-PRINT MS");
    if (!isGamePrint(args[1])) throw LineError{quote(args[1]) + " is not a game folder's print"};
    ScriptCommand c{Kind::Recorded, 0, ms(args[2])};
    c.path = std::string(args[0]);
    c.value = std::string(args[1]);
    add(std::move(c));
  } else if (command == "volume") {
    expectArgs(2, 2, "volume MUSIC SOUND");
    auto level = [&](std::string_view word) {
      double v = ms(word);
      if (v > 100) throw LineError{quote(word) + " is not a volume from 0 to 100"};
      return int(v);
    };
    ScriptCommand c{Kind::Volume, 0, 0, level(args[0])};
    c.value = std::to_string(level(args[1]));
    add(std::move(c));
  } else if (command == "saved") {
    expectArgs(2, 2, "saved D_System|fontcfg.txt HEX|empty|missing");
    if (!isRestorableSaveFile(args[0]))
      throw LineError{"saved restores D_System or fontcfg.txt, never " + quote(args[0])};
    ScriptCommand c{Kind::Saved, 0, 0, args[1] == "missing" ? 0 : 1, std::string(args[0])};
    if (args[1] != "missing" && args[1] != "empty") {
      auto bytes = fromHex(args[1]);
      if (!bytes) throw LineError{"the bytes of " + std::string(args[0]) + " are damaged"};
      if (bytes->size() > kMaxSettingsFileBytes)
        throw LineError{std::string(args[0]) + " is larger than 1 MB"};
      c.value = std::move(*bytes);
    }
    add(std::move(c));
  } else {
    throw LineError{"unknown command " + quote(command)};
  }
}

bool isRecordingHead(ScriptCommand::Kind kind) {
  using Kind = ScriptCommand::Kind;
  return kind == Kind::Recorded || kind == Kind::Volume || kind == Kind::Saved;
}

}  // namespace

bool isRestorableSaveFile(std::string_view name) {
  return name == "D_System" || name == "fontcfg.txt";
}

bool isGamePrint(std::string_view text) {
  return text.size() == 16 && std::all_of(text.begin(), text.end(),
                                          [](char c) { return std::isxdigit((unsigned char)c); });
}

std::string toHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::optional<std::string> fromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += char(hi * 16 + lo);
  }
  return out;
}

bool parseScriptLine(std::string_view text, int line, Script& out, std::string* error) {
  std::string_view content = trim(withoutComment(text));
  if (content.empty()) return true;
  try {
    parseLine(content, line, out);
  } catch (const LineError& e) {
    if (error) *error = "line " + std::to_string(line) + ": " + e.reason;
    return false;
  }
  return true;
}

std::optional<Script> parseScript(std::string_view text, std::string* error) {
  using Kind = ScriptCommand::Kind;
  Script script;
  int line = 0;
  size_t pos = 0;
  auto fail = [&](const std::string& reason) -> std::optional<Script> {
    if (error) *error = "line " + std::to_string(line) + ": " + reason;
    return std::nullopt;
  };
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    const size_t had = script.size();
    if (!parseScriptLine(raw, ++line, script, error)) return std::nullopt;
    if (script.size() == had) continue;
    // A recording's head comes first: it describes the start, before anything happens.
    const Kind kind = script.back().kind;
    if (kind == Kind::Recorded && had != 0)
      return fail("recorded must be the first command of a script");
    if ((kind == Kind::Volume || kind == Kind::Saved) &&
        (had == 0 || !isRecordingHead(script[had - 1].kind)))
      return fail("a recording's " + std::string(kind == Kind::Volume ? "volume" : "saved") +
                  " comes right after its recorded line");
    // A recording writes whole lines: one without its line end was cut short.
    if (end == text.size() && script.front().kind == Kind::Recorded)
      return fail("the recording ends in the middle of a line (cut short?)");
  }
  return script;
}

std::optional<RecordingStart> recordingStart(const Script& script) {
  using Kind = ScriptCommand::Kind;
  if (script.empty() || script.front().kind != Kind::Recorded) return std::nullopt;
  RecordingStart start;
  start.version = script.front().path;
  start.gamePrint = script.front().value;
  start.clock = script.front().ms;
  for (const ScriptCommand& c : script) {
    if (c.kind == Kind::Volume) {
      start.musicVolume = c.keyCode;
      start.soundVolume = std::stoi(c.value);
    } else if (c.kind == Kind::Saved) {
      start.saved.emplace_back(c.path, c.keyCode ? std::optional(c.value) : std::nullopt);
    } else if (c.kind != Kind::Recorded) {
      break;
    }
  }
  return start;
}

// --- The Form as the program -------------------------------------------------------------------

void FormProgram::load() {
  form_.Form_Load();
}
void FormProgram::frameTick() {
  form_.total_Timer();
}
void FormProgram::musicTick() {
  form_.midiw_Timer();
}
bool FormProgram::musicTickNeeded() const {
  // The watch acts only once the sequencer reports the piece stopped.
  return form_.MusicPlaying && !form_.pf.audio().endWillBeSignalled();
}
void FormProgram::keyDown(int keyCode, int shift) {
  form_.Form_KeyDown(keyCode, shift);
}
void FormProgram::keyUp(int keyCode, int shift) {
  form_.Form_KeyUp(keyCode, shift);
}
void FormProgram::paint() {
  form_.Form_Paint();
}
bool FormProgram::unload() {
  int cancel = 0;
  form_.Form_Unload(cancel);
  return cancel == 0;
}
std::string FormProgram::dumpJson() const {
  return zel::dumpJson(form_);
}
std::optional<std::string> FormProgram::dumpField(std::string_view name) const {
  return dumpFieldText(form_, name);
}

// --- The event loop ----------------------------------------------------------------------------

int Runner::run(const Script* script) {
  dropped_.clear();
  script_ = script;
  stream_ = nullptr;
  return loop();
}

int Runner::run(ScriptStream& stream) {
  dropped_.clear();
  streamed_.clear();
  streamEnded_ = false;
  script_ = &streamed_;
  stream_ = &stream;
  return loop();
}

std::optional<int> Runner::takeStreamed() {
  // Headless time cannot pass without the script, so it waits for the next command; a window
  // goes on meanwhile and the stream wakes it when a line comes.
  const bool wait = pf_.backend().isHeadless() && !injectedPending_;
  std::string error;
  switch (stream_->take(streamed_, wait, &error)) {
    case ScriptStream::State::Open:
      break;
    case ScriptStream::State::Ended:
      streamEnded_ = true;
      break;
    case ScriptStream::State::Bad:
      std::fprintf(stderr, "zelmana: script -, %s\n", error.c_str());
      return kExitUsage;
  }
  return std::nullopt;
}

int Runner::loop() {
  const unsigned restarts = pf_.total.restarts();
  program_.load();
  // The frame timer counts from the end of loading, which takes real time in a window and none
  // in a headless run: both then tick at the same moments after it.
  if (pf_.total.restarts() != restarts && pf_.total.enabled())
    pf_.total.setInterval(pf_.total.interval(), pf_.now());
  if (recorder_) beginRecording();
  pf_.present();
  next_ = 0;
  commandStarted_ = false;
  std::vector<InputEvent> events;
  for (;;) {
    if (script_) {
      if (auto status = runScript(*script_)) return *status;
      if (stream_ && !streamEnded_ && next_ >= script_->size()) {
        const size_t had = script_->size();
        if (auto status = takeStreamed()) return *status;
        if (script_->size() > had) continue;  // new commands: they may be due now
      }
      // The script has done all it asked for: the run ends as a closed window does.
      if (next_ >= script_->size() && !injectedPending_ && (!stream_ || streamEnded_)) {
        recordEvent("quit");
        program_.unload();
        return kExitOk;
      }
    }

    double deadline = std::numeric_limits<double>::infinity();
    if (pf_.total.enabled()) deadline = std::min(deadline, pf_.total.nextDue());
    if (pf_.midiw.enabled() && program_.musicTickNeeded())
      deadline = std::min(deadline, pf_.midiw.nextDue());
    // A script that waits for its next line does not set the time.
    if (script_ && next_ < script_->size()) deadline = std::min(deadline, scriptDeadline_);
    if (std::isinf(deadline) && pf_.backend().isHeadless() && !injectedPending_) {
      // Virtual time with nothing left that could ever happen: the run is over.
      recordEvent("quit");
      program_.unload();
      return kExitOk;
    }

    events.clear();
    pf_.backend().waitUntil(deadline, events);
    injectedPending_ = false;

    bool ran = false, exposed = false;
    for (const InputEvent& event : events) {
      switch (event.kind) {
        case InputEvent::Kind::KeyDown:
          recordEvent("down " + keyNameFromCode(event.keyCode));
          trackKey(event.keyCode, true);
          program_.keyDown(event.keyCode, shiftState());
          ran = true;
          break;
        case InputEvent::Kind::KeyUp:
          recordEvent("up " + keyNameFromCode(event.keyCode));
          trackKey(event.keyCode, false);
          program_.keyUp(event.keyCode, shiftState());
          ran = true;
          break;
        case InputEvent::Kind::Expose:
          recordEvent("expose");
          program_.paint();
          ran = exposed = true;
          break;
        case InputEvent::Kind::Quit:
          recordEvent("quit");
          if (program_.unload()) return kExitOk;
          break;
        case InputEvent::Kind::Open:
          if (!takeDroppedGame(event.path)) break;
          if (program_.unload()) return kExitOk;
          dropped_.clear();
          break;
      }
      if (recorder_) followTimer(lastEventAt_);
    }
    if (fireDueTicks()) ran = true;
    if (ran) pf_.present(exposed);
  }
}

std::optional<int> Runner::runScript(const Script& script) {
  using Kind = ScriptCommand::Kind;
  while (next_ < script.size()) {
    const ScriptCommand& c = script[next_];
    double now = pf_.now();
    switch (c.kind) {
      case Kind::Wait:
        if (!commandStarted_) {
          commandStarted_ = true;
          commandEnd_ = now + c.ms;
        }
        if (now < commandEnd_) {
          scriptDeadline_ = commandEnd_;
          return std::nullopt;
        }
        break;
      case Kind::KeyDown:
      case Kind::KeyUp:
      case Kind::Expose:
      case Kind::Quit: {
        InputEvent event;
        event.kind = c.kind == Kind::KeyDown  ? InputEvent::Kind::KeyDown
                     : c.kind == Kind::KeyUp  ? InputEvent::Kind::KeyUp
                     : c.kind == Kind::Expose ? InputEvent::Kind::Expose
                                              : InputEvent::Kind::Quit;
        event.keyCode = c.keyCode;
        pf_.backend().inject(event);
        injectedPending_ = true;
        ++next_;
        commandStarted_ = false;
        // The input is handled before the next command, which may want to see its effect.
        scriptDeadline_ = now;
        return std::nullopt;
      }
      case Kind::Shot: {
        std::string error;
        if (!pf_.window.saveScreenshot(pathFromUtf8(c.path), &error)) {
          std::fprintf(stderr, "zelmana: script line %d: %s\n", c.line, error.c_str());
          return kExitError;
        }
        break;
      }
      case Kind::Dump: {
        FileStatus status = writeOutputFile(pathFromUtf8(c.path), program_.dumpJson() + '\n');
        if (!status.ok()) {
          std::fprintf(stderr, "zelmana: script line %d: %s\n", c.line, status.message.c_str());
          return kExitError;
        }
        break;
      }
      case Kind::Ended:
        // The recorded run's watch found the piece ended here: this one does the same now.
        pf_.audio().pieceEndedNow();
        musicTick();
        if (recorder_) followTimer(lastEventAt_);
        pf_.present();
        break;
      case Kind::NextTick:
        if (pf_.total.enabled()) pf_.total.setNextDue(c.ms);
        if (recorder_) nextTickAt(c.ms);
        break;
      case Kind::Recorded:
      case Kind::Volume:
      case Kind::Saved:
        // Carried out before the run started; arriving on a pipe they come too late.
        if (stream_) {
          std::fprintf(stderr,
                       "zelmana: script -, line %d: a recording's first lines only work in a "
                       "script file\n",
                       c.line);
          return kExitUsage;
        }
        break;
      case Kind::Until: {
        if (!commandStarted_) {
          commandStarted_ = true;
          commandEnd_ = now + c.ms;
        }
        auto value = program_.dumpField(c.path);
        if (value && *value == c.value) break;
        if (now >= commandEnd_) {
          std::fprintf(stderr, "zelmana: script line %d: %s is still %s, not %s, after %s ms\n",
                       c.line, c.path.c_str(), value ? shortText(*value).c_str() : "unknown",
                       shortText(c.value).c_str(), jsonNumber(c.ms).c_str());
          return kExitUntilNotMet;
        }
        scriptDeadline_ = commandEnd_;
        return std::nullopt;
      }
    }
    ++next_;
    commandStarted_ = false;
  }
  return std::nullopt;
}

bool Runner::fireDueTicks() {
  // Each timer ticks at most once a batch, so that slow handlers cannot starve the keys.
  bool ranTotal = false, ranMidiw = false;
  for (;;) {
    double now = pf_.now();
    bool totalDue = !ranTotal && pf_.total.enabled() && pf_.total.nextDue() <= now;
    bool midiwDue = !ranMidiw && pf_.midiw.enabled() && pf_.midiw.nextDue() <= now;
    if (!totalDue && !midiwDue) break;
    // Scheduling first: a handler that sets the interval restarts the count from now.
    if (totalDue && (!midiwDue || pf_.total.nextDue() <= pf_.midiw.nextDue())) {
      const double due = pf_.total.nextDue();
      pf_.total.ticked(now);
      ranTotal = true;
      if (recorder_) {
        lastTickAt_ = shadow_.nextDue();
        shadow_.ticked(lastTickAt_);
        tickedSinceEvent_ = true;
      }
      pf_.setTickTime(due);
      program_.frameTick();
      pf_.setTickTime(std::nullopt);
      if (recorder_) {
        followTimer(lastTickAt_);
        followLateTicks();
      }
    } else if (!program_.musicTickNeeded()) {
      // Nothing for the watch to do up to now: those ticks pass, in step with the beat.
      pf_.midiw.skipPast(now);
    } else {
      const double due = pf_.midiw.nextDue();
      pf_.midiw.ticked(now);
      ranMidiw = true;
      pf_.setTickTime(due);
      musicTick();
      pf_.setTickTime(std::nullopt);
      if (recorder_) followTimer(lastEventAt_);
    }
  }
  return ranTotal || ranMidiw;
}

bool Runner::takeDroppedGame(const std::string& path) {
  namespace fs = std::filesystem;
  // A script decides everything a scripted run does, and replays the same on every machine.
  if (script_) {
    std::fprintf(stderr, "zelmana: %s was dropped on the window; a script run opens nothing\n",
                 path.c_str());
    return false;
  }
  std::error_code ec;
  fs::path dropped = fs::absolute(pathFromUtf8(path), ec);
  if (ec) dropped = pathFromUtf8(path);
  if (!fs::exists(dropped, ec)) {
    std::fprintf(stderr, "zelmana: %s was dropped on the window but cannot be found\n",
                 path.c_str());
    return false;
  }
  // The nearest folder at or above the drop that holds the game's files: a player may drop
  // the game folder, or any file or folder inside it.
  fs::path folder = fs::is_directory(dropped, ec) ? dropped : dropped.parent_path();
  for (;; folder = folder.parent_path()) {
    if (holdsGameFiles(folder)) break;
    if (folder == folder.parent_path()) {
      std::fprintf(stderr,
                   "zelmana: %s is not in a game folder: neither it nor a folder above it holds "
                   "the game's font or pictures; the game goes on\n",
                   utf8FromPath(dropped).c_str());
      return false;
    }
  }
  dropped_ = folder;
  return true;
}

void Runner::musicTick() {
  const uint64_t stopped = pf_.audio().stoppedReplies();
  if (!recorder_) {
    program_.musicTick();
    return;
  }
  // Whether the watch will find the piece ended is known only once it asked: the moment is
  // taken first, and written only when it did.
  const double at = recordTime();
  program_.musicTick();
  if (pf_.audio().stoppedReplies() != stopped) {
    lastEventAt_ = at;
    tickedSinceEvent_ = false;
    recorder_->event(at, "ended");
  }
}

// --- Recording ---------------------------------------------------------------------------------

void Runner::beginRecording() {
  // A headless replay starts its clock here, with the frame timer as it stands now.
  lastEventAt_ = std::round(pf_.now());
  lastTickAt_ = lastEventAt_;
  tickedSinceEvent_ = false;
  shadow_ = Timer(pf_.total.interval(), pf_.total.enabled());
  shadow_.setInterval(pf_.total.interval(), lastEventAt_);
  restartsSeen_ = pf_.total.restarts();
  enabledSeen_ = pf_.total.enabled();
  recorder_->begin(lastEventAt_);
}

double Runner::recordTime() {
  // Whole milliseconds after the last tick and before the next one of the replay's schedule:
  // as near the moment it came as that allows.
  double low = lastEventAt_;
  if (tickedSinceEvent_) low = std::max(low, std::floor(lastTickAt_) + 1);
  double high = std::numeric_limits<double>::infinity();
  if (shadow_.enabled()) high = std::max(low, std::ceil(shadow_.nextDue()) - 1);
  return std::clamp(std::round(pf_.now()), low, high);
}

void Runner::recordEvent(const std::string& line) {
  if (!recorder_) return;
  lastEventAt_ = recordTime();
  tickedSinceEvent_ = false;
  recorder_->event(lastEventAt_, line);
}

void Runner::followTimer(double at) {
  // A handler restarted or stopped the frame timer: the replay does it at the same moment.
  const Timer& total = pf_.total;
  if (total.restarts() == restartsSeen_ && total.enabled() == enabledSeen_) return;
  restartsSeen_ = total.restarts();
  enabledSeen_ = total.enabled();
  shadow_.setEnabled(total.enabled(), at);
  if (total.enabled()) shadow_.setInterval(total.interval(), at);
}

void Runner::followLateTicks() {
  if (!pf_.total.enabled() || !shadow_.enabled()) return;
  const double due = std::round(pf_.total.nextDue());
  if (std::abs(due - shadow_.nextDue()) <= 1) return;
  nextTickAt(due);
}

void Runner::nextTickAt(double due) {
  char text[40];
  std::snprintf(text, sizeof text, "nexttick %.0f", due);
  recordEvent(text);
  if (shadow_.enabled()) shadow_.setNextDue(due);
}

int Runner::shiftState() const {
  auto held = [&](int code) { return std::find(held_.begin(), held_.end(), code) != held_.end(); };
  return (held(VK_SHIFT) ? 1 : 0) | (held(VK_CONTROL) ? 2 : 0) | (held(0x12) ? 4 : 0);
}

void Runner::trackKey(int keyCode, bool down) {
  auto it = std::find(held_.begin(), held_.end(), keyCode);
  if (down && it == held_.end()) held_.push_back(keyCode);
  if (!down && it != held_.end()) held_.erase(it);
}

}  // namespace zel
