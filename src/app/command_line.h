// The command line of the program.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zel {

struct CommandLine {
  std::string gameDir;  // empty: the default game folder
  std::string saveDir;  // empty: the default save folder
  WindowOptions window;
  AudioOptions audio;
  bool headless = false;
  std::string script;  // "-" reads standard input; empty: none
  std::string audioOut;
  std::string record;  // --record: where the run is written down as a script; empty: nowhere
  bool help = false, version = false;
  std::string configFile;  // --config: the options file to read instead of the usual one
  bool noConfig = false;   // --no-config: read none
  // Options file only: the folders for bonus drive letters (`drive-e = FOLDER`), by capital.
  std::map<char, std::filesystem::path> driveFolders;
  // The options the command line gave ("scale", "game-dir", ...): the options file does not
  // change them.
  std::vector<std::string> given;
};

// Sets the number option `name` ("scale", "music-volume", "sound-volume") from its text; the
// reason ("scale takes a whole number from 1 to 16") when the text is not one it takes.
std::string applyNumberOption(CommandLine& cl, const std::string& name, const std::string& value);

// Reads the arguments after the program's name. Nothing, and the reason in `error`, on a
// usage error.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args,
                                            std::string* error);

// The text of --help.
std::string usageText();

}  // namespace zel
