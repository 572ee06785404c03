/*
 * Turns the program's arguments into a CommandLine: each argument is either the game folder or a
 * --name option, whose value comes after '=' or as the next argument. parseCommandLine walks the
 * arguments once, sets fields and records each option it saw in `given`, then checks how the
 * options combine only after all arguments are read. Number options go through applyNumberOption,
 * whose reason comes back without the leading dashes so that the caller can add them.
 */
#include "app/command_line.h"

#include <charconv>

namespace zel {

namespace {

// Both the range check and its message use this bound, so the two always agree.
constexpr int kMaxScale = 16;

// Accepts only a text that is wholly one decimal integer within least..most. from_chars refuses an
// empty text, a leading '+' or space and an overflow, and the end check refuses trailing
// characters, so "3x" gives nothing, while "-5" parses and then fails a least of 0.
std::optional<int> parseInt(const std::string& s, int least, int most) {
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || value < least || value > most)
    return std::nullopt;
  return value;
}

}  // namespace

// Every name other than "scale" is read as a volume of 0..100, and it goes to the music volume
// only for "music-volume", to the sound volume otherwise. For example, "0" for scale gives the
// 1-to-16 reason, and "40" for sound-volume sets soundVolume to 40.
std::string applyNumberOption(CommandLine& cl, const std::string& name, const std::string& value) {
  if (name == "scale") {
    auto n = parseInt(value, 1, kMaxScale);
    if (!n) return "scale takes a whole number from 1 to " + std::to_string(kMaxScale);
    cl.window.scale = *n;
    return {};
  }
  auto n = parseInt(value, 0, 100);
  if (!n) return name + " takes a whole number from 0 to 100";
  (name == "music-volume" ? cl.audio.musicVolume : cl.audio.soundVolume) = *n;
  return {};
}

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args,
                                            std::string* error) {
  CommandLine cl;
  // Every usage error returns through here, so `error` must point somewhere; the partly filled
  // CommandLine is dropped.
  auto fail = [&](std::string reason) -> std::optional<CommandLine> {
    *error = std::move(reason);
    return std::nullopt;
  };
  // A bare "--" sets this, and from then on every argument is the game folder, even one that
  // starts with dashes.
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    // An argument is positional when it comes after "--", is shorter than two characters or does
    // not start with "--". Then a lone "-x" is refused as an unknown option, while "-" alone is a
    // folder name.
    if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0 || arg == "-") {
      if (arg.size() > 1 && arg[0] == '-' && !optionsEnded) return fail("unknown option " + arg);
      // The second-folder check comes before the empty-name check, so an empty second argument is
      // reported as a second folder.
      if (!cl.gameDir.empty()) return fail("only one game folder can be given (" + arg + ")");
      if (arg.empty()) return fail("the game folder is an empty name");
      cl.gameDir = arg;
      cl.given.push_back("game-dir");
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // --name=value and --name value are the same.
    std::string name = arg, value;
    bool inlineValue = false;
    // Only the first '=' splits the argument, so "--record=a=b" records to "a=b". The inline value
    // of "--scale=" is empty, and the empty-value check below refuses it.
    if (size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    // When no value was inline, this takes the next argument and moves i past it, whatever it
    // looks like, so in "--script --headless" the script is "--headless". After the last argument
    // there is nothing to take.
    auto needValue = [&]() -> bool {
      if (inlineValue) return true;
      if (i + 1 >= args.size()) return false;
      value = args[++i];
      return true;
    };
    // A flag written with "=" is not taken here; it falls through to the "takes no value" branch.
    auto noValue = [&]() { return !inlineValue; };

    if (name == "--help" && noValue()) {
      cl.help = true;
    } else if (name == "--version" && noValue()) {
      cl.version = true;
    } else if (name == "--fullscreen" && noValue()) {
      cl.window.fullscreen = true;
      cl.given.push_back("fullscreen");
    } else if (name == "--headless" && noValue()) {
      cl.headless = true;
    } else if (name == "--no-config" && noValue()) {
      cl.noConfig = true;
    } else if (name == "--help" || name == "--version" || name == "--fullscreen" ||
               name == "--headless" || name == "--no-config") {
      return fail(name + " takes no value");
    } else if (name == "--save-dir" || name == "--soundfont" || name == "--script" ||
               name == "--audio-out" || name == "--scale" || name == "--music-volume" ||
               name == "--sound-volume" || name == "--config" || name == "--record") {
      if (!needValue()) return fail(name + " needs a value");
      if (value.empty()) return fail(name + " needs a value");
      // A failed number check below returns at once, so recording the option first keeps nothing
      // wrong.
      cl.given.push_back(name.substr(2));
      if (name == "--config") {
        cl.configFile = value;
      } else if (name == "--save-dir") {
        cl.saveDir = value;
      } else if (name == "--soundfont") {
        cl.audio.soundfont = value;
      } else if (name == "--script") {
        cl.script = value;
      } else if (name == "--audio-out") {
        cl.audioOut = value;
      } else if (name == "--record") {
        cl.record = value;
      } else if (std::string reason = applyNumberOption(cl, name.substr(2), value);
                 !reason.empty()) {
        return fail("--" + reason);
      }
    } else {
      return fail("unknown option " + name);
    }
  }
  // Help and version return before any combination is checked, so "--help --audio-out x.wav" is
  // not an error.
  if (cl.help || cl.version) return cl;
  // These checks run after all arguments, so the order of the options does not matter. When
  // several rules are broken, only the first one in this order is reported.
  if (cl.noConfig && !cl.configFile.empty())
    return fail("--config and --no-config cannot both be given");
  if (!cl.audioOut.empty() && !cl.headless)
    return fail("--audio-out needs --headless (a window plays to the audio device)");
  if (cl.headless && cl.script.empty())
    return fail("--headless needs --script (nothing else would ever end the run)");
  return cl;
}

