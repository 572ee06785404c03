// Music on a FluidSynth synth behind a small MCI-style command layer, sound effects on one
// voice decoded by SDL, and the mixer of the two.
//
// Threads: commands and playSound come from the window's thread, render from the audio
// device's thread (or the window's thread in virtual time), and a worker thread loads the
// SoundFont and then renders the open piece ahead into a take (see Take), which the mixer only
// reads. One mutex guards the open piece, the voices and the cut; the synth is the worker's
// alone. Slow work (reading and decoding files, loading the SoundFont, synthesis) happens
// outside the mutex, so the audio thread waits at most for a short command, or for frames the
// worker has not rendered yet.
//
// SoundFont: the worker builds the whole synth and publishes it when the SoundFont is in;
// until then music is silent and the open piece does not advance, so it starts from its
// beginning once the synth is ready and still lasts its true length.
#include "platform/audio.h"

#include <SDL.h>
#include <fluidsynth.h>
#include <pthread.h>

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
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/limiter.h"
#include "platform/system.h"

namespace zel {
namespace {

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

// Music is rendered ahead of the output on a worker thread, into a take of the whole piece
// kept in memory (10.6 MB a minute) so that every repeat plays without the synth. The first
// frames of a piece come in a small batch, so that it starts at once; then the worker renders
// on to the end of the piece without a pause, a second a batch. One run costs less than the
// same work spread over the piece: rendering a second at a time with a second's sleep between
// took 2.1 % of a core for the title's piece where one run took 1.8 % (the caches and the
// clock of a core woken once a second are cold). A piece that streams (longer than a take)
// stays between kWakeLeadFrames and kLeadFrames ahead of the mixer.
constexpr int64_t kTakeChunkFrames = kAudioRate;
constexpr int64_t kFirstBatchFrames = 4096;
constexpr int64_t kLeadFrames = 3 * kAudioRate;
constexpr int64_t kWakeLeadFrames = 2 * kAudioRate;
// Far from a piece's end the synth renders this many frames a call: the end is looked for in
// the synth's own blocks only where it may come.
constexpr int kLongStepFrames = 4096;
// A take holds at most AudioOptions::maxTakeSeconds; a longer piece streams through that
// memory as a ring, kept only a few seconds ahead, and renders again for each repeat. The ring
// must hold the lead, a batch and a piece's dying sound after its end.
constexpr int64_t kMinTakeChunks = 16;
// Samples of a take are stored at half scale: up to twice full scale fits.
constexpr float kTakeScale = 16384.0f;
// A note held past the piece's end is cut off this long after it (a take must end somewhere;
// the music watch restarts or closes a piece within a tick of its end).
constexpr int64_t kTailLimitFrames = 10 * kAudioRate;
// Takes of closed pieces kept for a later open: the last two until a piece opens, then the
// one before it.
constexpr size_t kKeptTakes = 2;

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

bool isFile(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec);
}

std::string findSoundFont(const AudioOptions& options) {
  if (!options.soundfont.empty()) {
    FileStatus status = checkRegularFile(pathFromUtf8(options.soundfont), kMaxSoundFontBytes);
    if (status.ok()) return options.soundfont;
    if (status.code == kErrNotFound || status.code == kErrPathNotFound)
      warn("SoundFont " + options.soundfont + " not found; music is silent");
    else
      warn("no SoundFont: " + status.message + "; music is silent");
    return {};
  }
  for (const auto& place : sys::soundFontPlaces())
    if (isFile(place)) return utf8FromPath(place);
  warn("no SoundFont found (" + sys::missingSoundFontAdvice() +
       " or give --soundfont FILE); music is silent");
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

// Command words compare without regard to case.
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

// The most ticks a second a standard MIDI file's clock can run at: its time base over the
// shortest beat among its tempo events (and the default beat of 0.5 s); 0 when that cannot be
// told (an unreadable event, a beat of 0).
double fastestTicksPerSecond(const std::vector<unsigned char>& midi) {
  const size_t size = midi.size();
  const double division = double(midi[12] << 8 | midi[13]);
  uint32_t shortestBeat = 500000;  // microseconds
  size_t at = 8 + (uint32_t(midi[4]) << 24 | uint32_t(midi[5]) << 16 | uint32_t(midi[6]) << 8 |
                   uint32_t(midi[7]));
  auto number = [&](size_t& pos, uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4 && pos < size; ++i) {
      const unsigned char byte = midi[pos++];
      value = value << 7 | (byte & 0x7f);
      if (byte < 0x80) return true;
    }
    return false;
  };
  while (at + 8 <= size) {
    const uint32_t length = uint32_t(midi[at + 4]) << 24 | uint32_t(midi[at + 5]) << 16 |
                            uint32_t(midi[at + 6]) << 8 | uint32_t(midi[at + 7]);
    const size_t end = std::min(size, at + 8 + size_t(length));
    size_t pos = at + 8;
    unsigned char status = 0;
    while (pos < end) {
      uint32_t delta = 0, skip = 0;
      if (!number(pos, delta) || pos >= end) return 0;
      const unsigned char first = midi[pos];
      if (first == 0xff) {
        if (pos + 2 > end) return 0;
        const unsigned char kind = midi[pos + 1];
        pos += 2;
        if (!number(pos, skip)) return 0;
        if (kind == 0x51 && skip == 3 && pos + 3 <= end)
          shortestBeat = std::min(shortestBeat, uint32_t(midi[pos]) << 16 |
                                                    uint32_t(midi[pos + 1]) << 8 | midi[pos + 2]);
      } else if (first == 0xf0 || first == 0xf7) {
        ++pos;
        if (!number(pos, skip)) return 0;
      } else {
        if (first & 0x80) {
          status = first;
          ++pos;
        } else if (status == 0) {
          return 0;
        }
        skip = (status & 0xf0) == 0xc0 || (status & 0xf0) == 0xd0 ? 1 : 2;
      }
      pos += skip;
    }
    at = end;
  }
  return shortestBeat == 0 ? 0 : division * 1e6 / shortestBeat;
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

// A piece rendered ahead: its PCM from its first frame, kept so that every repeat plays from
// memory. The worker thread appends; the mixer reads what has been published (`rendered`).
// Samples are 16-bit at half scale: the synth's peaks may pass full scale before the limiter,
// and 16 bits keep a minute of music in 10 MB where floats would take 21 MB.
struct Take {
  Take(std::vector<unsigned char> midiData, size_t chunkCount)
      : midi(std::move(midiData)), chunks(chunkCount) {}

  const std::vector<unsigned char> midi;
  // One second of frames each. A piece longer than them all streams: the chunks become a ring
  // that the worker fills only a few seconds ahead of the mixer, and a repeat renders again.
  std::vector<std::unique_ptr<int16_t[]>> chunks;
  std::atomic<int64_t> rendered{0};  // frames ready to be read
  // From this frame on the piece counts as ended (its last event has been played); -1 until
  // the worker has got that far.
  std::atomic<int64_t> endFrame{-1};
  std::atomic<bool> complete{false};   // the sound has died away: silence after `rendered`
  std::atomic<bool> cancelled{false};  // no longer rendered: what is missing is silence
  std::atomic<int64_t> readPos{0};     // where the mixer reads: the worker keeps ahead of it
  // Heard to its end once: the rest (the dying sound after the end) renders at once, so a
  // repeat from memory does not wake the worker again.
  std::atomic<bool> endReached{false};

  int64_t capacity() const { return int64_t(chunks.size()) * kTakeChunkFrames; }
  bool startIsKept() const { return rendered.load() <= capacity(); }
  // Rendered without a pause up to here: a batch's last step then still ends inside the
  // memory, and never on first frames that the mixer has not read.
  int64_t eagerLimit() const { return capacity() - kLongStepFrames; }
  int16_t* frame(int64_t at) const {
    return chunks[size_t(at / kTakeChunkFrames) % chunks.size()].get() +
           2 * (at % kTakeChunkFrames);
  }
};

}  // namespace

struct Audio::Impl {
  // The open piece: the MCI device under its alias.
  struct Piece {
    std::string alias;
    std::shared_ptr<Take> take;
    bool playing = false;       // played and not yet stopped, rewound or ended
    bool endSignalled = false;  // the pieceEnded hook has run for this play
  };
  enum class SynthState { Loading, Ready, Missing };
  // What the music output plays: a take, from `pos`. It may outlive its piece by a fade.
  struct Voice {
    std::shared_ptr<Take> take;
    int64_t pos = 0;
    bool running = false;  // advancing: the piece plays, or its last sound dies away
  };
  // A cut of the music in progress: the voice fades out, and at the end of the fade it is
  // silenced (and rewound, for a rewind or a close), and a piece played meanwhile starts.
  // Then the music fades back in: a stopped piece's echo may still ring, and must not come
  // back with a jump.
  struct Cut {
    int outLeft = 0;  // frames of the fade out still to go; 0: no cut pending
    int inLeft = 0;   // frames of the fade back in still to go
    bool rewind = false;
    bool pause = false;    // the voice stops (and may resume) where it was
    int64_t pausePos = 0;  // when the stop came
  };

