// Small music and sound files written by the tests themselves: standard MIDI pieces of a
// known length, PCM WAV tones, and damaged copies of both.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zel::fixtures {

using Bytes = std::vector<uint8_t>;

inline const char* const kTimGM6mb = "/usr/share/sounds/sf2/TimGM6mb.sf2";
inline const char* const kFluidR3 = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// Pieces run at 120 beats a minute with 480 ticks a beat: 960 ticks a second.
inline constexpr int kTicksPerSecond = 960;

inline void put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
inline void put32(Bytes& b, uint32_t v) {
  put16(b, v >> 16);
  put16(b, v & 0xffff);
}
inline void putVarLen(Bytes& b, uint32_t v) {
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = uint8_t(v & 0x7f);
    v >>= 7;
  } while (v != 0);
  while (n > 1) b.push_back(groups[--n] | 0x80);
  b.push_back(groups[0]);
}

struct Note {
  double start, length;  // seconds
  int channel, key, velocity;
};

// A format-0 standard MIDI file playing `notes` with the instrument `program` on every
// channel they use, after the channel messages `setup`; the data ends (end of track) at
// `end` seconds.
inline Bytes midiFile(const std::vector<Note>& notes, double end, int program = 16,
                      const std::vector<Bytes>& setup = {}) {
  struct Event {
    uint32_t tick;
    int order;  // at the same tick: set-up, note offs, note ons, end of track
    Bytes data;
  };
  auto ticks = [](double seconds) { return uint32_t(std::lround(seconds * kTicksPerSecond)); };
  std::vector<Event> events;
  events.push_back({0, 0, {0xff, 0x51, 0x03, 0x07, 0xa1, 0x20}});  // 500000 us a beat
  std::vector<bool> programmed(16);
  for (const Note& n : notes) {
    const uint8_t ch = uint8_t(n.channel);
    if (!programmed[ch]) {
      programmed[ch] = true;
      events.push_back({0, 0, {uint8_t(0xc0 | ch), uint8_t(program)}});
    }
    events.push_back(
        {ticks(n.start), 2, {uint8_t(0x90 | ch), uint8_t(n.key), uint8_t(n.velocity)}});
    events.push_back({ticks(n.start + n.length), 1, {uint8_t(0x80 | ch), uint8_t(n.key), 0}});
  }
  for (const Bytes& message : setup) events.push_back({0, 0, message});
  events.push_back({ticks(end), 3, {0xff, 0x2f, 0x00}});
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  Bytes track;
  uint32_t last = 0;
  for (const Event& e : events) {
    putVarLen(track, e.tick - last);
    last = e.tick;
    track.insert(track.end(), e.data.begin(), e.data.end());
  }
  Bytes file = {'M', 'T', 'h', 'd'};
  put32(file, 6);
  put16(file, 0);    // format 0
  put16(file, 1);    // one track
  put16(file, 480);  // ticks a beat
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  put32(file, uint32_t(track.size()));
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

// An organ chord (an instrument that sounds evenly while held) from 0 to `seconds`, where the
// data ends.
inline Bytes heldChord(double seconds) {
  return midiFile({{0, seconds, 0, 60, 100}, {0, seconds, 0, 64, 100}, {0, seconds, 0, 67, 100}},
                  seconds);
}

// A piece like the game's: a melody in eighths, a three-note pad, a bass and drums, loud,
// for `bars` bars of two seconds.
inline Bytes bandPiece(int bars = 4) {
  std::vector<Note> notes;
  for (int bar = 0; bar < bars; ++bar) {
    const double t = bar * 2.0;
    for (int k : {60, 64, 67}) notes.push_back({t, 2, 1, k + bar % 2 * 2, 90});
    notes.push_back({t, 1, 2, 36 + bar % 2 * 5, 110});
    notes.push_back({t + 1, 1, 2, 43, 110});
    for (int i = 0; i < 8; ++i) {
      const double beat = t + i * 0.25;
      notes.push_back({beat, 0.24, 0, 72 + (i * 5) % 12, 105});
      notes.push_back({beat, 0.1, 9, 42, 100});
      if (i % 4 == 0) notes.push_back({beat, 0.1, 9, 36, 120});
      if (i % 4 == 2) notes.push_back({beat, 0.1, 9, 38, 115});
    }
  }
  return midiFile(notes, bars * 2.0, 0);
}

// 16-bit PCM WAV of interleaved samples.
inline Bytes wavFile(const std::vector<int16_t>& samples, int rate, int channels) {
  const uint32_t dataBytes = uint32_t(samples.size() * 2);
  auto le16 = [](Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  auto le32 = [&](Bytes& b, uint32_t v) {
    le16(b, v & 0xffff);
    le16(b, v >> 16);
  };
  Bytes b = {'R', 'I', 'F', 'F'};
  le32(b, 36 + dataBytes);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  le32(b, 16);
  le16(b, 1);  // PCM
  le16(b, uint32_t(channels));
  le32(b, uint32_t(rate));
  le32(b, uint32_t(rate * channels * 2));
  le16(b, uint32_t(channels * 2));
  le16(b, 16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  le32(b, dataBytes);
  for (int16_t s : samples) le16(b, uint16_t(s));
  return b;
}

// A sine tone of `seconds` at `rate`, the same on every channel, peaking at `amplitude`.
inline std::vector<int16_t> tone(double seconds, int rate, int channels, double hz,
                                 double amplitude) {
  std::vector<int16_t> samples;
  const int frames = int(std::lround(seconds * rate));
  for (int i = 0; i < frames; ++i) {
    const double v = amplitude * 32767 * std::sin(2 * M_PI * hz * i / rate);
    for (int c = 0; c < channels; ++c) samples.push_back(int16_t(std::lround(v)));
  }
  return samples;
}

// Damaged copies of a good file: cut short, and with chunk sizes that lie.
struct Damaged {
  std::string name;
  Bytes bytes;
};

inline void setBE32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}
inline void setLE32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

inline std::vector<Damaged> damagedMidi(const Bytes& good) {
  std::vector<Damaged> out;
  out.push_back({"header cut short", Bytes(good.begin(), good.begin() + 10)});
  out.push_back({"track cut short", Bytes(good.begin(), good.begin() + long(good.size()) - 7)});
  Bytes b = good;
  setBE32(b, 18, 0x7ffffff0);  // track length far past the end of the file
  out.push_back({"track length too large", b});
  b = good;
  setBE32(b, 4, 0xfffffff0);  // header length
  out.push_back({"header length too large", b});
  b = good;
  b[10] = 0xff, b[11] = 0xff;  // 65535 tracks announced, one present
  out.push_back({"too many tracks", b});
  b = good;
  b[12] = 0, b[13] = 0;  // zero ticks a beat
  out.push_back({"zero division", b});
  b = good;
  for (size_t i = 22; i < b.size(); ++i) b[i] = uint8_t(0x7f - i % 3);  // data without status
  out.push_back({"events without status", b});
  return out;
}

inline std::vector<Damaged> damagedWav(const Bytes& good) {
  std::vector<Damaged> out;
  out.push_back({"header cut short", Bytes(good.begin(), good.begin() + 20)});
  out.push_back({"data cut short", Bytes(good.begin(), good.begin() + 44 + 10)});
  Bytes b = good;
  setLE32(b, 40, 0x7ffffff0);  // data chunk length
  out.push_back({"data length too large", b});
  b = good;
  setLE32(b, 16, 0xfffffff0);  // fmt chunk length
  out.push_back({"format length too large", b});
  b = good;
  b[22] = 0, b[23] = 0;  // no channels
  out.push_back({"zero channels", b});
  b = good;
  setLE32(b, 24, 0);  // no sample rate
  out.push_back({"zero rate", b});
  b = good;
  b[34] = 13;  // 13 bits a sample
  out.push_back({"odd sample size", b});
  return out;
}

inline void writeFile(const std::filesystem::path& file, const Bytes& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace zel::fixtures
