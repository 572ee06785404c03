#include "app/options_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/platform.h"

namespace zel {

namespace {

// An options file is a dozen short lines; anything this large is not one.
constexpr size_t kMaxOptionsBytes = 1u << 20;

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string trim(const std::string& s) {
  size_t begin = 0, end = s.size();
  while (begin < end && isBlank(s[begin])) ++begin;
  while (end > begin && isBlank(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

// A comment starts at a '#' that begins the line or follows a blank, as in scripts, so that
// a file name may still hold one.
std::string withoutComment(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || isBlank(line[i - 1]))) return line.substr(0, i);
  return line;
}

bool given(const CommandLine& cl, const std::string& name) {
  return std::find(cl.given.begin(), cl.given.end(), name) != cl.given.end();
}

// "~/..." is the home folder, as a player writes it.
std::string expandHome(const std::string& path) {
  const char* home = std::getenv("HOME");
  if (path.rfind("~/", 0) == 0 && home && home[0] == '/') return home + path.substr(1);
  return path;
}

// "drive-e" or "drive-E": the folder for a bonus drive letter.
bool isDriveKey(const std::string& key) {
  return key.size() == 7 && key.rfind("drive-", 0) == 0 &&
         std::isalpha(static_cast<unsigned char>(key.back()));
}

// Sets one option of the file; the reason when its value is not one the option takes.
std::string setOption(CommandLine& cl, const std::string& key, const std::string& value) {
  if (key == "fullscreen") {
    static const char* const kYes[] = {"true", "yes", "on", "1"};
    static const char* const kNo[] = {"false", "no", "off", "0"};
    std::string lower = value;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (std::find(std::begin(kYes), std::end(kYes), lower) != std::end(kYes)) {
      cl.window.fullscreen = true;
    } else if (std::find(std::begin(kNo), std::end(kNo), lower) != std::end(kNo)) {
      cl.window.fullscreen = false;
    } else {
      return "fullscreen is true or false";
    }
    return {};
  }
  if (value.empty()) return key + " needs a value";
  // A path is cut short at a NUL byte by the system: it would name another folder or file.
  if ((key == "game-dir" || key == "soundfont") && value.find('\0') != std::string::npos)
    return key + " is a path, which cannot hold a NUL byte";
  if (key == "game-dir") {
    cl.gameDir = expandHome(value);
    return {};
  }
  if (key == "soundfont") {
    cl.audio.soundfont = expandHome(value);
    return {};
  }
  if (isDriveKey(key)) {
    cl.driveFolders[char(std::toupper(static_cast<unsigned char>(key.back())))] = expandHome(value);
    return {};
  }
  return applyNumberOption(cl, key, value);
}

}  // namespace

std::filesystem::path defaultOptionsFile() {
  const std::filesystem::path dir = userOptionsDir();
  return dir.empty() ? dir : dir / "zelmana.conf";
}

void applyOptionsText(const std::string& text, const std::string& file, CommandLine& cl,
                      std::vector<std::string>& warnings) {
  static const char* const kKeys[] = {"game-dir",  "scale",        "fullscreen",
                                      "soundfont", "music-volume", "sound-volume"};
  std::istringstream lines(text);
  std::string raw;
  for (int number = 1; std::getline(lines, raw); ++number) {
    const std::string line = trim(withoutComment(raw));
    if (line.empty()) continue;
    auto warn = [&](const std::string& reason) {
      warnings.push_back(file + " line " + std::to_string(number) + ": " + reason +
                         "; the line is ignored");
    };
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
      warn("not a setting (key = value)");
      continue;
    }
    const std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
    if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys) && !isDriveKey(key)) {
      warn(
          "unknown setting (the settings are game-dir, scale, fullscreen, soundfont, "
          "music-volume, sound-volume and drive-X)");
      continue;
    }
    if (given(cl, key)) continue;  // the command line wins
    CommandLine changed = cl;
    if (std::string reason = setOption(changed, key, value); !reason.empty()) {
      warn(reason);
      continue;
    }
    cl = std::move(changed);
  }
}

bool applyOptionsFile(const std::filesystem::path& file, bool mustExist, CommandLine& cl,
                      std::vector<std::string>& warnings, std::string* error) {
  const std::string name = utf8FromPath(file);
  auto cannot = [&](const std::string& why) {
    *error = "cannot read the options file " + name + ": " + why;
    return false;
  };
  std::string text;
  const FileStatus status = readWholeFile(file, kMaxOptionsBytes, text);
  if (!status.ok()) {
    if (!mustExist && (status.code == kErrNotFound || status.code == kErrPathNotFound)) return true;
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) return cannot("not a regular file");
    // The reason, without the file's name that the message starts with.
    const std::string prefix = "cannot read " + name + ": ";
    return cannot(status.message.rfind(prefix, 0) == 0 ? status.message.substr(prefix.size())
                                                       : status.message);
  }
  applyOptionsText(text, name, cl, warnings);
  return true;
}

}  // namespace zel
