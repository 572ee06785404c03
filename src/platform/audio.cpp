// Music on one FluidSynth synth behind a small MCI-style command layer, sound effects on one
// voice decoded by SDL, and the mixer of the two.
//
// Threads: commands and playSound come from the window's thread, render from the audio
// device's thread (or the window's thread in virtual time), and the SoundFont loads on a
// thread of its own. One mutex guards the synth, the open piece and the effect voice. Slow
// work (reading and decoding files, loading the SoundFont) happens outside it, so the audio
// thread waits at most for a short command.
//
// SoundFont: the loader thread builds the whole synth and publishes it when the SoundFont is
// in; until then music is silent and the open piece does not advance, so it starts from its
// beginning once the synth is ready and still lasts its true length.
#include "platform/audio.h"

#include <SDL.h>
#include <fluidsynth.h>
#include <glib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/limiter.h"

namespace zel {
namespace {

// Where Debian installs its General MIDI SoundFonts, in order of preference.
constexpr const char* kSoundFontPlaces[] = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf3/default-GM.sf3",
};

// Big SoundFonts (FluidR3_GM is 140 MB) load only their headers and fetch an instrument's
// samples when a piece first selects it: a load in tens of milliseconds instead of seconds.
// Small ones load whole, so no disk read ever happens on the audio thread.
constexpr std::uintmax_t kLargeSoundFontBytes = 32u << 20;

// The synth's master gain, 3.5 times FluidSynth's default: the sample game's pieces then play
// at -20 LUFS with TimGM6mb, the loudness of common game soundtracks, and peak between -11 and
// -5 dBFS (FluidR3_GM's loudest peaks are some 3 dB higher); the effects sit a few decibels
// above them, and the limiter catches an effect on top of a loud moment.
constexpr float kSynthGain = 0.7f;

// SoundFonts beyond this are not General MIDI banks a player would choose for this game.
constexpr std::uintmax_t kMaxSoundFontBytes = std::uintmax_t(2) << 30;

// Standard MIDI files of the game are a few kilobytes; anything this large is not one.
constexpr std::uintmax_t kMaxMidiBytes = 8u << 20;

// Frames mixed per pass of render (the stack buffer's size).
constexpr int kMixChunkFrames = 512;

// How long the synth keeps running after its last voice ended, so that the reverb dies away
// before it stops being rendered (and nothing of it is left to sound when music starts again).
constexpr int64_t kSynthTailFrames = 2 * kAudioRate;

// Nothing is ever cut off in one sample: a stop, a rewind or a close of the music, and an effect
// that another replaces or a stop ends, fade out over this long (5 ms) first. A cut sound
// that ends at once is heard as a click.
constexpr int kFadeFrames = kAudioRate / 200;

// The limiter on the mix: nothing above -1 dBFS leaves it; it comes down over 2 ms (its
// look-ahead, and the delay it adds) and lets go over 100 ms.
constexpr float kLimiterCeiling = 0.891f;
constexpr int kLimiterFrames = kAudioRate / 500;
constexpr double kLimiterReleaseMs = 100;

void quietFluidLog() {
  // FluidSynth reports damaged files and missing instruments on stderr; the program says
  // itself what matters to a player.
  for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fluid_set_log_function(level, nullptr, nullptr);
}

void warn(const std::string& text) {
  std::fprintf(stderr, "zelmana: %s\n", text.c_str());
}

// GLib's log, through which FluidSynth's SoundFont loaders complain. While a SoundFont loads,
// what they say is part of the failure the program reports in its own line; anything else is
// one line of the program's, once.
thread_local bool loadingSoundFont = false;

void libraryLog(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  if (loadingSoundFont || (level & (G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG)) != 0) return;
  static std::mutex saidMutex;
  static std::set<std::string> said;
  std::string text = std::string(domain ? domain : "library") + ": " + (message ? message : "");
  std::lock_guard lock(saidMutex);
  if (said.insert(text).second) warn(text);
}

void routeLibraryLog() {
  static std::once_flag once;
  std::call_once(once, [] { g_log_set_default_handler(libraryLog, nullptr); });
}

bool isFile(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec);
}

