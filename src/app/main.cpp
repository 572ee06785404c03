// zelmana: the command line, then one run of the program in a window or headless.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <system_error>

#include "app/command_line.h"
#include "app/form.h"
#include "app/options_file.h"
#include "app/recording.h"
#include "app/report.h"
#include "app/runner.h"
#include "app/script_stream.h"
#include "platform/message_box.h"

namespace {

using namespace zel;

// Errors that end a run with a window are shown in a box too.
Reporter report([](const std::string& line) { showErrorBox("zelmana", line); });

void warning(const std::string& text) {
  report.warning(text);
}

int error(int status, const std::string& text) {
  return report.error(status, text);
}

// Scripts are typed by hand or written by another program; anything this large is not one.
constexpr size_t kMaxScriptBytes = 16u << 20;

// Reads the whole script from a file. A pipe or a terminal named as the file is read to its
// end (`--script <(...)`, `--script /dev/stdin`); a folder, or a file that keeps giving bytes,
// is refused.
std::optional<std::string> readScript(const std::string& name, std::string* reason) {
  auto refuse = [&](const std::string& why) -> std::optional<std::string> {
    *reason = "cannot read the script " + name + ": " + why;
    return std::nullopt;
  };
  const std::filesystem::path file = pathFromUtf8(name);
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) return refuse("it is a folder");
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) return refuse(std::strerror(errno ? errno : ENOENT));
  std::string text;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    if (text.size() + size_t(in.gcount()) > kMaxScriptBytes) return refuse("larger than 16 MB");
    text.append(buffer, size_t(in.gcount()));
  }
  if (in.bad()) return refuse("read error");
  return text;
}

// One run on the game folder of `cl`. A game folder dropped on the window ends it as the close
// button would and leaves that folder in `dropped`, for the next run.
int play(const CommandLine& cl, const std::optional<Script>& script,
         std::unique_ptr<PipeScript> pipeScript, std::filesystem::path* dropped);

// The save folder of a replay that was given none: made empty at the start, removed at the end.
struct ReplayFolder {
  std::filesystem::path path;
  bool make(std::string* reason) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) {
      *reason =
          "cannot make a save folder for the replay: no temporary folder (" + ec.message() + ")";
      return false;
    }
    // A new folder of a random name: one that exists already is never taken over.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      char name[40];
      std::snprintf(name, sizeof name, "zelmana-replay-%08x", static_cast<unsigned>(random()));
      if (std::filesystem::create_directory(base / name, ec)) {
        path = base / name;
        return true;
      }
      if (ec) break;
    }
    *reason = "cannot make a save folder for the replay in " + utf8FromPath(base) + ": " +
              (ec ? ec.message() : std::string("every name tried is taken"));
    return false;
  }
  ~ReplayFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

int run(const std::vector<std::string>& args) {
  std::string reason;
  auto cl = parseCommandLine(args, &reason);
  if (!cl) return error(kExitUsage, reason + " (see zelmana --help)");
  report.runWith(*cl);
  if (cl->help) {
    std::fputs(usageText().c_str(), stdout);
    return kExitOk;
  }
  if (cl->version) {
    std::printf("zelmana %s\n", ZELMANA_VERSION);
    return kExitOk;
  }
  // The player's options file fills in what the command line left unsaid.
  if (!cl->noConfig) {
    const bool named = !cl->configFile.empty();
    const std::filesystem::path file = named ? pathFromUtf8(cl->configFile) : defaultOptionsFile();
    std::vector<std::string> warnings;
    if (!file.empty() && !applyOptionsFile(file, named, *cl, warnings, &reason)) {
      if (named) return error(kExitUsage, reason);
      warning(reason);  // the usual file is only a convenience: the program still starts
    }
    for (const std::string& text : warnings) warning(text);
  }

  // A script file is read and checked before anything runs; standard input is read line by
  // line as the run goes, once the save folder is locked.
  std::optional<Script> script;
  std::unique_ptr<PipeScript> pipeScript;
  if (cl->script == "-") {
    pipeScript = PipeScript::open(0, &reason);  // standard input
    if (!pipeScript) return error(kExitUsage, reason);
  } else if (!cl->script.empty()) {
    auto text = readScript(cl->script, &reason);
    if (!text) return error(kExitUsage, reason);
    script = parseScript(*text, &reason);
    if (!script) return error(kExitUsage, "script " + cl->script + ", " + reason);
  }

  // A recording replays at its volumes, unless the command line gives others.
  if (const std::optional<RecordingStart> replay =
          script ? recordingStart(*script) : std::nullopt) {
    auto given = [&](const char* option) {
      return std::find(cl->given.begin(), cl->given.end(), option) != cl->given.end();
    };
    if (!given("music-volume")) cl->audio.musicVolume = replay->musicVolume;
    if (!given("sound-volume")) cl->audio.soundVolume = replay->soundVolume;
  }

  // A dropped game folder starts again here, in this process, with the same options: each
  // run owns everything it opened (lock, window, audio, the Form) and lets go of it on
  // returning, and the options file, the terminal and the pipes stay as they were.
  for (;;) {
    std::filesystem::path dropped;
    const int status = play(*cl, script, std::move(pipeScript), &dropped);
    if (dropped.empty()) return status;
    cl->gameDir = utf8FromPath(dropped);
  }
}

