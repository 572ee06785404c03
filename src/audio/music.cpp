// Background music: one piece at a time on the sequencer under the alias "bgm", played from a
// hidden temporary copy in the save folder, and the watch that restarts or ends it.
#include "audio/music.h"

#include <system_error>

#include "app/form.h"

namespace zel {
namespace {

constexpr const char* kTemporaryMusic = "midi\\temporal.mid";

bool isAbsence(const FileStatus& status) {
  return status.code == kErrNotFound || status.code == kErrPathNotFound;
}

// Clears the attributes of the temporary copy and deletes it. A missing file is no failure;
// for any other, the reason, which the caller warns of before it goes on: a copy that stays
// behind costs only a file, and the piece can still play from the game folder.
std::optional<std::string> deleteTemporaryMusic(Platform& pf) {
  std::optional<std::filesystem::path> file = pf.saveFile(kTemporaryMusic);
  if (!file) return "the temporary music file has no place in the save folder";
  // Read-only is one of the attributes, and would refuse the delete.
  clearReadOnly(*file);
  setHidden(*file, false);
  FileStatus status = deleteFile(*file);
  if (status.ok() || isAbsence(status)) return std::nullopt;
  return status.message;
}

// Copies the piece to the temporary file and marks it hidden; the reason when it could not.
std::optional<std::string> copyToTemporaryMusic(Platform& pf, const std::filesystem::path& piece) {
  std::optional<std::filesystem::path> file = pf.saveFile(kTemporaryMusic);
  if (!file) return "the temporary music file has no place in the save folder";
  std::error_code ec;
  std::filesystem::create_directories(file->parent_path(), ec);
  FileStatus status = copyFile(piece, *file);
  if (!status.ok()) return status.message;
  setHidden(*file, true);
  return std::nullopt;
}

}  // namespace

bool isStoppedReply(std::string_view reply) {
  return reply.substr(0, 7) == "stopped";
}

void Form::Midiplay(const std::string& midinam, int 音楽リピート) {
  if (MusicPlaying) return;
  MusicRepeat = 音楽リピート == 1 ? 1 : 0;

  std::optional<std::filesystem::path> piece = pf.gameFile(midinam);
  if (!piece) {
    pf.warnOnce("music file " + midinam + " is outside the game folder");
    return;
  }
  // The piece plays from its temporary copy; when the old copy cannot be removed or the new
  // one cannot be written, it plays where it lies in the game folder. A missing piece is not
  // copied; opening it fails below and says so.
  // Without saves there is no copy: the player was told that nothing is written.
  std::optional<std::string> failure;
  if (pf.savesKept()) failure = deleteTemporaryMusic(pf);
  std::error_code ec;
  const bool exists = std::filesystem::exists(*piece, ec);
  if (!failure && exists && pf.savesKept()) failure = copyToTemporaryMusic(pf, *piece);
  if (failure) pf.warnOnce(*failure + "; music plays from the game folder");
  const bool copied = exists && !failure && pf.savesKept();
  // Named by its absolute host path, the command layer takes the piece as it is.
  const std::string openCommand =
      copied ? "open midi\\temporal.mid alias bgm"
             : "open \"" + utf8FromPath(std::filesystem::absolute(*piece, ec)) + "\" alias bgm";

  MusicPlaying = false;
  Audio& audio = pf.audio();
  if (int error = audio.sendCommand(openCommand, nullptr); error != 0) {
    // Without a SoundFont every piece fails to open; that was said once at start-up.
    if (error == kMciFileNotFound) pf.warnOnce("music file " + midinam + " not found");
    if (error == kMciInvalidFile) pf.warnOnce("music file " + midinam + " is not standard MIDI");
    return;
  }
  if (audio.sendCommand("play bgm notify", nullptr) == 0) {
    MusicPlaying = true;
    MusicFile = midinam;
  } else {
    audio.sendCommand("close bgm", nullptr);
  }
}

void Form::midistop() {
  if (!MusicPlaying) return;
  pf.audio().sendCommand("stop bgm", nullptr);
  pf.audio().sendCommand("close bgm", nullptr);
  MusicPlaying = false;
  MusicFile.clear();
  if (!pf.savesKept()) return;
  if (std::optional<std::string> failure = deleteTemporaryMusic(pf)) pf.warnOnce(*failure);
}

void Form::midiw_Timer() {
  if (!MusicPlaying) return;
  std::string reply;
  if (pf.audio().sendCommand("status bgm mode", &reply) != 0) return;
  if (!isStoppedReply(reply)) return;
  if (MusicRepeat == 1) {
    pf.audio().sendCommand("seek bgm to start", nullptr);
    pf.audio().sendCommand("play bgm notify", nullptr);
  } else {
    midistop();
  }
}

}  // namespace zel
