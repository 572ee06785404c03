// The command line of the program.
#pragma once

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
  bool help = false, version = false;
};

// Reads the arguments after the program's name. Nothing, and the reason in `error`, on a
// usage error.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args,
                                            std::string* error);

// The text of --help.
std::string usageText();

}  // namespace zel