  std::function<std::optional<std::filesystem::path>(std::string_view)> resolve;
  float musicGain = 1;
  float soundGain = 1;
  size_t takeChunks = kMinTakeChunks;  // the chunks of one take: its memory
  std::thread worker;                  // loads the SoundFont, then renders ahead
  std::atomic<bool> resting{false};
  // The output's hooks: soundComing runs on the commanding thread (set and read there only),
  // pieceEndHook on the rendering thread, under the mutex.
  std::function<void()> soundComing;
  std::function<void()> pieceEndHook;
  std::atomic<uint64_t> stoppedReplies{0};

  // The worker's side. The mixer may wait here for frames (with `mutex` held), so the worker
  // never takes `mutex` while it renders.
  std::mutex workMutex;                  // guards `job` and `quit`
  std::condition_variable workWanted;    // the worker sleeps on it
  std::condition_variable workProgress;  // the mixer waits on it for frames
  std::shared_ptr<Take> job;             // the take to render ahead
  std::atomic<bool> quit{false};
  // The worker's own (touched on its thread only, once the synth is ready).
  fluid_player_t* player = nullptr;
  std::shared_ptr<Take> rendering;  // the take the synth renders now
  int totalTicks = 0;               // the player's length in ticks once known
  int longStepTicks = 0;            // the most ticks a long step can pass; 0: no long steps
  int64_t quietFrames = 0;          // frames since the last voice ended, after the piece's end

