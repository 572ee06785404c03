// A run written down as it goes, as a script that replays it tick for tick headless.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/runner.h"

namespace zel {

// A short print of a game folder: 16 hexadecimal digits over the names and sizes of the files
// in its subfolders, where the game's data lives (the save files, the temporary music copy,
// screenshots and exported cards lie beside them or are left out).
std::string gameFolderPrint(const std::filesystem::path& gameDir);

// The start of a recording as this run would write it: the program's version, the game
// folder's print, the volumes and the save folder's files as they are now.
RecordingStart currentStart(const std::string& version, const std::filesystem::path& gameDir,
                            const std::filesystem::path& saveDir, int musicVolume, int soundVolume);

// Puts the save file and the font settings of a recording's start into `saveDir` (a file
// that was missing is deleted). False, and one line in `error`, when that fails.
bool restoreSaves(const RecordingStart& start, const std::filesystem::path& saveDir,
                  std::string* error);

class Recorder {
 public:
  // Creates (or empties) `path` for writing; nothing, and one line in `error`, when it cannot.
  static std::unique_ptr<Recorder> open(const std::string& path, RecordingStart start,
                                        std::vector<std::string> notes, std::string* error);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Writes the head once loading is over, the clock then reading `clock` ms.
  void begin(double clock);
  // One command at `at` ms on the replay's clock, after a wait from the one before.
  void event(double at, const std::string& line);
  // False once a line could not be written (the reason was given once on stderr).
  bool ok() const { return !failed_; }

 private:
  Recorder(std::FILE* file, std::string path, RecordingStart start, std::vector<std::string> notes)
      : file_(file), path_(std::move(path)), start_(std::move(start)), notes_(std::move(notes)) {}
  void writeLine(const std::string& line);

  std::FILE* file_;
  std::string path_;
  RecordingStart start_;
  std::vector<std::string> notes_;  // comment lines at the top
  double last_ = 0;
  bool failed_ = false;
};

}  // namespace zel
