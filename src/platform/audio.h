// Music and sound output: a MIDI sequencer behind a small MCI-style command layer, a one-voice
// WAV player, and the mixer of the two (44.1 kHz, stereo, 16-bit).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zel {

inline constexpr int kAudioRate = 44100;

struct AudioOptions {
  std::string soundfont;  // empty: the first one found in the standard places
  int musicVolume = 100;  // 0..100
  int soundVolume = 100;  // 0..100
};

class Audio {
 public:
  // `resolve` maps a game path named in a command ("midi\\temporal.mid") to a host path.
  Audio(AudioOptions options,
        std::function<std::optional<std::filesystem::path>(std::string_view)> resolve);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // The sequencer's commands ("open F alias bgm", "play bgm notify", "status bgm mode",
  // "stop bgm", "close bgm", "seek bgm to start"): 0 on success, else an error number.
  // "status bgm mode" replies "playing" or "stopped".
  int sendCommand(std::string_view command, std::string* reply);
  // Plays a WAV file asynchronously on the one effect voice, replacing what it plays; an empty
  // path stops it. False when nothing could be played.
  bool playSound(const std::filesystem::path& file);

  // Mixes `frames` frames of interleaved stereo into `out`. Safe to call from the audio thread.
  void render(int16_t* out, int frames);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zel