  std::mutex mutex;  // guards everything below
  std::condition_variable synthSettled;
  SynthState synthState = SynthState::Loading;
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  std::optional<Piece> piece;
  Voice voice;
  bool endsFromScript = false;  // a recording says when a piece ends
  bool endTold = false;         // it has said so for the playing piece
  Cut cut;
  // Whole takes of pieces closed lately, the latest first, so that going back and forth
  // between two screens does not render their music again.
  std::vector<std::shared_ptr<Take>> kept;
  // Takes let go of while the mixer may still read them: freed by a command, never on the
  // audio thread.
  std::vector<std::shared_ptr<Take>> retired;
  std::vector<int16_t> effect;  // the effect voice: interleaved stereo at 44.1 kHz
  size_t effectPos = 0;
  std::vector<int16_t> fading;  // the effect that was cut, fading out over kFadeFrames
  size_t fadingPos = 0;
  int fadingLeft = 0;
  Limiter limiter{kLimiterCeiling, kLimiterFrames, kLimiterReleaseMs, kAudioRate};

  void loadSynth(const std::string& soundfont);
  void renderAhead();
  bool needsWork(const Take& take) const;
  void startTake(const std::shared_ptr<Take>& take);
  void renderBatch(Take& take, int64_t frames);
  void setJob(const std::shared_ptr<Take>& take);
  void letGoOfTake(std::shared_ptr<Take> take);
  void takeRetired(std::vector<std::shared_ptr<Take>>& freed);
  void beginCut(bool rewind);
  void endCut();
  bool voiceStarted() const;
  bool pieceEnded() const;
  bool musicRuns() const;
  void readVoice(float* out, int frames);
  void mixMusic(float* mix, int frames);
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
    // one sample; the piece's sound dies away by itself, and a cut fades it.
    fluid_settings_setint(newSettings, "player.reset-synth", 0);
    // Only the worker thread ever calls the synth: its calls need no lock.
    fluid_settings_setint(newSettings, "synth.threadsafe-api", 0);
    std::error_code ec;
    if (std::filesystem::file_size(pathFromUtf8(soundfont), ec) > kLargeSoundFontBytes && !ec)
      fluid_settings_setint(newSettings, "synth.dynamic-sample-loading", 1);
    newSynth = new_fluid_synth(newSettings);
  }
  sys::setLibraryLogQuiet(true);
  const bool loaded =
      newSynth && fluid_synth_sfload(newSynth, soundfont.c_str(), 1) != FLUID_FAILED;
  sys::setLibraryLogQuiet(false);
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
    // A piece played while the SoundFont was loading starts now (its take is the worker's
    // job already), or, without a synth to play it, is stopped at once, and an output that
    // waits for its end is told of it now: the silent mix would never reach the end hook.
    if (!synth && piece && piece->playing) {
      piece->playing = false;
      voice.running = false;
      if (pieceEndHook && !piece->endSignalled) {
        piece->endSignalled = true;
        pieceEndHook();
      }
    }
  }
  synthSettled.notify_all();
}