int play(const CommandLine& cl, const std::optional<Script>& script,
         std::unique_ptr<PipeScript> pipeScript, std::filesystem::path* dropped) {
  std::string reason;
  // A recording replays from the state it was made from, with the ends of the music where
  // the recorded run heard them.
  const std::optional<RecordingStart> replay = script ? recordingStart(*script) : std::nullopt;
  auto given = [&](const char* option) {
    return std::find(cl.given.begin(), cl.given.end(), option) != cl.given.end();
  };

  namespace fs = std::filesystem;
  std::error_code ec;
  PlatformOptions options;
  options.gameDir = cl.gameDir.empty() ? defaultGameDir() : pathFromUtf8(cl.gameDir);
  if (!fs::is_directory(options.gameDir, ec))
    return error(kExitError, "no game folder at " + utf8FromPath(options.gameDir));
  options.gameDir = fs::absolute(options.gameDir, ec);
  if (!holdsGameFiles(options.gameDir)) {
    return error(kExitError, utf8FromPath(options.gameDir) +
                                 " is not a game folder: it holds none of the game's font or "
                                 "pictures");
  }
  // The save folder is made on demand when the lock is taken.
  if (cl.saveDir.empty() && cl.gameDir.empty()) {
    // The bundled sample game: never into the tree it was installed in.
    options.saveDir = userSaveDir();
    if (options.saveDir.empty())
      return error(kExitError,
                   "no save folder: neither XDG_DATA_HOME nor HOME is set (give --save-dir DIR)");
  } else {
    options.saveDir =
        cl.saveDir.empty() ? defaultSaveDir(options.gameDir) : pathFromUtf8(cl.saveDir);
  }
  // A replay plays in a save folder of its own, so the player's saves stay as they are, unless
  // --save-dir names one.
  ReplayFolder replayFolder;
  if (replay && !given("save-dir")) {
    if (!replayFolder.make(&reason)) return error(kExitError, reason);
    options.saveDir = replayFolder.path;
  }
  options.saveDir = fs::absolute(options.saveDir, ec);
  options.window = cl.window;
  options.window.screenshotDir = utf8FromPath(options.saveDir / "screenshots");
  options.audio = cl.audio;
  options.headless = cl.headless;
  options.audioOut = cl.audioOut;
  options.driveFolders = cl.driveFolders;

  // One instance per save folder, decided before any window opens.
  auto lock = InstanceLock::acquire(options.saveDir, &reason);
  if (!lock) return error(kExitError, reason);
  if (!lock->savesKept()) {
    warning(reason);
    options.savesKept = false;
  }

  if (replay) {
    if (!options.savesKept)
      return error(kExitError, "the replay cannot restore its save state: " +
                                   options.saveDir.string() + " takes no files");
    if (!restoreSaves(*replay, options.saveDir, &reason)) return error(kExitError, reason);
    std::vector<std::string> differences;
    if (replay->version != ZELMANA_VERSION)
      differences.push_back("by zelmana " + replay->version + " (this is " + ZELMANA_VERSION + ")");
    if (replay->gamePrint != gameFolderPrint(options.gameDir))
      differences.push_back("on another game folder (its files differ in name or size)");
    if (!differences.empty()) {
      std::string text = "the recording " + cl.script + " was made ";
      for (size_t i = 0; i < differences.size(); ++i) text += (i ? " and " : "") + differences[i];
      warning(text + "; the replay may not follow it");
    }
  }

  // The recording begins with the state this run starts from.
  std::unique_ptr<Recorder> recorder;
  if (!cl.record.empty()) {
    std::vector<std::string> notes = {std::string("recorded ") +
                                      (cl.headless ? "headless" : "in a window") +
                                      " on the game folder " + options.gameDir.string()};
    if (!cl.audio.soundfont.empty()) notes.push_back("soundfont: " + cl.audio.soundfont);
    recorder = Recorder::open(cl.record,
                              currentStart(ZELMANA_VERSION, options.gameDir, options.saveDir,
                                           cl.audio.musicVolume, cl.audio.soundVolume),
                              std::move(notes), &reason);
    if (!recorder) return error(kExitError, reason);
  }

  if (pipeScript) pipeScript->start();

  // The SoundFont loads while the window opens.
  std::unique_ptr<Audio> audio = Platform::startAudio(options);
  std::unique_ptr<Backend> backend;
  if (cl.headless) {
    backend = makeHeadlessBackend(cl.audioOut, &reason, replay ? replay->clock : 0);
    if (!backend) return error(kExitError, reason);
  } else {
    backend = makeSdlBackend(options.window, &reason);
    if (!backend)
      return error(kExitError, "cannot open a window, no display (" + reason +
                                   "); run with --headless --script FILE, or under xvfb-run");
  }

  Platform platform(std::move(backend), options, std::move(audio));
  if (replay) platform.audio().setEndsFromScript(true);
  auto form = std::make_unique<Form>(platform);
  FormProgram program(*form);
  Runner runner(program, platform);
  runner.record(recorder.get());
  int status = kExitOk;
  if (pipeScript) {
    pipeScript->wakeWith([&platform] { platform.backend().wake(); });
    status = runner.run(*pipeScript);
    pipeScript.reset();  // no more waking of the window, which goes next
  } else {
    status = runner.run(script ? &*script : nullptr);
    *dropped = runner.droppedGame();
  }
  // Output that could not be written completely fails the run (the reason is on stderr).
  if (!platform.backend().finishOutput() && status == kExitOk) status = kExitError;
  if (recorder && !recorder->ok() && status == kExitOk) status = kExitError;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(programArguments(argc, argv));
  } catch (const std::exception& e) {
    return error(kExitError, e.what());
  }
}
