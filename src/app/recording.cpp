/*
 * Writes down a run so a headless replay can repeat it. gameFolderPrint hashes the sorted names
 * and sizes of the game's files; currentStart gathers that print, the version, the volumes and the
 * bytes of the two save files into a RecordingStart; restoreSaves writes those bytes back before a
 * replay. Recorder::open creates the file, begin writes the head and sets last_, and each event
 * after it is timed from last_. Every line goes through writeLine, which flushes and gives up for
 * good after the first failure.
 */
#include "app/recording.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "platform/files.h"
#include "platform/system.h"

namespace zel {

namespace {

// FNV-1a, 64 bits: a stable print of a short text, the same on every system the program runs
// on (no checksum library is).
uint64_t fnv1a(std::string_view text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    // Each byte is mixed in by xor first, then a multiply, in that order.
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// More files than any game folder holds: a print stops counting there.
constexpr size_t kMostPrintedFiles = 100000;

}  // namespace

std::string gameFolderPrint(const std::filesystem::path& gameDir) {
  namespace fs = std::filesystem;
  std::vector<std::string> entries;
  std::error_code ec;
  fs::recursive_directory_iterator it(gameDir, fs::directory_options::skip_permission_denied, ec);
  // increment(ec) sets ec instead of throwing, and an error ends the walk with what was gathered
  // so far.
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (entries.size() >= kMostPrintedFiles) break;
    // Depth 0 is the entries directly in gameDir.
    if (it.depth() == 0) continue;  // the top holds the save files, not the game's data
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc)) continue;
    const std::string name = fs::relative(it->path(), gameDir, fileEc).generic_string();
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // Compared in lowercase, so any spelling of the music copy or the screenshot folder is left
    // out; rfind at 0 is a prefix test.
    if (lower == "midi/temporal.mid" || lower.rfind("screenshots/", 0) == 0) continue;
    entries.push_back(name + '\t' + std::to_string(it->file_size(fileEc)));
  }
  // Sorting makes the print independent of the order the directory walk returns.
  std::sort(entries.begin(), entries.end());
  std::string all;
  for (const std::string& e : entries) all += e + '\n';
  char text[17];
  // Padded to 16 hexadecimal digits, the length isGamePrint requires; the buffer holds those and
  // the NUL.
  std::snprintf(text, sizeof text, "%016" PRIx64, fnv1a(all));
  return text;
}

RecordingStart currentStart(const std::string& version, const std::filesystem::path& gameDir,
                            const std::filesystem::path& saveDir, int musicVolume,
                            int soundVolume) {
  RecordingStart start;
  start.version = version;
  start.gamePrint = gameFolderPrint(gameDir);
  start.musicVolume = musicVolume;
  start.soundVolume = soundVolume;
  for (const char* name : {"D_System", "fontcfg.txt"}) {
    // A file the program could not read counts as missing, as it does for the program.
    std::string bytes;
    std::optional<std::filesystem::path> file = mapGamePath(saveDir, name);
    // A name mapGamePath refuses counts as missing too.
    if (file && readWholeFile(*file, kMaxSettingsFileBytes, bytes).ok())
      start.saved.emplace_back(name, bytes);
    else
      start.saved.emplace_back(name, std::nullopt);
  }
  return start;
}

bool restoreSaves(const RecordingStart& start, const std::filesystem::path& saveDir,
                  std::string* error) {
  for (const auto& [name, bytes] : start.saved) {
    std::optional<std::filesystem::path> file = mapGamePath(saveDir, name);
    if (!file) continue;
    FileStatus status = bytes ? writeOutputFile(*file, *bytes) : deleteFile(*file);
    const bool absent = status.code == kErrNotFound || status.code == kErrPathNotFound;
    // Deleting a file that is already absent is no error; a failed write always is.
    if (!status.ok() && (bytes || !absent)) {
      *error = "the replay cannot restore its save state: " + status.message;
      return false;
    }
  }
  return true;
}

std::unique_ptr<Recorder> Recorder::open(const std::string& path, RecordingStart start,
                                         std::vector<std::string> notes, std::string* error) {
  // Written as the run goes, line by line, so a crash leaves everything up to the last event.
  std::string reason;
  std::FILE* file = sys::createForWriting(pathFromUtf8(path), &reason);
  if (!file) {
    *error = "cannot write the recording " + path + ": " + reason;
    return nullptr;
  }
  return std::unique_ptr<Recorder>(new Recorder(file, path, std::move(start), std::move(notes)));
}

Recorder::~Recorder() {
  // A close failure is reported only when no write failure was, so stderr gets the reason once.
  if (file_ && std::fclose(file_) != 0 && !failed_)
    std::fprintf(stderr, "zelmana: cannot write the recording %s: %s\n", path_.c_str(),
                 std::strerror(errno));
}

void Recorder::writeLine(const std::string& line) {
  if (failed_) return;
  // After the first failure every later line is dropped.
  if (std::fputs((line + '\n').c_str(), file_) < 0 || std::fflush(file_) != 0) {
    failed_ = true;
    std::fprintf(stderr, "zelmana: cannot write the recording %s: %s\n", path_.c_str(),
                 std::strerror(errno));
  }
}

void Recorder::begin(double clock) {
  last_ = clock;
  writeLine("# zelmana recording: zelmana --headless --script FILE replays it");
  for (const std::string& note : notes_) writeLine("# " + note);
  char number[32];
  // Rounded to whole milliseconds.
  std::snprintf(number, sizeof number, "%.0f", clock);
  writeLine("recorded " + start_.version + " " + start_.gamePrint + " " + number);
  writeLine("volume " + std::to_string(start_.musicVolume) + " " +
            std::to_string(start_.soundVolume));
  // The three forms, missing, empty and hex, are the ones the script parser accepts after saved.
  for (const auto& [name, bytes] : start_.saved)
    writeLine("saved " + name + " " +
              (!bytes           ? std::string("missing")
               : bytes->empty() ? "empty"
                                : toHex(*bytes)));
}

void Recorder::event(double at, const std::string& line) {
  // For example, last_ 1000 and at 1250 write "wait 250" before the line; an at not past last_
  // writes no wait and leaves last_ as it is.
  if (at > last_) {
    char number[32];
    std::snprintf(number, sizeof number, "%.0f", at - last_);
    writeLine(std::string("wait ") + number);
    last_ = at;
  }
  writeLine(line);
}

}  // namespace zel