// The options listed here are the ones parseCommandLine accepts, so a new option there needs its
// line here too.
std::string usageText() {
  return R"(Usage: zelmana [GAME_DIR] [OPTIONS]

Plays the game in GAME_DIR (default: the sample game that comes with the program).
A game folder dropped on the window starts again on it with the same options.
Keys: the cursor keys, Enter and Shift; a left click (or a tap) is Enter, a right click
Shift. Alt+Enter switches between the window and the full screen; F12 saves a screenshot in
the save folder's screenshots/ and prints where.

Options:
  --save-dir DIR         keep the save file, the font settings and the temporary music copy
                         in DIR (default: the game folder when writable, else
                         $XDG_DATA_HOME/zelmana, ~/.local/share/zelmana; on Windows
                         %APPDATA%\zelmana)
  --scale N              enlarge the window N times, whole pixels (1-16, default 1)
  --fullscreen           fill the screen: the largest whole-pixel scale that fits, centred
                         on black
  --soundfont FILE       the General MIDI SoundFont for the music (default: the first one
                         installed of TimGM6mb and FluidR3_GM; on Windows the one in the
                         soundfont folder beside the program)
  --music-volume 0-100   music loudness (default 100)
  --sound-volume 0-100   sound-effect loudness (default 100)
  --headless             no window and no audio device; time is virtual and runs as fast as
                         the machine can (needs --script)
  --script FILE|-        play the commands of FILE, then end; - runs each command of
                         standard input as it arrives, until the input ends
  --audio-out FILE.wav   with --headless: write what would be heard to FILE.wav
                         (16-bit PCM, stereo, 44.1 kHz)
  --record FILE          write what reaches the program (keys, the ends of music pieces),
                         on its own clock, with the save state it started from, as a
                         script that zelmana --headless --script FILE replays tick for tick
                         (into a save folder of its own unless --save-dir is given)
  --config FILE          read the options file FILE instead of
                         $XDG_CONFIG_HOME/zelmana/zelmana.conf (~/.config/zelmana/...;
                         on Windows %APPDATA%\zelmana\zelmana.conf)
  --no-config            read no options file
  --version              print the version and end
  --help                 print this text and end

Script commands, one a line (# starts a comment):
  wait MS                let MS milliseconds pass
  down KEY | up KEY      key down (repeat it to model auto-repeat) / key up
  press KEY [MS]         down, wait MS (default 100), up
  shot FILE.png          save what a player sees (731 x 544)
  dump FILE.json         save the shared state as one JSON object
  until FIELD=VALUE [MS] let time pass until the dump field equals VALUE (strings without
                         quotes); exit status 3 after MS (default 60000)
  quit                   close the window as its close button does
  expose                 the window was uncovered: it is painted again
  ended                  the music piece has reached its end: the music watch acts on it
                         now (in a recording's replay, pieces end only here)
  nexttick MS            the frame timer's next tick comes at MS on the clock (a recorded
                         window's ticks came late)
A recording begins with these, before anything else:
  recorded VERSION PRINT MS   made by VERSION on a game folder with that print; the clock
                         starts at MS
  volume MUSIC SOUND     the volumes (the command line's win)
  saved D_System|fontcfg.txt HEX|empty|missing   the save file or font settings as the run
                         found them, written into the save folder before the run
KEY: Return Shift Left Up Right Down Space Escape Control Tab A-Z 0-9 F1-F12, or Code and
a virtual-key number (Code18 is Alt)

The options file holds "key = value" lines (# starts a comment) for game-dir, scale,
fullscreen (true or false), soundfont, music-volume and sound-volume; the command line wins.
drive-X = FOLDER (a letter X, either case) names the folder for the bonus pictures' drive X;
the environment variable ZELMANA_DRIVE_X wins over it, and a letter named nowhere is the
removable medium the desktop has mounted (the first by folder name when there are several).

Exit status: 0 the window was closed or the script ended; 1 an error; 2 a usage or script
error; 3 a script's until was not met in time. One instance runs per save folder.
)";
}

}  // namespace zel
