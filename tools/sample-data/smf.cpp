/*
 * Builds a Standard MIDI File in memory from a Piece. The header declares format 1 with one track
 * per part plus a conductor track that carries the title, time signature and tempo. Each track is
 * first gathered as Events stamped with absolute ticks. track() then sorts them, turns the gaps
 * into variable-length delta times, closes with an end-of-track meta at the piece's length and
 * wraps the body in an MTrk chunk with a big-endian size. Any part with no notes, a note outside
 * keys 0–127 or of non-positive length, or an event past the end throws std::runtime_error.
 */
#include "smf.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sample {

namespace {

// One track event at an absolute tick. order only breaks ties at a tick: note-offs sort before
// note-ons, so a note that ends where the same key starts again is released before it is struck.
struct Event {
  int tick;
  int order;  // at the same tick: 0 setup, 1 note-off, 2 note-on
  std::string bytes;
};

// Writes v as a MIDI variable-length number, 7 bits per byte, most significant first, with 0x80
// set on every byte but the last. For example, 200 = 1·128 + 72 is written as 0x81 0x48. Five
// bytes cover any 32-bit value.
void putVarLen(std::string& out, uint32_t v) {
  char buf[5];
  int n = 0;
  buf[n++] = char(v & 0x7F);
  while (v >>= 7) buf[n++] = char(0x80 | (v & 0x7F));
  while (n) out.push_back(buf[--n]);
}

void put32be(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(char((v >> s) & 255));
}

std::string meta(int type, const std::string& data) {
  std::string e{char(0xFF), char(type)};
  putVarLen(e, uint32_t(data.size()));
  return e + data;
}

// Takes events by value and sorts the copy. stable_sort keeps push order among equal (tick, order)
// pairs, so the setup events stay in the order they were added.
std::string track(const std::string& name, std::vector<Event> events, int endTick) {
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  std::string body;
  int now = 0;
  for (const Event& e : events) {
    if (e.tick > endTick)
      throw std::runtime_error("part " + name + ": an event at tick " + std::to_string(e.tick) +
                               " lies past the end, " + std::to_string(endTick));
    putVarLen(body, uint32_t(e.tick - now));
    body += e.bytes;
    now = e.tick;
  }
  putVarLen(body, uint32_t(endTick - now));
  body += meta(0x2F, "");
  std::string out = "MTrk";
  put32be(out, uint32_t(body.size()));
  return out + body;
}

std::string channelEvent(int status, int channel, int a, int b) {
  return {char(status | channel), char(a), char(b)};
}

}  // namespace

std::string encodeSmf(const Piece& piece) {
  std::string out = "MThd";
  put32be(out, 6);
  out += {0, 1};  // format 1
  // The track count (parts plus the conductor) is written as a big-endian 16-bit number, as is the
  // ticks-per-quarter division on the next line.
  out += {char((piece.parts.size() + 1) >> 8), char((piece.parts.size() + 1) & 255)};
  out += {char(kTicksPerQuarter >> 8), char(kTicksPerQuarter & 255)};

  std::vector<Event> conductor;
  conductor.push_back({0, 0, meta(0x03, piece.title)});
  int denominatorPower = 2;  // quarter notes
  // Time signature: the denominator is a power of two (2 → quarter), followed by 24 MIDI clocks
  // per metronome click and 8 thirty-second notes per quarter.
  conductor.push_back({0, 0, meta(0x58, {char(piece.beatsPerBar), char(denominatorPower), 24, 8})});
  // The tempo meta stores microseconds per quarter in three bytes. For example, 120 bpm gives
  // 60000000 / 120 = 500000.
  uint32_t microsPerQuarter = uint32_t(std::lround(60000000.0 / piece.bpm));
  conductor.push_back(
      {0, 0,
       meta(0x51, {char(microsPerQuarter >> 16), char((microsPerQuarter >> 8) & 255),
                   char(microsPerQuarter & 255)})});
  out += track("conductor", conductor, piece.lengthTicks);

  for (const MidiPart& part : piece.parts) {
    if (part.notes.empty()) throw std::runtime_error("part " + part.name + " has no notes");
    std::vector<Event> events;
    int ch = part.channel;
    events.push_back({0, 0, meta(0x03, part.name)});
    // Channel 9 (General MIDI percussion) gets no program change. Every part then sets controllers
    // 7 volume, 10 pan, 91 reverb and 93 chorus at tick 0.
    if (ch != 9) events.push_back({0, 0, {char(0xC0 | ch), char(part.program)}});
    events.push_back({0, 0, channelEvent(0xB0, ch, 7, part.volume)});
    events.push_back({0, 0, channelEvent(0xB0, ch, 10, part.pan)});
    events.push_back({0, 0, channelEvent(0xB0, ch, 91, part.reverb)});
    events.push_back({0, 0, channelEvent(0xB0, ch, 93, part.chorus)});
    for (const MidiNote& n : part.notes) {
      if (n.key < 0 || n.key > 127 || n.length <= 0)
        throw std::runtime_error("bad note in part " + part.name);
      // Velocity is clamped to at least 1, since a note-on with velocity 0 would act as a
      // note-off. The matching note-off uses a fixed release velocity of 64.
      int v = std::clamp(n.velocity, 1, 127);
      events.push_back({n.start, 2, channelEvent(0x90, ch, n.key, v)});
      events.push_back({n.start + n.length, 1, channelEvent(0x80, ch, n.key, 64)});
    }
    out += track(part.name, std::move(events), piece.lengthTicks);
  }
  return out;
}

}  // namespace sample