std::string findSoundFont(const AudioOptions& options) {
  if (!options.soundfont.empty()) {
    FileStatus status = checkRegularFile(options.soundfont, kMaxSoundFontBytes);
    if (status.ok()) return options.soundfont;
    if (status.code == kErrNotFound || status.code == kErrPathNotFound)
      warn("SoundFont " + options.soundfont + " not found; music is silent");
    else
      warn("no SoundFont: " + status.message + "; music is silent");
    return {};
  }
  for (const char* place : kSoundFontPlaces)
    if (isFile(place)) return place;
  warn("no SoundFont found (install timgm6mb-soundfont or give --soundfont FILE); music is silent");
  return {};
}

// Splits a command into words at blanks; double quotes keep blanks inside a word.
std::vector<std::string> splitCommand(std::string_view command) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < command.size()) {
    if (command[i] == ' ' || command[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    if (command[i] == '"') {
      size_t end = command.find('"', i + 1);
      if (end == std::string_view::npos) end = command.size();
      word = command.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      size_t end = command.find_first_of(" \t", i);
      if (end == std::string_view::npos) end = command.size();
      word = command.substr(i, end - i);
      i = end;
    }
    words.push_back(std::move(word));
  }
  return words;
}

// Command words compare without regard to case, as the classic command strings did.
bool sameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool readMidiFile(const std::filesystem::path& file, std::vector<unsigned char>& bytes,
                  int* error) {
  std::string read;
  FileStatus status = readWholeFile(file, kMaxMidiBytes, read);
  if (!status.ok()) {
    // A regular file that is refused is too large to be a piece; anything else cannot be read.
    *error = isFile(file) ? kMciInvalidFile : kMciFileNotFound;
    return false;
  }
  bytes.assign(read.begin(), read.end());
  const size_t size = bytes.size();
  // A standard MIDI file opens with its header chunk: at least one track, and a time base in
  // ticks a beat (the player knows no other, and with none its clock would stand still).
  // What follows is checked by the player, which plays what it can read of a damaged file.
  static constexpr unsigned char kHeader[] = {'M', 'T', 'h', 'd'};
  const bool headerOk =
      size >= 14 && std::equal(std::begin(kHeader), std::end(kHeader), bytes.begin());
  const unsigned tracks = headerOk ? unsigned(bytes[10] << 8 | bytes[11]) : 0;
  const unsigned division = headerOk ? unsigned(bytes[12] << 8 | bytes[13]) : 0;
  if (tracks == 0 || division == 0 || (division & 0x8000) != 0) {
    *error = kMciInvalidFile;
    return false;
  }
  return true;
}

// Sound effects and voices are seconds long; these bound what a damaged header can ask for.
constexpr std::uintmax_t kMaxWavBytes = 64u << 20;
constexpr double kMaxSoundSeconds = 300;

// Shortens every RIFF chunk that claims more bytes than the file holds, so a cut-short or
// damaged file plays what it holds instead of making the decoder reserve what it claims.
void clampRiffChunks(std::vector<unsigned char>& bytes) {
  auto read32 = [&](size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
  };
  auto write32 = [&](size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
  };
  if (bytes.size() < 12) return;
  write32(4, uint32_t(std::min<size_t>(read32(4), bytes.size() - 8)));
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const size_t room = bytes.size() - at - 8;
    const size_t size = std::min<size_t>(read32(at + 4), room);
    write32(at + 4, uint32_t(size));
    at += 8 + size + (size & 1);
  }
}

