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
  // The SoundFont loads on a thread of its own, and the constructor waits for it this long
  // (see waitForSoundFont).
  int soundFontWaitMs = 50;
  // The music a piece keeps in memory (10.6 MB a minute), so that its repeats play without
  // the synth; a longer piece streams, and renders again for each repeat. At least 16 s.
  int maxTakeSeconds = 300;
};

// Error numbers of the sequencer's commands, after the classic MCI ones.
inline constexpr int kMciBadCommand = 259;    // unknown command or keyword
inline constexpr int kMciNotOpen = 263;       // no device open under that alias
inline constexpr int kMciNoSynth = 266;       // no SoundFont: the sequencer cannot play
inline constexpr int kMciFileNotFound = 275;  // the file cannot be read
inline constexpr int kMciAliasInUse = 289;    // a device is open under that alias already
inline constexpr int kMciInvalidFile = 296;   // not a standard MIDI file

class Audio {
 public:
  // `resolve` maps a game path named in a command ("midi\\temporal.mid") to a host path.
  Audio(AudioOptions options,
        std::function<std::optional<std::filesystem::path>(std::string_view)> resolve);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Waits until the SoundFont has loaded (or failed to), at most `ms`: a slower load never
  // delays the first frame (music then starts once it is ready). Below 0: waits for the whole
  // load, so music starts at the same (virtual) time on every machine, as headless runs need.
  void waitForSoundFont(int ms);

  // The sequencer's commands ("open F alias bgm", "play bgm notify", "status bgm mode",
  // "stop bgm", "close bgm", "seek bgm to start"): 0 on success, else an error number.
  // "status bgm mode" replies "playing" or "stopped". The file name of "open" is a game path,
  // or an absolute host path (quoted when it holds blanks).
  int sendCommand(std::string_view command, std::string* reply);
  // Plays a WAV file asynchronously on the one effect voice, replacing what it plays; an empty
  // path stops it. False when the file could not be played (the voice is then silent).
  bool playSound(const std::filesystem::path& file);

  // Mixes `frames` frames of interleaved stereo into `out`. Safe to call from the audio thread.
  void render(int16_t* out, int frames);

  // For an output that runs on a thread of its own and wants to sleep when it can.
  // True once the mix has gone silent (music, its reverb and the effect voice all over) and
  // stays so until a command starts a sound: meanwhile the output may be let go of.
  bool resting() const;
  // `soundComing` runs on the commanding thread before a command that starts a sound returns,
  // with nothing locked: an output that was let go of opens again there, so the sound's start is
  // not lost. `pieceEnded` runs on the rendering thread once the playing piece reaches its end.
  // Both may be empty.
  void setOutputHooks(std::function<void()> soundComing, std::function<void()> pieceEnded);
  // True while a piece plays whose end has not come: until the pieceEnded hook runs, "status"
  // can only say "playing". False whenever no such hook is set.
  bool endWillBeSignalled();

  // Replaying a recording: the end of a piece is no longer the synthesiser's to say but the
  // recording's, since the run it was made from heard its ends on the device's clock. A piece
  // then reports "stopped" only once pieceEndedNow() was called (and once per call).
  void setEndsFromScript(bool on);
  void pieceEndedNow();
  // How many times "status" has replied "stopped": a recording notes each as the moment the
  // piece ended.
  uint64_t stoppedReplies() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zel