// The worker's loop, once the synth is ready: renders the job's take ahead of the mixer.
void Audio::Impl::renderAhead() {
  for (;;) {
    std::shared_ptr<Take> take;
    {
      std::unique_lock lock(workMutex);
      workWanted.wait(lock, [&] { return quit || (job && needsWork(*job)); });
      if (quit) break;
      take = job;
    }
    if (take != rendering) startTake(take);
    // The first frames soon, so that the piece starts at once; then on, a second a batch.
    const int64_t rendered = take->rendered;
    int64_t batch = rendered == 0 ? kFirstBatchFrames : kTakeChunkFrames;
    if (rendered < take->eagerLimit()) batch = std::min(batch, take->eagerLimit() - rendered);
    renderBatch(*take, batch);
  }
  if (player) delete_fluid_player(player);
  player = nullptr;
}

// True while `take` wants frames: it is not complete, and it still fits in memory, or the
// mixer is less than the lead behind (or has heard the piece's end, and the rest is rendered
// at once).
// Called with workMutex held.
bool Audio::Impl::needsWork(const Take& take) const {
  return !take.complete && !take.cancelled &&
         (take.rendered < take.eagerLimit() || take.rendered - take.readPos < kLeadFrames ||
          take.endReached);
}

// The synth starts `take` from silence and from the state it had when it was made: every take
// of a piece is then the same, sample for sample. A reset is not enough for that (a piece
// played after one does not come out the same, sample for sample), so each take after the first
// gets a new synth, with the SoundFont moved over instead of loaded again. On the worker thread,
// which owns the synth once it is ready.
void Audio::Impl::startTake(const std::shared_ptr<Take>& take) {
  if (player) {
    fluid_player_stop(player);
    delete_fluid_player(player);
    player = nullptr;
  }
  fluid_synth_all_sounds_off(synth, -1);
  if (rendering) {
    fluid_sfont_t* font = fluid_synth_get_sfont(synth, 0);
    fluid_synth_t* fresh = font ? new_fluid_synth(settings) : nullptr;
    if (fresh && fluid_synth_remove_sfont(synth, font) == FLUID_OK) {
      if (fluid_synth_add_sfont(fresh, font) != FLUID_FAILED) {
        delete_fluid_synth(synth);
        synth = fresh;
        fresh = nullptr;
      } else {
        fluid_synth_add_sfont(synth, font);
      }
    }
    if (fresh) {
      // No new synth: the old one, reset, plays on (its effects may differ a little).
      delete_fluid_synth(fresh);
      fluid_synth_system_reset(synth);
      fluid_synth_all_sounds_off(synth, -1);
    }
  }
  rendering = take;
  totalTicks = 0;
  const double fastest = fastestTicksPerSecond(take->midi);
  longStepTicks = fastest > 0 ? int(std::ceil(fastest * 2 * kLongStepFrames / kAudioRate)) + 2 : 0;
  quietFrames = 0;
  player = new_fluid_player(synth);
  if (player && (fluid_player_add_mem(player, take->midi.data(), take->midi.size()) != FLUID_OK ||
                 fluid_player_play(player) != FLUID_OK)) {
    delete_fluid_player(player);
    player = nullptr;
  }
  if (!player) {
    // Nothing can be played: the piece ends where it starts.
    take->endFrame = 0;
    take->complete = true;
  }
}