// Decodes a WAV file to 44.1 kHz interleaved stereo S16.
bool decodeWav(const std::filesystem::path& file, std::vector<int16_t>& samples) {
  std::string read;
  if (!readWholeFile(file, kMaxWavBytes, read).ok()) return false;
  std::vector<unsigned char> bytes(read.begin(), read.end());
  clampRiffChunks(bytes);

  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw) return false;
  SDL_AudioSpec spec;
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &data, &length)) return false;
  const int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
  const bool sane = spec.freq >= 1000 && spec.freq <= 384000 && frameBytes > 0 &&
                    double(length) / frameBytes / spec.freq <= kMaxSoundSeconds;
  SDL_AudioStream* stream =
      sane ? SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 2, kAudioRate)
           : nullptr;
  bool ok = stream && SDL_AudioStreamPut(stream, data, int(length)) == 0 &&
            SDL_AudioStreamFlush(stream) == 0;
  SDL_FreeWAV(data);
  if (ok) {
    const int available = SDL_AudioStreamAvailable(stream);
    samples.resize(size_t(available) / sizeof(int16_t));
    const int got = SDL_AudioStreamGet(stream, samples.data(), available);
    ok = got >= 0;
    samples.resize(ok ? size_t(got) / sizeof(int16_t) : 0);
  }
  if (stream) SDL_FreeAudioStream(stream);
  return ok;
}

int16_t toSample(float sample) {
  return int16_t(std::clamp(std::lrint(sample * 32767.0f), -32768L, 32767L));
}

// The gain of frame `i` of a fade that has `left` frames to go.
float fadeGain(int left, int i) {
  return float(std::max(0, left - i)) / float(kFadeFrames);
}

}  // namespace

struct Audio::Impl {
  // The open piece: the MCI device under its alias.
  struct Piece {
    std::string alias;
    std::vector<unsigned char> midi;
    bool playing = false;              // played and not yet stopped, rewound or ended
    fluid_player_t* player = nullptr;  // made when it first plays on a ready synth
    // The player's length in ticks once it has read the file; 0 before. FluidSynth walks
    // every event of every track to find it, too slow to ask on each watch tick.
    int totalTicks = 0;
    bool endSignalled = false;  // the pieceEnded hook has run for this play
  };
  enum class SynthState { Loading, Ready, Missing };
  // A cut of the music in progress: the synth fades out, and at the end of the fade it is
  // silenced (and reset, for a rewind or a close), the players that were let go are deleted,
  // and a piece played meanwhile starts. Then the synth's output fades back in: a stopped
  // piece's reverb may still ring, and must not come back with a jump.
  struct Cut {
    int outLeft = 0;  // frames of the fade out still to go; 0: no cut pending
    int inLeft = 0;   // frames of the fade back in still to go
    bool reset = false;
    bool pause = false;  // the open piece's player stops (and may resume) where it was
    int pauseTick = 0;   // when the stop came
    std::vector<fluid_player_t*> dropped;
  };

  std::function<std::optional<std::filesystem::path>(std::string_view)> resolve;
  float musicGain = 1;
  float soundGain = 1;
  std::thread loader;
  std::atomic<bool> resting{false};
  // The output's hooks: soundComing runs on the commanding thread (set and read there only),
  // pieceEndHook on the rendering thread, under the mutex.
  std::function<void()> soundComing;
  std::function<void()> pieceEndHook;

  std::mutex mutex;  // guards everything below
  std::condition_variable synthSettled;
  SynthState synthState = SynthState::Loading;
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  std::optional<Piece> piece;
  Cut cut;
  std::vector<int16_t> effect;  // the effect voice: interleaved stereo at 44.1 kHz
  size_t effectPos = 0;
  // Frames rendered since the synth last had something to play; from kSynthTailFrames on it
  // is silent and is not run, so an idle program does no synthesis.
  int64_t synthQuietFrames = kSynthTailFrames;
  std::vector<int16_t> fading;  // the effect that was cut, fading out over kFadeFrames
  size_t fadingPos = 0;
  int fadingLeft = 0;
  Limiter limiter{kLimiterCeiling, kLimiterFrames, kLimiterReleaseMs, kAudioRate};

  void loadSynth(const std::string& soundfont);
  bool makePlayer();
  bool startPlayer();
  void beginCut(bool reset);
  void endCut();
  void letGoOfPlayer();
  bool pieceEnded();
  bool synthIdle(int frames);
  void mixMusic(float* mix, int frames, bool synthRuns);
  void mixEffects(float* mix, int frames);
  int open(const std::vector<std::string>& words);
  int command(const std::vector<std::string>& words, std::string* reply);
};

