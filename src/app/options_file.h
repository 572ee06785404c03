// The player's options file: `key = value` lines in $XDG_CONFIG_HOME/zelmana/zelmana.conf,
// for players who start the program from a menu and cannot type options. The command line
// wins over it; the program never writes it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace zel {

// Where the options file is looked for: $XDG_CONFIG_HOME/zelmana/zelmana.conf, else
// ~/.config/zelmana/zelmana.conf (%APPDATA%\zelmana\zelmana.conf on Windows); empty when the
// environment says nowhere.
std::filesystem::path defaultOptionsFile();

// Fills in `cl` from the text of an options file what the command line left unsaid. A bad
// line is ignored with one warning naming `file` and the line, appended to `warnings`.
void applyOptionsText(const std::string& text, const std::string& file, CommandLine& cl,
                      std::vector<std::string>& warnings);

// The same from the file itself. A missing file is no options, unless `mustExist` (a file
// named with --config); then, as for one that cannot be read, the reason is in `error` and
// the result false.
bool applyOptionsFile(const std::filesystem::path& file, bool mustExist, CommandLine& cl,
                      std::vector<std::string>& warnings, std::string* error);

}  // namespace zel