// Renders up to `frames` more frames of `take`, in the synth's own blocks: after each, the
// piece's end is looked for, where a player of the device's blocks would have seen it. On the
// worker thread.
void Audio::Impl::renderBatch(Take& take, int64_t frames) {
  const int fine = fluid_synth_get_internal_bufsize(synth);
  std::vector<float> mix(size_t(std::max(fine, kLongStepFrames)) * 2);
  int64_t at = take.rendered;
  const int64_t stop = at + frames;
  int64_t published = at;
  auto publish = [&] {
    take.rendered.store(at);
    published = at;
    { std::lock_guard lock(workMutex); }
    workProgress.notify_all();
  };
  while (at < stop && !take.complete && !take.cancelled && !quit) {
    // Long steps once the player has read the piece, while its end is more ticks away than a
    // long step can pass (at the piece's fastest tempo, with room to spare).
    int block = fine;
    if (take.endFrame < 0 && longStepTicks > 0 && totalTicks > 0 && kLongStepFrames % fine == 0 &&
        fluid_player_get_status(player) == FLUID_PLAYER_PLAYING &&
        totalTicks - fluid_player_get_current_tick(player) > longStepTicks)
      block = kLongStepFrames;
    for (int64_t first : {at, at + block - 1}) {
      std::unique_ptr<int16_t[]>& chunk =
          take.chunks[size_t(first / kTakeChunkFrames) % take.chunks.size()];
      if (!chunk) chunk = std::make_unique<int16_t[]>(size_t(kTakeChunkFrames) * 2);
    }
    fluid_synth_write_float(synth, block, mix.data(), 0, 2, mix.data(), 1, 2);
    for (int done = 0; done < block;) {
      // The synth's block may straddle two chunks.
      const int n =
          int(std::min<int64_t>(block - done, kTakeChunkFrames - (at + done) % kTakeChunkFrames));
      int16_t* out = take.frame(at + done);
      for (int i = 0; i < 2 * n; ++i)
        out[i] = int16_t(
            std::clamp(std::lrint(mix[size_t(2 * done + i)] * kTakeScale), -32768L, 32767L));
      done += n;
    }
    at += block;

    if (take.endFrame < 0) {
      // The end of a piece is the tick of its last event; a file without events has a total
      // of 0 and ends as soon as its clock moves.
      if (totalTicks <= 0) totalTicks = fluid_player_get_total_ticks(player);
      const int current = fluid_player_get_current_tick(player);
      if (fluid_player_get_status(player) == FLUID_PLAYER_DONE ||
          (current >= totalTicks && (totalTicks > 0 || current > 0)))
        take.endFrame = at - block + 1;
    } else {
      // After the end, the last notes and their echo die away; a note that never ends is cut
      // off after a while (the watch has long since restarted or closed the piece).
      quietFrames = fluid_synth_get_active_voice_count(synth) > 0 ? 0 : quietFrames + block;
      if (quietFrames >= kSynthTailFrames || at - take.endFrame >= kTailLimitFrames) {
        take.rendered.store(at);
        take.complete = true;
      }
    }
    if (at - published >= kFirstBatchFrames) publish();
  }
  publish();
}