void Audio::Impl::loadSynth(const std::string& soundfont) {
  fluid_settings_t* newSettings = new_fluid_settings();
  fluid_synth_t* newSynth = nullptr;
  if (newSettings) {
    fluid_settings_setnum(newSettings, "synth.sample-rate", kAudioRate);
    fluid_settings_setnum(newSettings, "synth.gain", kSynthGain);
    // The player would reset the synth where a piece's data ends, silencing every voice in
    // one sample; the sequencer's stop, rewind and close reset it themselves, after a fade.
    fluid_settings_setint(newSettings, "player.reset-synth", 0);
    std::error_code ec;
    if (std::filesystem::file_size(soundfont, ec) > kLargeSoundFontBytes && !ec)
      fluid_settings_setint(newSettings, "synth.dynamic-sample-loading", 1);
    newSynth = new_fluid_synth(newSettings);
  }
  loadingSoundFont = true;
  const bool loaded =
      newSynth && fluid_synth_sfload(newSynth, soundfont.c_str(), 1) != FLUID_FAILED;
  loadingSoundFont = false;
  if (newSynth && !loaded) {
    warn("SoundFont " + soundfont + " cannot be read; music is silent");
    delete_fluid_synth(newSynth);
    newSynth = nullptr;
  }
  if (!newSynth && newSettings) {
    delete_fluid_settings(newSettings);
    newSettings = nullptr;
  }
  {
    std::lock_guard lock(mutex);
    settings = newSettings;
    synth = newSynth;
    synthState = synth ? SynthState::Ready : SynthState::Missing;
    // A piece played while the SoundFont was loading starts now, or, without a synth to play
    // it, is stopped at once, and an output that waits for its end is told of it now: the
    // silent mix would never reach the end hook.
    if (piece && piece->playing && !(synth && startPlayer())) {
      piece->playing = false;
      if (pieceEndHook && !piece->endSignalled) {
        piece->endSignalled = true;
        pieceEndHook();
      }
    }
  }
  synthSettled.notify_all();
}

// Gives the open piece its player, from its beginning. Called with the mutex held.
bool Audio::Impl::makePlayer() {
  if (piece->player) return true;
  piece->player = new_fluid_player(synth);
  if (!piece->player) return false;
  if (fluid_player_add_mem(piece->player, piece->midi.data(), piece->midi.size()) != FLUID_OK) {
    delete_fluid_player(piece->player);
    piece->player = nullptr;
    return false;
  }
  return true;
}

// Starts or resumes the open piece on the synth; while a cut fades, the piece starts at its
// end. Called with the mutex held.
bool Audio::Impl::startPlayer() {
  if (!makePlayer()) return false;
  return cut.outLeft > 0 || fluid_player_play(piece->player) == FLUID_OK;
}

// Lets the synth's sound fade out; `reset` also resets every channel at the end, so nothing of
// the piece (a held pedal, a bent pitch) carries over. The players go on through the fade and
// are stopped at its end: a player that stops releases its notes at once, too fast for some
// instruments, which end in one sample. Called with the mutex held.
void Audio::Impl::beginCut(bool reset) {
  cut.reset = cut.reset || reset;
  // A fade already under way goes on from where it is.
  if (cut.outLeft == 0) cut.outLeft = std::max(1, kFadeFrames - cut.inLeft);
  cut.inLeft = 0;
}

// The fade out is over: silence, reset, and start what was played meanwhile. Called with the
// mutex held, from render.
void Audio::Impl::endCut() {
  for (fluid_player_t* player : cut.dropped) delete_fluid_player(player);
  cut.dropped.clear();
  if (cut.pause && piece && piece->player) {
    fluid_player_stop(piece->player);
    fluid_player_seek(piece->player, cut.pauseTick);
  }
  cut.pause = false;
  // In this order: a reset only releases the notes, and would undo an earlier sounds-off.
  if (cut.reset) fluid_synth_system_reset(synth);
  fluid_synth_all_sounds_off(synth, -1);
  cut.reset = false;
  cut.outLeft = 0;
  cut.inLeft = kFadeFrames;
  if (piece && piece->playing && !startPlayer()) piece->playing = false;
}

