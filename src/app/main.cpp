// zelmana: the command line, then one run of the program in a window or headless.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <system_error>

#include "app/command_line.h"
#include "app/form.h"
#include "app/runner.h"

namespace {

using namespace zel;

void warning(const std::string& text) {
  std::fprintf(stderr, "zelmana: %s\n", text.c_str());
}

int error(int status, const std::string& text) {
  warning(text);
  return status;
}

std::optional<std::string> readScript(const std::string& name, std::string* reason) {
  std::ostringstream text;
  if (name == "-") {
    text << std::cin.rdbuf();
    return text.str();
  }
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    *reason = "cannot read the script " + name + ": " + std::strerror(errno);
    return std::nullopt;
  }
  text << in.rdbuf();
  return text.str();
}

int run(const std::vector<std::string>& args) {
  std::string reason;
  auto cl = parseCommandLine(args, &reason);
  if (!cl) return error(kExitUsage, reason + " (see zelmana --help)");
  if (cl->help) {
    std::fputs(usageText().c_str(), stdout);
    return kExitOk;
  }
  if (cl->version) {
    std::printf("zelmana %s\n", ZELMANA_VERSION);
    return kExitOk;
  }

  // The whole script is read and checked before anything runs.
  std::optional<Script> script;
  if (!cl->script.empty()) {
    auto text = readScript(cl->script, &reason);
    if (!text) return error(kExitUsage, reason);
    script = parseScript(*text, &reason);
    if (!script) return error(kExitUsage, "script " + cl->script + ", " + reason);
  }

  namespace fs = std::filesystem;
  std::error_code ec;
  PlatformOptions options;
  options.gameDir = cl->gameDir.empty() ? defaultGameDir() : fs::path(cl->gameDir);
  if (!fs::is_directory(options.gameDir, ec))
    return error(kExitError, "no game folder at " + options.gameDir.string());
  options.gameDir = fs::absolute(options.gameDir, ec);
  // The save folder is made on demand when the lock is taken.
  if (cl->saveDir.empty() && cl->gameDir.empty()) {
    // The bundled sample game: never into the tree it was installed in.
    options.saveDir = userSaveDir();
    if (options.saveDir.empty())
      return error(kExitError,
                   "no save folder: neither XDG_DATA_HOME nor HOME is set (give --save-dir DIR)");
  } else {
    options.saveDir = cl->saveDir.empty() ? defaultSaveDir(options.gameDir) : fs::path(cl->saveDir);
  }
  options.saveDir = fs::absolute(options.saveDir, ec);
  options.window = cl->window;
  options.audio = cl->audio;
  options.headless = cl->headless;
  options.audioOut = cl->audioOut;

  // One instance per save folder, decided before any window opens.
  auto lock = InstanceLock::acquire(options.saveDir, &reason);
  if (!lock) return error(kExitError, reason);
  if (!lock->savesKept()) {
    warning(reason);
    options.savesKept = false;
  }

  std::unique_ptr<Backend> backend;
  if (cl->headless) {
    backend = makeHeadlessBackend(cl->audioOut, &reason);
    if (!backend) return error(kExitError, reason);
  } else {
    backend = makeSdlBackend(cl->window, &reason);
    if (!backend)
      return error(kExitError, "cannot open a window, no display (" + reason +
                                   "); run with --headless --script FILE, or under xvfb-run");
  }

  Platform platform(std::move(backend), options);
  auto form = std::make_unique<Form>(platform);
  FormProgram program(*form);
  Runner runner(program, platform);
  return runner.run(script ? &*script : nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    return error(kExitError, e.what());
  }
}
