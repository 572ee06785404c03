// What differs between the systems the program runs on, below the platform's own interface.
// Each function has one definition for each system, in a file named *_posix.cpp or
// *_win32.cpp; the build takes the files of the system it builds for.
#pragma once

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel::sys {

// The command line's arguments as UTF-8 (see programArguments in platform.h).
std::vector<std::string> programArguments(int argc, char** argv);

// The local time of a moment, for names made of dates.
std::tm localTime(std::time_t moment);

// The folder of the running program file; empty when it cannot be told.
std::filesystem::path executableDir();

// Where the player's data and settings live: $XDG_DATA_HOME and $XDG_CONFIG_HOME (or their
// defaults under the home folder) on POSIX systems, %APPDATA% on Windows. Empty when the
// environment names no such place.
std::filesystem::path userDataBase();
std::filesystem::path userConfigBase();

// True when the program can make files in `dir`.
bool canWriteIn(const std::filesystem::path& dir);

// The root of the drive an upper-case letter stands for; nothing when the letter stands for
// no folder.
std::optional<std::filesystem::path> driveRoot(char letter);

// SoundFonts to try, in order, when none is given.
std::vector<std::filesystem::path> soundFontPlaces();
// How the player gets one, for the warning when there is none.
std::string missingSoundFontAdvice();

// A font file for one of the two faces the program names, with the face's index inside a
// collection file. `what` says where it was found, for the one line that tells the player.
struct FaceFile {
  std::string file;  // UTF-8
  long index = 0;
  std::string what;  // the file, or words for it
};
// The face as the system has it; nothing when it is not there.
std::optional<FaceFile> systemFace(bool gothic);
// The stand-in for a face the system lacks (IPA P Gothic or IPA P Mincho), or any Japanese
// face; nothing when there is none.
std::optional<FaceFile> standInFace(bool gothic);
// The warning for a face the system lacks (`named` is the program's name for it), up to
// what is used instead.
std::string missingFaceText(bool gothic, std::string_view named);

// Opens `path` for writing from its start (made when missing), for a file written as the run
// goes; a pipe that nobody reads is not waited on. Null, with the system's reason, when it
// cannot be opened.
std::FILE* createForWriting(const std::filesystem::path& path, std::string* reason);

// Sends library messages (GLib's log, where there is one) to the program's warning channel.
// While `quiet` is set on a thread, messages from that thread are dropped.
void routeLibraryLog();
void setLibraryLogQuiet(bool quiet);

// Keeps the game-controller libraries that SDL has loaded in memory until the process ends.
// SDL lets go of them when its controllers stop; a thread of the library's own may still be
// running then, and would run into memory that is gone (seen under Wine, where it crashed the
// program as it closed). Nothing to do where there are none.
void keepControllerLibrariesLoaded();

// Sends what is written to stderr nowhere while it lives.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace zel::sys