// Back to the start: the piece's player goes with the cut, and a later play makes a new one.
// Called with the mutex held.
void Audio::Impl::letGoOfPlayer() {
  if (!piece->player) return;
  beginCut(true);
  cut.dropped.push_back(piece->player);
  piece->player = nullptr;
  piece->totalTicks = 0;
}

// True when the playing piece has reached the end of its MIDI data, or can never sound
// because no SoundFont loaded. The player itself reports done only after the last notes and
// the reverb have died away (seconds later); the end of a piece is the tick of its last event.
// Called with the mutex held.
bool Audio::Impl::pieceEnded() {
  if (synthState == SynthState::Missing) return true;
  fluid_player_t* player = piece->player;
  // A piece played during a cut starts when the cut is over.
  if (!player || cut.outLeft > 0) return false;
  if (fluid_player_get_status(player) == FLUID_PLAYER_DONE) return true;
  // Both ticks are 0 until the player has read the file, on the first block it renders; a
  // file without events has a total of 0 and ends as soon as its clock moves.
  if (piece->totalTicks <= 0) piece->totalTicks = fluid_player_get_total_ticks(player);
  const int total = piece->totalTicks;
  const int current = fluid_player_get_current_tick(player);
  return current >= total && (total > 0 || current > 0);
}

// True when the synth has nothing to sound in the next `frames` frames and need not run: no
// piece plays, no voice sounds, and the reverb of the last one has died away. Called with the
// mutex held.
bool Audio::Impl::synthIdle(int frames) {
  if (synthState != SynthState::Ready) return true;
  // Only a playing piece starts voices: once the tail is over the synth stays silent. A cut
  // runs to its end, where it may start a piece.
  const bool sounding =
      (piece && piece->playing) || cut.outLeft > 0 || cut.inLeft > 0 ||
      (synthQuietFrames < kSynthTailFrames && fluid_synth_get_active_voice_count(synth) > 0);
  if (sounding) {
    synthQuietFrames = 0;
    return false;
  }
  if (synthQuietFrames >= kSynthTailFrames) return true;
  synthQuietFrames += frames;
  return false;
}

int Audio::Impl::open(const std::vector<std::string>& words) {
  if (words.size() != 4 || !sameWord(words[2], "alias")) return kMciBadCommand;
  {
    std::lock_guard lock(mutex);
    if (piece) return kMciAliasInUse;
    if (synthState == SynthState::Missing) return kMciNoSynth;
  }
  const std::filesystem::path named(words[1]);
  std::optional<std::filesystem::path> file =
      named.is_absolute() ? std::optional(named) : resolve(words[1]);
  if (!file) return kMciFileNotFound;
  std::vector<unsigned char> midi;
  int error = 0;
  if (!readMidiFile(*file, midi, &error)) return error;

  std::lock_guard lock(mutex);
  if (piece) return kMciAliasInUse;
  piece = Piece{words[3], std::move(midi)};
  return 0;
}

