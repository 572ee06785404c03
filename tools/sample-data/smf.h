// Standard MIDI files: a piece is a tempo, a metre and parts (one channel each) of notes;
// `encodeSmf` writes it as format 1 with a conductor track and one track a part.
#pragma once

#include <string>
#include <vector>

namespace sample {

constexpr int kTicksPerQuarter = 480;
constexpr int kSixteenth = kTicksPerQuarter / 4;

struct MidiNote {
  int start = 0, length = 0;  // ticks
  int key = 60, velocity = 90;
};

struct MidiPart {
  std::string name;  // track name
  int channel = 0;   // 0..15; 9 is the drum kit
  int program = 0;   // General MIDI, 0..127
  int volume = 100, pan = 64, reverb = 40, chorus = 0;
  std::vector<MidiNote> notes;
};

struct Piece {
  std::string title;  // the conductor track's name (CP932 bytes)
  double bpm = 120;
  int beatsPerBar = 4;
  int lengthTicks = 0;  // every track ends here
  std::vector<MidiPart> parts;

  int ticksPerBar() const { return beatsPerBar * kTicksPerQuarter; }
  double seconds() const { return lengthTicks / double(kTicksPerQuarter) * 60.0 / bpm; }
};

std::string encodeSmf(const Piece& piece);

}  // namespace sample