// Makes `take` the one rendered ahead (none: the worker rests). Called with the mutex held.
void Audio::Impl::setJob(const std::shared_ptr<Take>& take) {
  {
    std::lock_guard lock(workMutex);
    job = take;
  }
  workWanted.notify_one();
}

// A take no longer the open piece's: kept whole for a later open of the same piece, or
// cancelled. Called with the mutex held.
void Audio::Impl::letGoOfTake(std::shared_ptr<Take> take) {
  if (!take) return;
  if (job == take) setJob(nullptr);
  if (take->complete && take->startIsKept()) {
    kept.insert(kept.begin(), std::move(take));
    if (kept.size() > kKeptTakes) {
      retired.push_back(std::move(kept.back()));
      kept.pop_back();
    }
  } else {
    take->cancelled = true;
    retired.push_back(std::move(take));
  }
  { std::lock_guard lock(workMutex); }
  workProgress.notify_all();  // a mixer waiting for its frames waits no more
}

// Moves the retired takes that the mixer no longer reads to `freed`, to be freed on the
// commanding thread. Called with the mutex held.
void Audio::Impl::takeRetired(std::vector<std::shared_ptr<Take>>& freed) {
  for (auto& take : retired)
    if (take != voice.take) freed.push_back(std::move(take));
  std::erase(retired, nullptr);
}

// Lets the music fade out; `rewind` also takes the voice back to the start of the open
// piece's take at the end. The voice plays on through the fade. Called with the mutex held.
void Audio::Impl::beginCut(bool rewind) {
  cut.rewind = cut.rewind || rewind;
  // A fade already under way goes on from where it is.
  if (cut.outLeft == 0) cut.outLeft = std::max(1, kFadeFrames - cut.inLeft);
  cut.inLeft = 0;
}

// The fade out is over: silence, and start what was played meanwhile. Called with the mutex
// held, from render.
void Audio::Impl::endCut() {
  if (cut.pause) voice.pos = cut.pausePos;
  if (cut.rewind) {
    voice.take = piece ? piece->take : nullptr;
    voice.pos = 0;
  }
  voice.running = false;
  cut.pause = false;
  cut.rewind = false;
  cut.outLeft = 0;
  cut.inLeft = kFadeFrames;
  if (piece && piece->playing) {
    voice.take = piece->take;
    voice.running = true;
  }
}

// True when the voice has sounded the open piece's take (and is not back at its start).
// Called with the mutex held.
bool Audio::Impl::voiceStarted() const {
  return synthState == SynthState::Ready && voice.take && voice.take == piece->take &&
         (voice.running || voice.pos > 0);
}

// True when the playing piece has reached the end of its MIDI data, or can never sound
// because no SoundFont loaded. The sound itself dies away seconds later; the end of a piece
// is the tick of its last event. Called with the mutex held.
bool Audio::Impl::pieceEnded() const {
  if (synthState == SynthState::Missing) return true;
  // A piece played during a cut starts when the cut is over.
  if (cut.outLeft > 0 || voice.take != piece->take || !voice.take) return false;
  const int64_t end = voice.take->endFrame;
  return end >= 0 && voice.pos >= end;
}

// True when the music has something to sound (or a fade to go through) in the next block.
// Called with the mutex held.
bool Audio::Impl::musicRuns() const {
  return synthState == SynthState::Ready && (voice.running || cut.outLeft > 0 || cut.inLeft > 0);
}