int Audio::Impl::command(const std::vector<std::string>& words, std::string* reply) {
  const std::string& verb = words[0];
  const size_t count = words.size();
  const bool known =
      (sameWord(verb, "play") && (count == 2 || (count == 3 && sameWord(words[2], "notify")))) ||
      (sameWord(verb, "status") && count == 3 && sameWord(words[2], "mode")) ||
      (sameWord(verb, "stop") && count == 2) || (sameWord(verb, "close") && count == 2) ||
      (sameWord(verb, "seek") && count == 4 && sameWord(words[2], "to") &&
       sameWord(words[3], "start"));
  if (!known) return kMciBadCommand;

  std::lock_guard lock(mutex);
  if (!piece || !sameWord(words[1], piece->alias)) return kMciNotOpen;
  if (piece->playing && pieceEnded()) piece->playing = false;

  if (sameWord(verb, "status")) {
    if (reply) *reply = piece->playing ? "playing" : "stopped";
  } else if (sameWord(verb, "play")) {
    if (synthState == SynthState::Missing) return kMciNoSynth;
    if (!piece->playing) {
      if (synthState == SynthState::Ready && !startPlayer()) return kMciInvalidFile;
      piece->playing = true;
      piece->endSignalled = false;
      resting = false;
    }
  } else if (sameWord(verb, "stop")) {
    // Keeps the position, so a later play resumes, and silences what sounds.
    if (piece->player) {
      beginCut(false);
      if (!cut.pause) cut.pauseTick = fluid_player_get_current_tick(piece->player);
      cut.pause = true;
    }
    piece->playing = false;
  } else if (sameWord(verb, "seek")) {
    // Back to the start: the next play begins on a fresh player.
    letGoOfPlayer();
    piece->playing = false;
  } else {  // close
    letGoOfPlayer();
    piece.reset();
  }
  return 0;
}

Audio::Audio(AudioOptions options,
             std::function<std::optional<std::filesystem::path>(std::string_view)> resolve)
    : impl_(std::make_unique<Impl>()) {
  impl_->resolve = std::move(resolve);
  impl_->musicGain = float(std::clamp(options.musicVolume, 0, 100)) / 100.0f;
  impl_->soundGain = float(std::clamp(options.soundVolume, 0, 100)) / 100.0f;
  quietFluidLog();
  routeLibraryLog();

  const std::string soundfont = findSoundFont(options);
  if (soundfont.empty()) {
    impl_->synthState = Impl::SynthState::Missing;
    return;
  }
  impl_->loader = std::thread([impl = impl_.get(), soundfont] { impl->loadSynth(soundfont); });
  waitForSoundFont(options.soundFontWaitMs);
}

void Audio::waitForSoundFont(int ms) {
  std::unique_lock lock(impl_->mutex);
  auto settled = [this] { return impl_->synthState != Impl::SynthState::Loading; };
  if (ms < 0)
    impl_->synthSettled.wait(lock, settled);
  else
    impl_->synthSettled.wait_for(lock, std::chrono::milliseconds(ms), settled);
}

Audio::~Audio() {
  if (impl_->loader.joinable()) impl_->loader.join();
  if (impl_->piece && impl_->piece->player) delete_fluid_player(impl_->piece->player);
  for (fluid_player_t* player : impl_->cut.dropped) delete_fluid_player(player);
  if (impl_->synth) delete_fluid_synth(impl_->synth);
  if (impl_->settings) delete_fluid_settings(impl_->settings);
}

int Audio::sendCommand(std::string_view command, std::string* reply) {
  if (reply) reply->clear();
  const std::vector<std::string> words = splitCommand(command);
  if (words.size() < 2) return kMciBadCommand;
  if (sameWord(words[0], "open")) return impl_->open(words);
  const int error = impl_->command(words, reply);
  if (error == 0 && sameWord(words[0], "play") && impl_->soundComing) impl_->soundComing();
  return error;
}

bool Audio::playSound(const std::filesystem::path& file) {
  std::vector<int16_t> samples;
  const bool played = !file.empty() && decodeWav(file, samples);
  {
    std::lock_guard lock(impl_->mutex);
    Impl& a = *impl_;
    // A sound that has begun to sound fades out beside the new one; one that has not sounded
    // yet is never heard. (Of two cut within one fade, only the later one fades.)
    if (a.effectPos > 0 && a.effectPos < a.effect.size()) {
      a.fading.swap(a.effect);
      a.fadingPos = a.effectPos;
      a.fadingLeft = kFadeFrames;
    }
    a.effect.swap(samples);
    a.effectPos = 0;
    if (played) a.resting = false;
  }
  if (played && impl_->soundComing) impl_->soundComing();
  // `samples` now holds a sound let go of; it is freed here, not on the audio thread.
  return file.empty() || played;
}

