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

// Clears the hidden attribute of the temporary copy and deletes it. A missing file is no
// failure; any other failure is warned about once (the program goes on without the copy).
bool deleteTemporaryMusic(Platform& pf) {
  std::optional<std::filesystem::path> file = pf.saveFile(kTemporaryMusic);
  if (!file) return false;
  setHidden(*file, false);
  FileStatus status = deleteFile(*file);
  if (status.ok() || isAbsence(status)) return true;
  pf.warnOnce("cannot delete the temporary music file " + file->string() + ": " + status.message +
              "; music plays from the game folder");
  return false;
}

// Copies the piece to the temporary file and marks it hidden; false when it could not.
bool copyToTemporaryMusic(Platform& pf, const std::filesystem::path& piece) {
  std::optional<std::filesystem::path> file = pf.saveFile(kTemporaryMusic);
  if (!file) return false;
  std::error_code ec;
  std::filesystem::create_directories(file->parent_path(), ec);
  if (!copyFile(piece, *file).ok()) return false;
  setHidden(*file, true);
  return true;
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
  // one cannot be written, it plays where it lies in the game folder.
  std::string open = "open midi\\temporal.mid alias bgm";
  if (!deleteTemporaryMusic(pf) || !copyToTemporaryMusic(pf, *piece))
    open = "open \"" + piece->string() + "\" alias bgm";

  MusicPlaying = false;
  Audio& audio = pf.audio();
  if (int error = audio.sendCommand(open, nullptr); error != 0) {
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
  deleteTemporaryMusic(pf);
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
