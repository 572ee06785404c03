// The headless backend: no window and no audio device. Its clock is virtual and jumps to each
// deadline at once; the audio of the time that passes is rendered as it passes, so music
// pieces last their true length, and optionally written to a WAV file.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/system.h"

namespace zel {

namespace {

// 16-bit PCM stereo WAV writer. The header is rewritten at every flush, so the file is a
// valid WAV at any moment the process might stop.
class WavWriter {
 public:
  static constexpr uint32_t kHeaderBytes = 44;
  // The RIFF sizes are 32-bit; beyond this the file stops growing (about 6.7 hours).
  static constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - kHeaderBytes;

  bool open(const std::string& path, std::string* error) {
    std::string reason;
    file_ = sys::createForWriting(pathFromUtf8(path), &reason);  // a UTF-8 name on every system
    if (!file_) {
      *error = "cannot write " + path + ": " + reason;
      return false;
    }
    path_ = path;
    return writeHeader();
  }

  ~WavWriter() { finish(); }

  // Writes what is left and closes the file; false when any of it failed.
  bool finish() {
    if (!file_) return !failed_;
    flush();
    if (std::fclose(file_) != 0) fail();
    file_ = nullptr;
    return !failed_;
  }

  void append(const int16_t* samples, size_t frames) {
    if (!file_ || failed_) return;
    buffer_.insert(buffer_.end(), samples, samples + frames * 2);
    if (buffer_.size() >= size_t(kAudioRate) * 2) flush();  // about every second
  }

  void flush() {
    if (!file_ || failed_) return;
    uint64_t bytes = buffer_.size() * sizeof(int16_t);
    if (dataBytes_ + bytes > kMaxDataBytes) {
      bytes = (kMaxDataBytes - dataBytes_) & ~uint64_t(3);
      if (!truncated_)
        std::fprintf(stderr, "zelmana: %s is full; the rest is not written\n", path_.c_str());
      truncated_ = true;
    }
    if (bytes > 0 && std::fwrite(buffer_.data(), 1, bytes, file_) != bytes) return fail();
    dataBytes_ += bytes;
    buffer_.clear();
    if (!writeHeader()) return;
    if (std::fseek(file_, 0, SEEK_END) != 0 || std::fflush(file_) != 0) fail();
  }

 private:
  bool writeHeader() {
    uint8_t h[kHeaderBytes];
    auto put32 = [&](int at, uint32_t v) {
      for (int i = 0; i < 4; ++i) h[at + i] = uint8_t(v >> (8 * i));
    };
    auto put16 = [&](int at, uint16_t v) {
      h[at] = uint8_t(v);
      h[at + 1] = uint8_t(v >> 8);
    };
    std::memcpy(h, "RIFF", 4);
    put32(4, uint32_t(36 + dataBytes_));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(16, 16);                  // fmt chunk size
    put16(20, 1);                   // PCM
    put16(22, 2);                   // channels
    put32(24, kAudioRate);          // frames per second
    put32(28, kAudioRate * 2 * 2);  // bytes per second
    put16(32, 4);                   // bytes per frame
    put16(34, 16);                  // bits per sample
    std::memcpy(h + 36, "data", 4);
    put32(40, uint32_t(dataBytes_));
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, file_) != sizeof h) {
      fail();
      return false;
    }
    return true;
  }

  void fail() {
    if (!failed_)
      std::fprintf(stderr, "zelmana: writing %s failed: %s\n", path_.c_str(), std::strerror(errno));
    failed_ = true;
  }

  std::FILE* file_ = nullptr;
  std::string path_;
  std::vector<int16_t> buffer_;
  uint64_t dataBytes_ = 0;
  bool failed_ = false, truncated_ = false;
};

class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(double start) : start_(start), clock_(start) {}

  bool openAudioOut(const std::string& path, std::string* error) {
    wav_ = std::make_unique<WavWriter>();
    return wav_->open(path, error);
  }

  bool isHeadless() const override { return true; }
  double now() const override { return clock_; }

  void waitUntil(double deadline, std::vector<InputEvent>& events) override {
    // Injected input is "already there": it comes back at once, as a real event queue would.
    if (!injected_.empty()) {
      events.insert(events.end(), injected_.begin(), injected_.end());
      injected_.clear();
      return;
    }
    if (deadline > clock_) advanceTo(deadline);
  }

  void inject(const InputEvent& event) override { injected_.push_back(event); }
  void present(const Surface&) override {}
  void attachAudio(Audio& audio) override { audio_ = &audio; }
  bool finishOutput() override { return !wav_ || wav_->finish(); }

 private:
  // Renders every frame from the start up to `ms`, counted from the start so that the
  // fractions of a frame in each step add up instead of being lost.
  void advanceTo(double ms) {
    clock_ = ms;
    int64_t due = int64_t(std::floor((ms - start_) * kAudioRate / 1000.0));
    if (!audio_) {
      framesRendered_ = due;
      return;
    }
    while (framesRendered_ < due) {
      int frames = int(std::min<int64_t>(due - framesRendered_, kChunkFrames));
      audio_->render(chunk_, frames);
      if (wav_) wav_->append(chunk_, size_t(frames));
      framesRendered_ += frames;
    }
  }

  static constexpr int kChunkFrames = 4096;
  double start_ = 0;  // the clock's reading at the start; the sound starts there
  double clock_ = 0;
  std::deque<InputEvent> injected_;
  Audio* audio_ = nullptr;
  std::unique_ptr<WavWriter> wav_;
  int64_t framesRendered_ = 0;
  int16_t chunk_[kChunkFrames * 2];
};

}  // namespace

std::unique_ptr<Backend> makeHeadlessBackend(const std::string& audioOut, std::string* error,
                                             double start) {
  auto backend = std::make_unique<HeadlessBackend>(start);
  std::string reason;
  if (!audioOut.empty() && !backend->openAudioOut(audioOut, &reason)) {
    if (error) *error = reason;
    return nullptr;
  }
  return backend;
}

}  // namespace zel