// The synth's output for `frames` frames (silence when it need not run), with any cut's fade;
// a cut whose fade ends inside the block takes effect there and the rest of the block is the
// synth after it.
void Audio::Impl::mixMusic(float* mix, int frames, bool synthRuns) {
  if (!synthRuns) {
    std::fill_n(mix, frames * 2, 0.0f);
    return;
  }
  int done = 0;
  while (done < frames) {
    float* at = mix + 2 * done;
    int n = frames - done;
    if (cut.outLeft > 0) n = std::min(n, cut.outLeft);
    fluid_synth_write_float(synth, n, at, 0, 2, at, 1, 2);
    if (cut.outLeft > 0) {
      for (int i = 0; i < n; ++i) {
        const float gain = fadeGain(cut.outLeft, i + 1);
        at[2 * i] *= gain;
        at[2 * i + 1] *= gain;
      }
      cut.outLeft -= n;
      if (cut.outLeft == 0) endCut();
    } else if (cut.inLeft > 0) {
      const int ramp = std::min(n, cut.inLeft);
      for (int i = 0; i < ramp; ++i) {
        const float gain = 1.0f - fadeGain(cut.inLeft, i);
        at[2 * i] *= gain;
        at[2 * i + 1] *= gain;
      }
      cut.inLeft -= ramp;
    }
    done += n;
  }
  for (int i = 0; i < frames * 2; ++i) mix[i] *= musicGain;
}

// Adds the effect voice, and the effect fading out after a cut, to the mix.
void Audio::Impl::mixEffects(float* mix, int frames) {
  const float scale = soundGain / 32768.0f;
  for (int i = 0; i < frames; ++i) {
    const float fade = fadeGain(fadingLeft, 1);
    for (int c = 0; c < 2; ++c) {
      float sample = 0;
      if (effectPos < effect.size()) sample += float(effect[effectPos++]);
      if (fadingLeft > 0 && fadingPos < fading.size()) sample += float(fading[fadingPos++]) * fade;
      mix[2 * i + c] += sample * scale;
    }
    if (fadingLeft > 0) --fadingLeft;
  }
}

void Audio::render(int16_t* out, int frames) {
  float mix[kMixChunkFrames * 2];
  std::lock_guard lock(impl_->mutex);
  Impl& a = *impl_;
  while (frames > 0) {
    const int n = std::min(frames, kMixChunkFrames);
    const bool synthRuns = !a.synthIdle(n);
    if (!synthRuns && a.effectPos >= a.effect.size() && a.fadingLeft == 0 && a.limiter.resting()) {
      // Nothing sounds at all: silence, without the mixing. A piece waiting for its SoundFont
      // will sound without a further command: the output must not rest meanwhile.
      std::fill_n(out, frames * 2, int16_t(0));
      a.resting = !(a.piece && a.piece->playing);
      return;
    }
    a.mixMusic(mix, n, synthRuns);
    a.mixEffects(mix, n);
    a.limiter.process(mix, n);
    for (int i = 0; i < n * 2; ++i) out[i] = toSample(mix[i]);
    out += n * 2;
    frames -= n;
  }
  if (a.pieceEndHook && a.piece && a.piece->playing && !a.piece->endSignalled && a.pieceEnded()) {
    a.piece->endSignalled = true;
    a.pieceEndHook();
  }
}

bool Audio::resting() const {
  return impl_->resting;
}

void Audio::setOutputHooks(std::function<void()> soundComing, std::function<void()> pieceEnded) {
  std::lock_guard lock(impl_->mutex);
  impl_->soundComing = std::move(soundComing);
  impl_->pieceEndHook = std::move(pieceEnded);
}

bool Audio::endWillBeSignalled() {
  std::lock_guard lock(impl_->mutex);
  const Impl& a = *impl_;
  return a.pieceEndHook && a.piece && a.piece->playing && !a.piece->endSignalled;
}

}  // namespace zel