int Audio::Impl::open(const std::vector<std::string>& words) {
  if (words.size() != 4 || !sameWord(words[2], "alias")) return kMciBadCommand;
  {
    std::lock_guard lock(mutex);
    if (piece) return kMciAliasInUse;
    if (synthState == SynthState::Missing) return kMciNoSynth;
  }
  const std::filesystem::path named = pathFromUtf8(words[1]);
  std::optional<std::filesystem::path> file =
      named.is_absolute() ? std::optional(named) : resolve(words[1]);
  if (!file) return kMciFileNotFound;
  std::vector<unsigned char> midi;
  int error = 0;
  if (!readMidiFile(*file, midi, &error)) return error;

  std::shared_ptr<Take> take;
  std::vector<std::shared_ptr<Take>> freed;
  {
    std::lock_guard lock(mutex);
    if (piece) return kMciAliasInUse;
    auto same = std::find_if(kept.begin(), kept.end(),
                             [&](const std::shared_ptr<Take>& t) { return t->midi == midi; });
    if (same != kept.end()) {
      take = *same;
      take->readPos = 0;
      kept.erase(same);
    } else {
      take = std::make_shared<Take>(std::move(midi), takeChunks);
    }
    // Beside the open piece, only the one before it is kept.
    while (kept.size() > 1) {
      retired.push_back(std::move(kept.back()));
      kept.pop_back();
    }
    piece = Piece{words[3], take};
    // Rendered from now on (once the synth is ready); what was rendered for another piece
    // stops.
    setJob(take->complete ? nullptr : take);
    takeRetired(freed);
  }
  return 0;  // `freed` goes here, on the commanding thread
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

  std::vector<std::shared_ptr<Take>> freed;  // freed last, after the mutex
  std::lock_guard lock(mutex);
  takeRetired(freed);
  if (!piece || !sameWord(words[1], piece->alias)) return kMciNotOpen;
  if (endsFromScript) {
    if (piece->playing && endTold) piece->playing = false;
    endTold = false;
  } else if (piece->playing && pieceEnded()) {
    piece->playing = false;
  }

  if (sameWord(verb, "status")) {
    if (reply) *reply = piece->playing ? "playing" : "stopped";
    if (!piece->playing) ++stoppedReplies;
  } else if (sameWord(verb, "play")) {
    if (synthState == SynthState::Missing) return kMciNoSynth;
    if (!piece->playing) {
      piece->playing = true;
      piece->endSignalled = false;
      resting = false;
      if (cut.outLeft == 0) {
        if (voice.take != piece->take) voice = Voice{piece->take, 0, false};
        voice.running = true;
      }
    }
  } else if (sameWord(verb, "stop")) {
    // Keeps the position, so a later play resumes, and silences what sounds.
    if (voiceStarted()) {
      beginCut(false);
      if (!cut.pause) cut.pausePos = voice.pos;
      cut.pause = true;
    } else if (voice.take == piece->take) {
      voice.running = false;
    }
    piece->playing = false;
  } else if (sameWord(verb, "seek")) {
    // Back to the start: from the kept take, or from a new one when the piece streams.
    if (voiceStarted()) {
      beginCut(true);
    } else if (voice.take == piece->take) {
      voice.running = false;
      voice.pos = 0;
    }
    if (!piece->take->startIsKept()) {
      letGoOfTake(
          std::exchange(piece->take, std::make_shared<Take>(piece->take->midi, takeChunks)));
      setJob(piece->take);
    }
    piece->playing = false;
  } else {  // close
    if (voiceStarted())
      beginCut(true);
    else if (voice.take == piece->take)
      voice = Voice{};
    letGoOfTake(std::move(piece->take));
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
  impl_->takeChunks = size_t(std::max<int64_t>(
      kMinTakeChunks,
      (int64_t(options.maxTakeSeconds) * kAudioRate + kTakeChunkFrames - 1) / kTakeChunkFrames));
  quietFluidLog();
  sys::routeLibraryLog();

  const std::string soundfont = findSoundFont(options);
  if (soundfont.empty()) {
    impl_->synthState = Impl::SynthState::Missing;
    return;
  }
  impl_->worker = std::thread([impl = impl_.get(), soundfont] {
    pthread_setname_np(pthread_self(), "zelmana-music");
    impl->loadSynth(soundfont);
    if (impl->synth) impl->renderAhead();
  });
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
  {
    std::lock_guard lock(impl_->workMutex);
    impl_->quit = true;
  }
  impl_->workWanted.notify_all();
  impl_->workProgress.notify_all();
  if (impl_->worker.joinable()) impl_->worker.join();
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

// `frames` frames of the voice's take from where it is, and on. Frames not rendered yet are
// waited for: the worker is on them, and every output then hears the same samples. A
// cancelled take's missing frames, and anything after a take's end, are silence.
void Audio::Impl::readVoice(float* out, int frames) {
  if (!voice.running || synthState != SynthState::Ready) {
    std::fill_n(out, frames * 2, 0.0f);
    return;
  }
  Take& take = *voice.take;
  const int64_t need = voice.pos + frames;
  take.readPos = voice.pos;
  if (take.rendered < need && !take.complete && !take.cancelled) {
    std::unique_lock lock(workMutex);
    workWanted.notify_one();
    workProgress.wait(
        lock, [&] { return take.rendered >= need || take.complete || take.cancelled || quit; });
  }
  const int64_t have = std::clamp<int64_t>(take.rendered - voice.pos, 0, frames);
  for (int64_t done = 0; done < have;) {
    const int64_t at = voice.pos + done;
    const int64_t n = std::min(have - done, kTakeChunkFrames - at % kTakeChunkFrames);
    const int16_t* in = take.frame(at);
    for (int64_t i = 0; i < 2 * n; ++i) out[2 * done + i] = float(in[i]) / kTakeScale;
    done += n;
  }
  std::fill(out + 2 * have, out + 2 * frames, 0.0f);
  voice.pos = need;
  take.readPos = voice.pos;
  const int64_t end = take.endFrame;
  if (end >= 0 && voice.pos >= end) take.endReached = true;
  if (take.complete && voice.pos >= take.rendered) {
    voice.running = false;
  } else if (!take.complete && take.rendered - voice.pos < kWakeLeadFrames) {
    { std::lock_guard lock(workMutex); }
    workWanted.notify_one();
  }
}

// The music for `frames` frames, with any cut's fade; a cut whose fade ends inside the block
// takes effect there and the rest of the block is the music after it.
void Audio::Impl::mixMusic(float* mix, int frames) {
  int done = 0;
  while (done < frames) {
    float* at = mix + 2 * done;
    int n = frames - done;
    if (cut.outLeft > 0) n = std::min(n, cut.outLeft);
    readVoice(at, n);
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
  if (effectPos >= effect.size() && fadingLeft == 0) return;  // no effect sounds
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
    const bool musicRuns = a.musicRuns();
    if (!musicRuns && a.effectPos >= a.effect.size() && a.fadingLeft == 0 && a.limiter.resting()) {
      // Nothing sounds at all: silence, without the mixing. A piece waiting for its SoundFont
      // will sound without a further command: the output must not rest meanwhile.
      std::fill_n(out, frames * 2, int16_t(0));
      a.resting = !(a.piece && a.piece->playing);
      break;
    }
    if (musicRuns)
      a.mixMusic(mix, n);
    else
      std::fill_n(mix, n * 2, 0.0f);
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
  if (a.endsFromScript) return a.piece && a.piece->playing;
  return a.pieceEndHook && a.piece && a.piece->playing && !a.piece->endSignalled;
}

void Audio::setEndsFromScript(bool on) {
  std::lock_guard lock(impl_->mutex);
  impl_->endsFromScript = on;
  impl_->endTold = false;
}

void Audio::pieceEndedNow() {
  std::lock_guard lock(impl_->mutex);
  impl_->endTold = true;
}

uint64_t Audio::stoppedReplies() const {
  return impl_->stoppedReplies;
}

}  // namespace zel
