// The thirteen pieces. Each is written out as melody, chords and rhythm patterns in a small
// notation and rendered to General MIDI parts. The repeating pieces end on the chord that
// leads back to their first bar, with every note ended by the last tick, so they loop
// without a seam; the staff-roll piece lasts as long as the roll, the ending a few seconds,
// and both let their last chord ring out before their data ends, where they are stopped.
// The gains of the pieces bring each to the same loudness (-20 LUFS as the program plays
// them with TimGM6mb).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

#include "game.h"
#include "smf.h"
#include "text.h"

namespace sample {

namespace {

// General MIDI programs used here.
enum Program {
  // Zero-based program numbers as sent in a program change, so kPiano 0 is General MIDI program 1.
  kPiano = 0,
  kHarpsichord = 6,
  kCelesta = 8,
  kGlockenspiel = 9,
  kMusicBox = 10,
  kTubularBells = 14,
  kAccordion = 21,
  kNylonGuitar = 24,
  kSteelGuitar = 25,
  kOverdrive = 29,
  kAcousticBass = 32,
  kFingerBass = 33,
  kFretless = 35,
  kSynthBass = 38,
  kCello = 42,
  kContrabass = 43,
  kTremolo = 44,
  kPizzicato = 45,
  kHarp = 46,
  kTimpani = 47,
  kStrings = 48,
  kSlowStrings = 49,
  kChoir = 52,
  kTrumpet = 56,
  kTrombone = 57,
  kTuba = 58,
  kHorn = 60,
  kBrass = 61,
  kOboe = 68,
  kBassoon = 70,
  kClarinet = 71,
  kFlute = 73,
  kOcarina = 79,
  kHaloPad = 94,
  kAtmosphere = 99,
};

// Drum keys of the General MIDI kit.
enum Drum {
  // These keys sound as drums only on channel 9, the tenth channel, which is the one the drum
  // parts below use.
  kKick = 36,
  kSideStick = 37,
  kSnare = 38,
  kClap = 39,
  kClosedHat = 42,
  kOpenHat = 46,
  kLowTom = 45,
  kMidTom = 47,
  kCrash = 49,
  kRide = 51,
  kTambourine = 54,
  kHighWood = 76,
  kLowWood = 77,
};

// Gives semitones above C; lower case is accepted, and any other letter throws.
int pitchClass(char letter) {
  switch (std::toupper(letter)) {
    case 'C':
      return 0;
    case 'D':
      return 2;
    case 'E':
      return 4;
    case 'F':
      return 5;
    case 'G':
      return 7;
    case 'A':
      return 9;
    case 'B':
      return 11;
  }
  throw std::runtime_error(std::string("not a note name: ") + letter);
}

// "C#5" -> 73 (C4 is middle C, 60).
int noteNumber(const std::string& name) {
  // "Bb3" gives pitch class 11 − 1 = 10 and octave 3, so (3 + 1) × 12 + 10 = 58.
  size_t i = 0;
  int pc = pitchClass(name[i++]);
  while (i < name.size() && (name[i] == '#' || name[i] == 'b')) pc += name[i++] == '#' ? 1 : -1;
  int octave = std::stoi(name.substr(i));
  return (octave + 1) * 12 + pc;
}

// Builds one Piece step by step. The constructor sets the title (stored as CP932), the tempo and
// the beats per bar. part() adds a part, and the note methods write into it at tick positions.
// finish() sets the length, applies the gain and moves the piece out, so the Composer is not used
// after it. part() returns a reference into the piece's part list, and every piece below fills a
// part before it asks for the next one.
class Composer {
 public:
  Composer(std::string title, double bpm, int beatsPerBar) {
    piece_.title = toCp932(title);
    piece_.bpm = bpm;
    piece_.beatsPerBar = beatsPerBar;
  }

  int bar() const { return piece_.ticksPerBar(); }

  MidiPart& part(const std::string& name, int channel, int program, int volume, int pan,
                 int reverb = 50, int chorus = 0) {
    // The fields go in order: name, channel, program, volume (CC 7), pan, reverb, chorus, and an
    // empty note list.
    piece_.parts.push_back({name, channel, program, volume, pan, reverb, chorus, {}});
    return piece_.parts.back();
  }

  void note(MidiPart& p, int start, int length, int key, int velocity) {
    p.notes.push_back({start, length, key, velocity});
  }

  // A line of notes from `start`: tokens "C#5:4" (pitch, length in sixteenths; the length
  // carries over to later tokens when left out), "r:4" for a rest, a trailing "." for a short
  // (staccato) note and "!" for an accent. '|' marks the end of a bar. Returns the end.
  int melody(MidiPart& p, int start, const std::string& line, int velocity, int transpose = 0) {
    std::string text;
    // Spaces are put around each bar line, so "A5:4|B5:4" still splits into three tokens.
    for (char ch : line) text += ch == '|' ? std::string(" | ") : std::string(1, ch);
    std::istringstream in(text);
    std::string token;
    // A token with no length uses a quarter (4 sixteenths) until some token gives a length.
    int length = 4, at = start;
    while (in >> token) {
      if (token == "|") {
        // Every bar line must fall on a bar: a wrong length shows here, not as a drift.
        if ((at - start) % bar() != 0)
          throw std::runtime_error(p.name + ": a bar of the melody is " +
                                   std::to_string((at - start) % bar() / kSixteenth) +
                                   " sixteenths off near " + std::to_string(at / bar()));
        continue;
      }
      bool staccato = false, accent = false;
      // The markers are stripped in any order; "G4:4.!" becomes "G4:4" with both staccato and
      // accent set.
      while (!token.empty() && (token.back() == '.' || token.back() == '!')) {
        (token.back() == '.' ? staccato : accent) = true;
        token.pop_back();
      }
      size_t colon = token.find(':');
      // A length given here carries over to later tokens, so "A5:2 B5 C6" makes three eighths.
      if (colon != std::string::npos) length = std::stoi(token.substr(colon + 1));
      std::string pitch = token.substr(0, colon);
      int ticks = length * kSixteenth;
      if (pitch != "r") {
        // A staccato note lasts half its value; other notes end 12 ticks early so that the same
        // key struck next starts a new note. An accent adds 14 to the velocity.
        int len = staccato ? ticks / 2 : ticks - 12;
        note(p, at, len, noteNumber(pitch) + transpose, velocity + (accent ? 14 : 0));
      }
      at += ticks;
    }
    // The returned tick lets a later call continue the line, as sorryPiece does with its second
    // half.
    return at;
  }

  // Chords, one bar each between '|'; several chords in a bar share it evenly.
  struct Chord {
    int start, length;
    std::vector<int> tones;  // pitch classes from the root, root first
    int bass;                // pitch class of the bass note
  };
  // The line is split at '|' and empty pieces, such as the one after a trailing bar line, are
  // skipped; "F G | C |" gives F and G half a bar each, then C for a whole bar.
  std::vector<Chord> chords(int start, const std::string& line) {
    std::vector<Chord> out;
    std::istringstream bars(line);
    std::string barText;
    int at = start;
    while (std::getline(bars, barText, '|')) {
      std::istringstream names(barText);
      std::vector<std::string> inBar;
      std::string name;
      while (names >> name) inBar.push_back(name);
      if (inBar.empty()) continue;
      // Integer division: a bar that does not divide evenly leaves a few ticks unused at its end.
      int each = bar() / int(inBar.size());
      for (const std::string& n : inBar) {
        out.push_back(parseChord(n, at, each));
        at += each;
      }
    }
    return out;
  }

  // Sustained chords in the octave above `low`.
  void pad(MidiPart& p, const std::vector<Chord>& cs, int low, int velocity, int voices = 4) {
    // Every voice of a chord starts with the chord and ends 10 ticks before the chord does.
    for (const Chord& c : cs) {
      for (int key : voicing(c, low, voices)) note(p, c.start, c.length - 10, key, velocity);
    }
  }

  // Broken chords: `pattern` indexes the chord's tones upwards from `low` (0 the lowest);
  // one step every `step` sixteenths.
  void arpeggio(MidiPart& p, const std::vector<Chord>& cs, int low, const std::vector<int>& pattern,
                int step, int velocity, int length = 0) {
    for (const Chord& c : cs) {
      // Up to eight chord keys are taken upwards from low, and the pattern's indices wrap over
      // them; finPiece's indices 0 to 15 run over the eight keys twice.
      std::vector<int> keys = voicing(c, low, 8);
      int i = 0;
      for (int t = 0; t < c.length; t += step * kSixteenth, ++i) {
        int key = keys[size_t(pattern[size_t(i) % pattern.size()]) % keys.size()];
        // A given length in sixteenths overrides the default of one step less 10 ticks. The note
        // is clipped at the chord's end, and the first step of each chord gets 8 more velocity.
        int len = length > 0 ? length * kSixteenth : step * kSixteenth - 10;
        note(p, c.start + t, std::min(len, c.length - t), key, velocity + (t == 0 ? 8 : 0));
      }
    }
  }

  // A bass line: in each chord, steps "R" root, "5" fifth, "8" octave, "3" third, "-" rest,
  // one a `step` sixteenths, the pattern repeating across the chord.
  void bass(MidiPart& p, const std::vector<Chord>& cs, int octaveBase, const std::string& pattern,
            int step, int velocity, bool detached = false) {
    for (const Chord& c : cs) {
      // The slash bass, if any, replaces the root; "D/F#" walks from F#.
      int root = octaveBase + c.bass;
      int i = 0;
      for (int t = 0; t < c.length; t += step * kSixteenth, ++i) {
        // The pattern restarts with each chord; "R--5--8-" with step 2 over a 4/4 bar plays the
        // root at sixteenth 0, the fifth at 6 and the octave at 12.
        char s = pattern[size_t(i) % pattern.size()];
        // A rest still uses up its step, because i and t advance in the loop header.
        if (s == '-') continue;
        int key = s == 'R'   ? root
                  : s == '5' ? octaveBase + c.bass + 7
                  : s == '8' ? root + 12
                  : s == '3' ? octaveBase + c.bass + c.tones[1]
                             : root;
        // Detached notes last half a step, and other notes last a step less 10 ticks; the first
        // step of each chord gets 6 more velocity.
        int len = detached ? step * kSixteenth / 2 : step * kSixteenth - 10;
        note(p, c.start + t, std::min(len, c.length - t), key, velocity + (t == 0 ? 6 : 0));
      }
    }
  }

  // A drum bar: one string of sixteenths per instrument, 'x' a hit, 'X' a loud one, '.' none.
  void drums(MidiPart& p, int start, int bars, const std::map<int, std::string>& rows,
             int velocity) {
    // Steps beyond the bar's sixteenths are ignored, and a shorter row leaves the rest of its bar
    // silent. 'X' adds 22 to the velocity.
    int steps = bar() / kSixteenth;
    for (int b = 0; b < bars; ++b)
      for (const auto& [key, row] : rows)
        for (int s = 0; s < steps && s < int(row.size()); ++s)
          if (row[size_t(s)] != '.')
            note(p, start + b * bar() + s * kSixteenth, kSixteenth - 10, key,
                 velocity + (row[size_t(s)] == 'X' ? 22 : 0));
  }

  // Ends the piece; `gainDb` evens out the loudness of the pieces (through the parts'
  // volumes, and their velocities where a volume would pass 127).
  Piece finish(int lengthTicks, double gainDb = 0) {
    piece_.lengthTicks = lengthTicks;
    // Volume is scaled by 10^(dB/40), matching the General MIDI curve of 40·log10(volume/127). For
    // -6.9 dB the factor is about 0.672, so a volume of 108 becomes 73.
    double factor = std::pow(10.0, gainDb / 40);
    for (MidiPart& p : piece_.parts) {
      double volume = p.volume * factor;
      // Gain that a volume of 127 cannot hold moves into the velocities. At +4.2 dB a volume of
      // 110 would be 140.1, so it becomes 127 and the velocities are multiplied by about 1.103,
      // turning 92 into 101.
      double extra = volume > 127 ? volume / 127 : 1.0;
      p.volume = int(std::lround(std::min(volume, 127.0)));
      for (MidiNote& n : p.notes) n.velocity = std::min(127, int(std::lround(n.velocity * extra)));
    }
    return std::move(piece_);
  }

 private:
  // Splits off a slash bass, reads the root and its accidentals, looks up the quality, and then
  // turns the intervals into pitch classes.
  Chord parseChord(const std::string& text, int start, int length) {
    std::string name = text, bassName;
    size_t slash = text.find('/');
    if (slash != std::string::npos) {
      name = text.substr(0, slash);
      bassName = text.substr(slash + 1);
    }
    size_t i = 1;
    // The root may go below zero ("Cb" gives -1); it is folded into 0 to 11 when the Chord is
    // built.
    int root = pitchClass(name[0]);
    while (i < name.size() && (name[i] == '#' || name[i] == 'b')) root += name[i++] == '#' ? 1 : -1;
    std::string quality = name.substr(i);
    static const std::map<std::string, std::vector<int>> kQualities = {
        {"", {0, 4, 7}},        {"m", {0, 3, 7}},        {"7", {0, 4, 7, 10}},
        {"m7", {0, 3, 7, 10}},  {"maj7", {0, 4, 7, 11}}, {"dim", {0, 3, 6}},
        {"dim7", {0, 3, 6, 9}}, {"m7b5", {0, 3, 6, 10}}, {"sus4", {0, 5, 7}},
        {"aug", {0, 4, 8}},     {"add9", {0, 4, 7, 14}}, {"6", {0, 4, 7, 9}},
        {"m6", {0, 3, 7, 9}},
    };
    auto q = kQualities.find(quality);
    if (q == kQualities.end()) throw std::runtime_error("unknown chord " + text);
    // Without a slash, the bass is the root's pitch class.
    Chord c{start, length, q->second, ((root % 12) + 12) % 12};
    if (!bassName.empty()) {
      int b = pitchClass(bassName[0]);
      // Every character after the bass letter counts as a sharp if it is '#' and as a flat
      // otherwise.
      for (size_t k = 1; k < bassName.size(); ++k) b += bassName[k] == '#' ? 1 : -1;
      c.bass = ((b % 12) + 12) % 12;
    }
    // The tones become the root plus each interval, so they can pass 11 (Bb add9 gives 24);
    // voicing and the callers compare them modulo 12.
    for (int& t : c.tones) t += (((root % 12) + 12) % 12);
    return c;
  }

  // The chord's tones upwards from `low`: the first `count` keys at or above it.
  std::vector<int> voicing(const Chord& c, int low, int count) {
    // Scans keys upwards from low and keeps any key whose pitch class is in the chord, stopping at
    // count keys or at key 127; Dm from 50 with count 4 gives 50, 53, 57 and 62.
    std::vector<int> keys;
    for (int key = low; int(keys.size()) < count && key < 128; ++key)
      for (int t : c.tones)
        if (((key - t) % 12 + 12) % 12 == 0) {
          keys.push_back(key);
          break;
        }
    return keys;
  }

  Piece piece_;
};

// --- The pieces -------------------------------------------------------------------------------

Piece titlePiece() {
  Composer c("ゼルマナ序曲", 84, 4);
  // The last bar, A7, leads back to Dm in bar 1, which is where the piece loops.
  const std::string progression =
      "Dm | Bb | C | A | Dm | Gm | Bb | A | Bb | C | Dm | Bb | Gm | A | Dm | A7 |";
  auto cs = c.chords(0, progression);
  auto& horn = c.part("Horn", 0, kHorn, 108, 58, 70);
  // The -12 makes the horn sound an octave below the written notes.
  c.melody(horn, 0,
           "A4:4 D5:6 E5:2 F5:4 | G5:6 F5:2 D5:8 | E5:4 C5:4 G5:4 E5:4 | C#5:12 E5:4 |"
           "F5:6 E5:2 D5:4 A5:4 | Bb5:6 A5:2 G5:4 D5:4 | F5:4 G5:4 A5:4 Bb5:4 | A5:12 r:4 |"
           "D6:6 C6:2 Bb5:4 F5:4 | G5:6 A5:2 Bb5:4 C6:4 | A5:8 F5:4 D5:4 | G5:6 F5:2 D5:8 |"
           "Bb5:4 A5:4 G5:4 Bb5:4 | A5:6 G5:2 E5:4 C#5:4 | D5:12 r:4 | E5:4 G5:4 A4:8 |",
           92, -12);
  auto& strings = c.part("Strings", 1, kStrings, 92, 70, 70);
  c.pad(strings, cs, 50, 62);
  auto& harp = c.part("Harp", 2, kHarp, 96, 90, 60);
  c.arpeggio(harp, cs, 57, {0, 1, 2, 3, 4, 3, 2, 1}, 2, 66);
  auto& cello = c.part("Low strings", 3, kContrabass, 100, 50, 60);
  // "R5" with step 8 plays the root for half a bar and then the fifth for half a bar.
  c.bass(cello, cs, 36, "R5", 8, 80);
  auto& choir = c.part("Choir", 4, kChoir, 80, 64, 80);
  // The choir sings only in the second half, bars 8 to 15.
  c.pad(choir, c.chords(8 * c.bar(), "Bb | C | Dm | Bb | Gm | A | Dm | A7 |"), 62, 58, 3);
  auto& timpani = c.part("Timpani", 5, kTimpani, 96, 64, 50);
  for (int b : {0, 4, 8, 12}) c.note(timpani, b * c.bar(), c.bar() / 2, 38, 92);
  // An eight-sixteenth roll fills the last half of bar 15, rising from velocity 60 to 95, and ends
  // exactly at the loop point.
  for (int s = 0; s < 8; ++s)
    c.note(timpani, 15 * c.bar() + 8 * kSixteenth + s * kSixteenth, kSixteenth - 10, 33,
           60 + s * 5);
  return c.finish(16 * c.bar(), -6.9);
}

Piece menuPiece() {
  Composer c("魔界の午後", 92, 4);
  auto cs =
      c.chords(0, "F | C/E | Dm | Bb | F | Gm7 | C | C7 | Bb | C | Am | Dm | Gm7 | C | F | C7 |");
  auto& flute = c.part("Flute", 0, kFlute, 100, 70, 60);
  c.melody(flute, 0,
           "C5:4 F5:4 A5:6 G5:2 | G5:8 E5:4 C5:4 | D5:4 F5:4 A5:4 C6:4 | Bb5:8 A5:4 F5:4 |"
           "C5:4 F5:4 A5:6 Bb5:2 | C6:8 Bb5:4 G5:4 | A5:4 G5:4 E5:4 G5:4 | G5:12 r:4 |"
           "D5:4 F5:4 Bb5:6 A5:2 | G5:4 E5:4 C5:8 | E5:4 A5:4 C6:6 B5:2 | A5:8 F5:4 D5:4 |"
           "Bb5:6 A5:2 G5:4 F5:4 | E5:4 G5:4 C6:8 | A5:6 G5:2 F5:8 | E5:4 G5:4 Bb5:4 G5:4 |",
           86);
  // Program 4 is the first electric piano in General MIDI; this part also sends chorus 30.
  auto& ep = c.part("Electric piano", 1, 4, 90, 50, 60, 30);
  c.arpeggio(ep, cs, 53, {0, 2, 1, 3, 2, 1, 3, 2}, 2, 58);
  auto& bassPart = c.part("Bass", 2, kFretless, 100, 64, 30);
  c.bass(bassPart, cs, 36, "R--5--8-", 2, 78);
  auto& strings = c.part("Strings", 3, kSlowStrings, 76, 80, 80);
  c.pad(strings, cs, 55, 52, 3);
  return c.finish(16 * c.bar(), 2.4);
}

Piece zelmanaPiece() {
  Composer c("ゼルマナのテーマ", 108, 4);
  auto cs = c.chords(0, "Am | F | G | Em | Am | F | E | E7 | F | G | Em | Am | Dm | G | E | E7 |");
  auto& oboe = c.part("Oboe", 0, kOboe, 100, 60, 55);
  c.melody(oboe, 0,
           "E5:2 A5:2 B5:2 C6:6 B5:2 A5:2 | A5:4 F5:4 C5:4 F5:4 | G5:2 A5:2 B5:4 D6:4 B5:4 |"
           "G5:8 E5:8 | E5:2 A5:2 B5:2 C6:6 D6:2 E6:2 | F6:4 E6:2 D6:2 C6:4 A5:4 |"
           "G#5:4 B5:4 E6:4 D6:4 | B5:12 r:4 | C6:4 A5:2 C6:2 F6:8 | D6:4 B5:2 D6:2 G6:8 |"
           "E6:4 D6:2 B5:2 G5:4 E5:4 | A5:6 B5:2 C6:8 | D6:4 C6:2 A5:2 F5:4 A5:4 |"
           "B5:4 A5:2 G5:2 D5:4 G5:4 | G#5:4 B5:4 E6:8 | D6:4 B5:4 G#5:4 E5:4 |",
           88, -12);
  auto& pizz = c.part("Pizzicato", 1, kPizzicato, 100, 44, 45);
  c.arpeggio(pizz, cs, 55, {0, 2, 1, 2}, 4, 72);
  auto& harp = c.part("Harp", 2, kHarp, 84, 84, 60);
  c.arpeggio(harp, cs, 64, {0, 1, 2, 3, 2, 1, 2, 3}, 2, 54);
  auto& bassPart = c.part("Bass", 3, kAcousticBass, 100, 64, 30);
  c.bass(bassPart, cs, 33, "R-5-R-58", 2, 80, true);
  // Channel 9 makes this the drum kit, so program 0 is the standard kit.
  auto& kit = c.part("Drums", 9, 0, 84, 64, 35);
  c.drums(kit, 0, 16,
          {{kKick, "x.......x.x....."},
           {kClosedHat, "x.x.x.x.x.x.x.x."},
           {kTambourine, "....x.......x..."}},
          62);
  return c.finish(16 * c.bar(), 0.7);
}

Piece sorryPiece() {
  Composer c("まだ準備中", 120, 4);
  auto cs = c.chords(0, "C | G7 | C | G7 | F | C | D7 | G7 | C | G7 | C | A7 | Dm | G7 | C | G7 |");
  const std::string firstHalf =
      "C4:2. E4:2. G4:2. E4:2. C5:4. G4:4. | B3:2. D4:2. F4:2. D4:2. B3:4. G3:4. |"
      "C4:2. E4:2. G4:2. C5:2. E5:4. C5:4. | D5:2. C5:2. B4:2. A4:2. G4:8 |"
      "A4:2. C5:2. F5:4. E5:2. D5:2. C5:4. | G4:2. C5:2. E5:4. D5:2. C5:2. G4:4. |"
      "F#4:2. A4:2. C5:4. A4:2. F#4:2. D4:4. | G4:4.! r:4 G3:8 |";
  auto& bassoon = c.part("Bassoon", 0, kBassoon, 110, 54, 40);
  // The second half starts at the tick where the first half ended, eight bars in.
  int at = c.melody(bassoon, 0, firstHalf, 92);
  c.melody(bassoon, at,
           "C4:2. E4:2. G4:2. E4:2. C5:4. G4:4. | B3:2. D4:2. F4:2. D4:2. B3:4. G3:4. |"
           "C4:2. E4:2. G4:2. C5:2. E5:4. C5:4. | C#5:2. E5:2. G5:2. E5:2. A4:8 |"
           "D5:2. F5:2. A5:4. F5:2. D5:2. A4:4. | B4:2. D5:2. F5:4. D5:2. B4:2. G4:4. |"
           "C5:4. E5:4. G5:4. C6:4. | B5:2. A5:2. G5:2. F5:2. D5:4. B4:4. |",
           88, -12);
  auto& clarinet = c.part("Clarinet", 1, kClarinet, 92, 76, 45);
  c.melody(clarinet, 8 * c.bar(),
           "C5:2. E5:2. G5:2. E5:2. C6:4. G5:4. | B4:2. D5:2. F5:2. D5:2. B4:4. G4:4. |"
           "C5:2. E5:2. G5:2. C6:2. E6:4. C6:4. | C#6:2. E6:2. G6:2. E6:2. A5:8 |"
           "D6:2. F6:2. A6:4. F6:2. D6:2. A5:4. | B5:2. D6:2. F6:4. D6:2. B5:2. G5:4. |"
           "C6:4. E6:4. G6:4. C7:4. | B6:2. A6:2. G6:2. F6:2. D6:4. B5:4. |",
           66, -12);
  auto& tuba = c.part("Tuba", 2, kTuba, 100, 64, 30);
  c.bass(tuba, cs, 36, "R-5-", 2, 84, true);
  auto& pizz = c.part("Pizzicato", 3, kPizzicato, 96, 40, 40);
  // The "pah" of the oom-pah: short chords on the second and fourth beats.
  for (const auto& ch : cs)
    for (int beat : {1, 3})
      for (int k = 0; k < 3; ++k) {
        // Each chord tone is folded into keys 55 to 66; C major gives 60, 64 and 55.
        int key = 55 + ((ch.tones[size_t(k)] - 55) % 12 + 12) % 12;
        // Beats 1 and 3 counted from zero, so the second and fourth beats; each chord lasts a
        // third of a quarter.
        c.note(pizz, ch.start + beat * kTicksPerQuarter, kTicksPerQuarter / 3, key, 70);
      }
  auto& glock = c.part("Glockenspiel", 4, kGlockenspiel, 100, 90, 60);
  // Each figure starts halfway through bars 3, 7, 11 and 15 and fills the rest of the bar (2 + 2 +
  // 4 sixteenths).
  for (int b : {3, 7, 11, 15})
    c.melody(glock, b * c.bar() + 8 * kSixteenth, "G6:2. E6:2. C7:4.", 70);
  auto& kit = c.part("Wood blocks", 9, 0, 90, 64, 30);
  // The wood blocks play fills only in bars 7 and 15, the last bar of each half.
  c.drums(kit, 7 * c.bar(), 1, {{kHighWood, "x.x.x..........."}, {kLowWood, "......x........."}},
          80);
  c.drums(kit, 15 * c.bar(), 1, {{kHighWood, "x.x.x.x........."}, {kLowWood, "........x.x....."}},
          80);
  return c.finish(16 * c.bar(), 4.2);
}

Piece myrtePiece() {
  Composer c("ミルテのテーマ", 138, 3);
  auto cs =
      c.chords(0,
               "Gm | Gm | D7 | D7 | Gm | Gm | Cm | D7 | Eb | Eb | Cm | Cm | Gm | D7 | Gm | D7 |"
               "Bb | Bb | F | F | Gm | Gm | Cm | D | Eb | F | Bb | Gm | Cm | D7 | Gm | D7 |");
  auto& lead = c.part("Harpsichord", 0, kHarpsichord, 104, 60, 50);
  const std::string tune =
      "G4:4 Bb4:4 D5:4 | G5:6 F#5:2 G5:4 | A5:4 F#5:4 D5:4 | C5:6 A4:2 F#4:4 |"
      "G4:4 Bb4:4 D5:4 | Bb5:6 A5:2 G5:4 | G5:4 Eb5:4 C5:4 | D5:8 r:4 |"
      "Eb5:4 G5:4 Bb5:4 | Bb5:6 Ab5:2 G5:4 | F5:4 Eb5:4 C5:4 | Eb5:8 D5:4 |"
      "D5:4 G5:4 Bb5:4 | A5:4 C6:4 F#5:4 | G5:8 r:4 | D5:2 E5:2 F#5:2 G5:2 A5:4 |"
      "Bb5:4 F5:4 D5:4 | F5:6 G5:2 F5:4 | A5:4 F5:4 C5:4 | C6:8 A5:4 |"
      "Bb5:4 G5:4 D5:4 | D6:6 C6:2 Bb5:4 | C6:4 G5:4 Eb5:4 | F#5:8 A5:4 |"
      "G5:4 Bb5:4 Eb6:4 | F6:6 Eb6:2 D6:4 | D6:4 Bb5:4 F5:4 | G5:6 A5:2 Bb5:4 |"
      "C6:4 Bb5:4 G5:4 | F#5:4 A5:4 C6:4 | Bb5:8 G5:4 | F#5:4 D5:4 A4:4 |";
  c.melody(lead, 0, tune, 92);
  auto& celesta = c.part("Celesta", 1, kCelesta, 100, 84, 70);
  // From bar 16 the celesta plays the second half of the tune an octave up. find() takes the first
  // match, so that phrase must not appear in the first sixteen bars.
  c.melody(celesta, 16 * c.bar(), tune.substr(tune.find("Bb5:4 F5:4 D5:4")), 70, 12);
  auto& bassoon = c.part("Bassoon", 2, kBassoon, 100, 50, 35);
  // In 3/4 a bar holds 12 sixteenths, so "R--" with step 4 plays the root only on the first beat.
  c.bass(bassoon, cs, 36, "R--", 4, 84, true);
  auto& pizz = c.part("Pizzicato", 3, kPizzicato, 96, 76, 40);
  for (const auto& ch : cs)
    for (int beat : {1, 2})
      for (int k = 0; k < 3; ++k) {
        // The chord tones are folded into keys 58 to 69 and played on the second and third beats,
        // each lasting half a quarter.
        int key = 58 + ((ch.tones[size_t(k)] - 58) % 12 + 12) % 12;
        c.note(pizz, ch.start + beat * kTicksPerQuarter, kTicksPerQuarter / 2, key, 64);
      }
  auto& strings = c.part("Strings", 4, kStrings, 70, 64, 75);
  // The strings play only in the second sixteen bars.
  c.pad(strings,
        c.chords(16 * c.bar(),
                 "Bb | Bb | F | F | Gm | Gm | Cm | D | Eb | F | Bb | Gm | Cm | D7 | Gm | D7 |"),
        55, 50, 3);
  auto& glock = c.part("Glockenspiel", 5, kGlockenspiel, 100, 96, 70);
  // From the second beat of bars 7, 15, 23 and 31, the eight-sixteenth figure reaches exactly to
  // the end of the 12-sixteenth bar.
  for (int b : {7, 15, 23, 31})
    c.melody(glock, b * c.bar() + 4 * kSixteenth, "D7:2 A6:2 F#6:2 D6:2", 60);
  return c.finish(32 * c.bar(), 2.6);
}

Piece tower1Piece() {
  Composer c("塔をのぼる", 104, 4);
  auto cs = c.chords(0, "Em | Em | C | D | Em | Em | C | B | Am | Em | C | D | Em | C | Am | B7 |");
  auto& horn = c.part("Horns", 0, kHorn, 112, 58, 60);
  c.melody(horn, 0,
           "E4:6 B4:2 B4:8 | C5:4 B4:4 A4:4 G4:4 | E4:6 C5:2 C5:8 | D5:4 C5:4 B4:4 A4:4 |"
           "B4:6 E5:2 E5:8 | F#5:4 G5:4 F#5:4 E5:4 | G5:4 E5:4 C5:4 E5:4 | D#5:12 r:4 |"
           "C5:6 E5:2 A5:8 | G5:4 F#5:4 E5:4 B4:4 | C5:4 E5:4 G5:4 E5:4 | F#5:4 A5:4 D5:8 |"
           "E5:6 G5:2 B5:8 | A5:4 G5:4 E5:4 C5:4 | A4:4 C5:4 E5:4 A5:4 | F#5:8 D#5:8 |",
           96, -12);
  auto& strings = c.part("Strings", 1, kStrings, 96, 72, 50);
  c.arpeggio(strings, cs, 52, {0, 2, 3, 2}, 2, 64);
  auto& low = c.part("Low brass", 2, kTrombone, 92, 50, 45);
  c.bass(low, cs, 40, "R---R-R-", 2, 74, true);
  auto& contrabass = c.part("Contrabass", 3, kContrabass, 100, 60, 40);
  // One whole-chord root per chord, low, from octave base 28.
  c.bass(contrabass, cs, 28, "R", 16, 82);
  auto& timpani = c.part("Timpani", 4, kTimpani, 100, 64, 45);
  for (int b = 0; b < 16; ++b) {
    // A stroke starts every bar, on key 35 in bars 3, 7, 11 and 15 and on key 40 otherwise. Odd
    // bars add a pickup two sixteenths after the fourth beat.
    c.note(timpani, b * c.bar(), kTicksPerQuarter, b % 4 == 3 ? 35 : 40, 84);
    if (b % 2 == 1)
      c.note(timpani, b * c.bar() + 3 * kTicksPerQuarter + 2 * kSixteenth, kSixteenth, 35, 72);
  }
  auto& kit = c.part("Snare", 9, 0, 80, 64, 35);
  c.drums(kit, 0, 16, {{kSnare, "x.....x.x.....xx"}, {kKick, "x.......x......."}}, 56);
  return c.finish(16 * c.bar(), -5.8);
}

Piece tower2Piece() {
  Composer c("塔の影", 66, 4);
  // Twelve bars ending on G7, which leads back to Cm.
  auto cs = c.chords(0, "Cm | Cm | Ab | Ab | Fm | G | Cm | Bb | Ab | Fm | Dm7b5 | G7 |");
  auto& cello = c.part("Cello", 0, kCello, 112, 56, 70);
  c.melody(cello, 0,
           "G3:8 C4:8 | Eb4:12 D4:4 | C4:8 Eb4:8 | Ab4:12 G4:4 | F4:8 Ab4:4 C5:4 | B4:12 G4:4 |"
           "C5:8 Eb5:8 | D5:8 Bb4:8 | C5:12 Eb5:4 | Ab4:8 F4:8 | F4:8 Ab4:8 | G4:8 B3:8 |",
           90);
  auto& choir = c.part("Choir", 1, kChoir, 86, 70, 90);
  c.pad(choir, cs, 55, 56, 3);
  auto& piano = c.part("Piano", 2, kPiano, 92, 48, 70);
  for (const auto& ch : cs) {
    // Two roots an octave apart, held 20 ticks short of the chord's end.
    c.note(piano, ch.start, ch.length - 20, 24 + ch.bass, 80);
    c.note(piano, ch.start, ch.length - 20, 36 + ch.bass, 70);
    // Each chord is passed alone so that its arpeggio falls from the chord's third tone above 60
    // in quarter steps.
    c.arpeggio(piano, {ch}, 60, {2, 1, 0, 1}, 4, 44);
  }
  auto& pad = c.part("Pad", 3, kHaloPad, 70, 80, 90);
  c.pad(pad, cs, 48, 46, 3);
  auto& bells = c.part("Bells", 4, kTubularBells, 96, 84, 90);
  // Whole-bar bells on bars 0, 4 and 8.
  for (int b : {0, 4, 8}) c.note(bells, b * c.bar(), c.bar(), 72, 62);
  auto& timpani = c.part("Timpani", 5, kTimpani, 90, 64, 60);
  for (int s = 0; s < 16; ++s)
    c.note(timpani, 11 * c.bar() + s * kSixteenth, kSixteenth - 10, 43, 40 + s * 3);
  c.note(timpani, 0, kTicksPerQuarter, 36, 80);
  return c.finish(12 * c.bar(), -1.1);
}

Piece nightmarePiece() {
  Composer c("悪夢", 72, 4);
  // The piece runs twelve bars and ends on F#7, which leads back to Bm.
  auto cs = c.chords(0, "Bm | C | Bm | F | Bm | G | F#7 | C | Bm | Bb | A | F#7 |");
  auto& box = c.part("Music box", 0, kMusicBox, 100, 70, 90);
  c.melody(box, 0,
           "F#5:4 D5:4 B4:4 D5:4 | G5:4 E5:4 C5:4 E5:4 | F#5:4 D5:4 B4:4 A#4:4 | C5:8 F5:4 A5:4 |"
           "B5:4 A5:4 F#5:4 D5:4 | G5:4 B5:4 D6:4 C#6:4 | A#5:8 E5:8 | E5:4 G5:4 C6:8 |"
           "B4:4 D5:4 F#5:4 F5:4 | D5:4 F5:4 Bb5:8 | C#5:4 E5:4 A5:4 G5:4 | F#5:8 C5:8 |",
           90);
  auto& strings = c.part("Tremolo strings", 1, kTremolo, 96, 50, 70);
  c.pad(strings, cs, 47, 60, 4);
  auto& pedal = c.part("Contrabass", 2, kContrabass, 100, 64, 60);
  // The pedal is held each bar, 20 ticks short of the bar line.
  for (int b = 0; b < 12; ++b) c.note(pedal, b * c.bar(), c.bar() - 20, 35, 70);  // B1 throughout
  auto& choir = c.part("Choir", 3, kChoir, 76, 84, 100);
  // The choir starts a two-bar chord every other bar.
  for (int b = 0; b < 12; b += 2) {
    c.note(choir, b * c.bar(), 2 * c.bar() - 20, 71, 50);
    c.note(choir, b * c.bar(), 2 * c.bar() - 20, 72, 44);  // a semitone rub
  }
  auto& air = c.part("Atmosphere", 4, kAtmosphere, 80, 40, 100);
  c.pad(air, cs, 59, 44, 2);
  auto& kit = c.part("Heartbeat", 9, 0, 100, 64, 40);
  // A loud-then-soft pair on each beat pattern, like a heartbeat.
  c.drums(kit, 0, 12, {{kKick, "X..x....X..x...."}}, 70);
  auto& timpani = c.part("Timpani", 5, kTimpani, 90, 64, 60);
  for (int s = 0; s < 16; ++s)
    c.note(timpani, 11 * c.bar() + s * kSixteenth, kSixteenth - 10, 42, 36 + s * 4);
  return c.finish(12 * c.bar(), 2.4);
}

Piece battlePiece() {
  Composer c("最後の戦い", 152, 4);
  // Twenty-four bars: sixteen of the theme, then eight bars of a new phrase ending on A7.
  auto cs = c.chords(0,
                     "Dm | Dm | Bb | C | Dm | Dm | Bb | A | Gm | Gm | Dm | Dm | Bb | C | A | A |"
                     "Dm | Bb | Gm | A | Dm | Bb | C | A7 |");
  auto& brass = c.part("Brass", 0, kBrass, 112, 60, 50);
  c.melody(
      brass, 0,
      "D5:6 A4:2 D5:4 F5:4 | E5:4 D5:4 C5:4 A4:4 | Bb4:6 F4:2 Bb4:4 D5:4 | C5:4 E5:4 G5:4 E5:4 |"
      "F5:6 E5:2 D5:4 A5:4 | A5:4 G5:2 F5:2 E5:4 D5:4 | D5:4 F5:4 Bb5:4 A5:4 | A5:8 C#5:8 |"
      "G5:6 F5:2 G5:4 Bb5:4 | A5:4 G5:4 F5:4 D5:4 | F5:6 E5:2 F5:4 A5:4 | D6:8 A5:8 |"
      "Bb5:4 A5:4 G5:4 F5:4 | E5:4 F5:4 G5:4 C6:4 | C#6:8 A5:4 E5:4 | A5:16 |"
      "D6:4 C6:4 A5:4 F5:4 | D6:4 Bb5:4 F5:4 D5:4 | Bb5:4 A5:4 G5:4 D5:4 | E5:4 C#5:4 A4:8 |"
      "D5:2 E5:2 F5:2 G5:2 A5:8 | Bb5:2 A5:2 G5:2 F5:2 D5:8 | E5:2 F5:2 G5:2 A5:2 C6:8 |"
      "C#6:4 A5:4 E5:4 C#5:4 |",
      98, -12);
  auto& trumpet = c.part("Trumpet", 1, kTrumpet, 92, 74, 50);
  // From bar 16 the trumpet plays the brass line's last eight bars untransposed, an octave above
  // the brass, which sounds 12 lower.
  c.melody(trumpet, 16 * c.bar(),
           "D6:4 C6:4 A5:4 F5:4 | D6:4 Bb5:4 F5:4 D5:4 | Bb5:4 A5:4 G5:4 D5:4 | E5:4 C#5:4 A4:8 |"
           "D5:2 E5:2 F5:2 G5:2 A5:8 | Bb5:2 A5:2 G5:2 F5:2 D5:8 | E5:2 F5:2 G5:2 A5:2 C6:8 |"
           "C#6:4 A5:4 E5:4 C#5:4 |",
           80);
  auto& strings = c.part("Strings", 2, kStrings, 90, 40, 40);
  // The strings play a broken chord every sixteenth, with the pattern returning to the chord's
  // fourth key between the others.
  c.arpeggio(strings, cs, 50, {0, 3, 0, 3, 1, 3, 2, 3}, 1, 58);
  auto& guitar = c.part("Guitar", 3, kOverdrive, 80, 90, 30);
  // Root and fifth struck together every eighth, each lasting 30 ticks less than an eighth.
  for (const auto& ch : cs)
    for (int t = 0; t < ch.length; t += 2 * kSixteenth) {
      int root = 38 + ch.bass;
      c.note(guitar, ch.start + t, 2 * kSixteenth - 30, root, 70);
      c.note(guitar, ch.start + t, 2 * kSixteenth - 30, root + 7, 66);
    }
  auto& bassPart = c.part("Bass", 4, kSynthBass, 96, 64, 20);
  c.bass(bassPart, cs, 26, "RRRRRR58", 2, 84, true);
  auto& timpani = c.part("Timpani", 5, kTimpani, 96, 64, 40);
  // A timpani stroke starts every other bar.
  for (int b = 0; b < 24; b += 2) c.note(timpani, b * c.bar(), kTicksPerQuarter, 38, 90);
  auto& kit = c.part("Drums", 9, 0, 100, 64, 30);
  c.drums(
      kit, 0, 24,
      {{kKick, "x.....x.x.x....."}, {kSnare, "....x.......x..x"}, {kClosedHat, "x.x.x.x.x.x.x.x."}},
      74);
  // A crash starts each of the three eight-bar sections.
  for (int b : {0, 8, 16}) c.note(kit, b * c.bar(), kTicksPerQuarter, kCrash, 96);
  return c.finish(24 * c.bar(), -0.9);
}

Piece roomPiece() {
  Composer c("閉ざされた部屋", 80, 4);
  auto cs =
      c.chords(0, "F#m | D | A | E | F#m | D | Bm | C#7 | D | E | C#m | F#m | Bm | E | A | C#7 |");
  auto& celesta = c.part("Celesta", 0, kCelesta, 110, 66, 80);
  c.melody(celesta, 0,
           "C#5:4 F#5:4 A5:6 G#5:2 | F#5:8 D5:4 A4:4 | E5:4 A5:4 C#6:6 B5:2 | B5:8 G#5:8 |"
           "A5:4 F#5:4 C#5:6 D5:2 | E5:4 F#5:4 A5:8 | D6:6 C#6:2 B5:4 F#5:4 | G#5:8 F5:8 |"
           "F#5:4 A5:4 D6:6 C#6:2 | B5:8 G#5:4 E5:4 | E5:4 G#5:4 C#6:8 | A5:6 G#5:2 F#5:8 |"
           "D5:4 F#5:4 B5:6 A5:2 | G#5:4 B5:4 E6:8 | C#6:6 B5:2 A5:8 | G#5:4 F5:4 C#5:8 |",
           88, -12);
  auto& flute = c.part("Flute", 1, kFlute, 80, 84, 80);
  // From bar 8 the flute plays a half-note counter-line for the last eight bars.
  c.melody(flute, 8 * c.bar(),
           "D5:8 F#5:8 | G#5:8 E5:8 | C#5:8 E5:8 | C#5:8 A4:8 | B4:8 D5:8 | E5:8 G#5:8 |"
           "E5:8 C#5:8 | F5:8 G#4:8 |",
           64);
  auto& harp = c.part("Harp", 2, kHarp, 92, 44, 70);
  c.arpeggio(harp, cs, 54, {0, 1, 2, 3, 4, 3, 2, 1}, 2, 56);
  auto& strings = c.part("Strings", 3, kSlowStrings, 74, 64, 90);
  c.pad(strings, cs, 52, 48, 3);
  auto& bassPart = c.part("Pizzicato bass", 4, kPizzicato, 96, 60, 50);
  // The pizzicato bass plays root then fifth on quarter steps, each note held for half its step.
  c.bass(bassPart, cs, 30, "R-5-", 4, 72, true);
  return c.finish(16 * c.bar(), 5.0);
}

Piece happyPiece() {
  Composer c("小さなしあわせ", 128, 4);
  auto cs = c.chords(0, "D | A | Bm | G | D | G | A | A7 | G | A | F#m | Bm | G | A | D | A7 |");
  const std::string tune =
      "F#5:2 A5:2 D6:4 A5:2 F#5:2 D5:4 | E5:2 F#5:2 G5:2 A5:2 E5:8 | D5:2 F#5:2 B5:4 A5:2 F#5:2 "
      "D5:4 |"
      "G5:4 F#5:4 E5:8 | F#5:2 A5:2 D6:4 E6:2 D6:2 A5:4 | B5:4 D6:4 G5:8 |"
      "A5:2 B5:2 C#6:2 A5:2 E5:4 C#5:4 | E5:8 G5:8 | B5:4 A5:2 G5:2 D5:8 | C#6:4 B5:2 A5:2 E5:8 |"
      "F#5:2 A5:2 C#6:4 A5:4 F#5:4 | B5:6 A5:2 F#5:8 | G5:2 A5:2 B5:4 D6:4 B5:4 |"
      "A5:4 C#6:4 E6:8 | D6:6 C#6:2 D6:8 | C#6:4 A5:4 G5:4 E5:4 |";
  auto& flute = c.part("Flute", 0, kFlute, 106, 60, 50);
  c.melody(flute, 0, tune, 92);
  auto& glock = c.part("Glockenspiel", 1, kGlockenspiel, 96, 80, 60);
  // The glockenspiel plays the flute's tune an octave up and softer.
  c.melody(glock, 0, tune, 54, 12);
  auto& guitar = c.part("Guitar", 2, kSteelGuitar, 92, 40, 40);
  for (const auto& ch : cs)
    for (int s : {0, 3, 6, 8, 10, 14}) {
      int k = 0;
      for (int key = 52; key < 72 && k < 5; ++key)
        for (int t : ch.tones)
          if (((key - t) % 12 + 12) % 12 == 0) {
            int at = ch.start + s * kSixteenth + k * 8;
            c.note(guitar, at, std::min(2 * kSixteenth, ch.start + ch.length - at), key,
                   s == 0 ? 72 : 60);
            ++k;
            break;
          }
    }
  auto& bassPart = c.part("Bass", 3, kFingerBass, 100, 64, 25);
  c.bass(bassPart, cs, 38, "R--5R-5-", 2, 82, true);
  auto& kit = c.part("Drums", 9, 0, 86, 64, 35);
  c.drums(
      kit, 0, 16,
      {{kKick, "x.......x.x....."}, {kClap, "....x.......x..."}, {kTambourine, "x.x.x.x.x.x.x.x."}},
      60);
  return c.finish(16 * c.bar(), -0.7);
}

Piece staffPiece() {
  // 24 bars at 80 beats a minute, a held last chord and its ringing out: 76.5 s, a little
  // longer than the roll's 141 rows, so the last screen waits for the music to end. The staff
  // roll names it.
  Composer c("星降る夜に", 80, 4);
  int bar = c.bar();
  auto cs =
      c.chords(0,
               "G | D/F# | Em | C | G | D | Em | C | Am | D | C | D | Bm | Em | Am | D | G | G7 |"
               "C | D | Em | C | Am7 | D |");
  // A one-bar G chord is read at bar 24 and shortened to three quarters.
  Composer::Chord last = c.chords(24 * bar, "G |").front();
  last.length = 3 * kTicksPerQuarter;
  cs.push_back(last);
  int end = 24 * bar + 3 * kTicksPerQuarter;
  // The piece is stopped where its data ends: the last chord rings out before that.
  const int ringOut = 3 * kTicksPerQuarter;

  auto& piano = c.part("Piano", 0, kPiano, 104, 56, 60);
  // The piano opens alone with broken chords over the first two bars, then plays the melody from
  // bar 2.
  c.arpeggio(piano, {cs[0], cs[1]}, 55, {0, 1, 2, 3, 4, 3, 2, 1}, 2, 60);
  c.melody(piano, 2 * bar,
           "B4:4 E5:4 G5:6 F#5:2 | E5:8 C5:4 G4:4 | D5:4 G5:4 B5:6 A5:2 | A5:8 F#5:4 D5:4 |"
           "E5:4 G5:4 B5:4 A5:4 | G5:6 E5:2 C5:8 | A4:4 C5:4 E5:4 G5:4 | F#5:12 r:4 |",
           84);
  // Chords 2 to 9 give the piano a low quarter-note accompaniment under its own melody.
  std::vector<Composer::Chord> aChords(cs.begin() + 2, cs.begin() + 10);
  c.arpeggio(piano, aChords, 43, {0, 2, 4, 2}, 4, 50);

  auto& flute = c.part("Flute", 1, kFlute, 96, 70, 60);
  // Fourteen full bars from bar 10 and a final G5:12 at bar 24 that fills the three-quarter last
  // chord; the final phrase has no closing bar line, so it is not checked against a bar.
  c.melody(flute, 10 * bar,
           "G5:6 A5:2 G5:4 E5:4 | F#5:6 G5:2 A5:8 | B5:4 D6:4 B5:4 F#5:4 | G5:8 E5:8 |"
           "C6:6 B5:2 A5:4 E5:4 | D6:4 C6:4 A5:4 F#5:4 | G5:4 B5:4 D6:8 | F6:8 D6:4 B5:4 |"
           "E6:4 C6:4 G5:6 A5:2 | F#5:4 A5:4 D6:8 | B5:6 C6:2 B5:4 G5:4 | E5:4 G5:4 C6:8 |"
           "C6:4 B5:4 A5:4 G5:4 | A5:8 F#5:8 | G5:12",
           84, -12);
  auto& violins = c.part("Violins", 2, kStrings, 88, 60, 75);
  // From bar 18 the violins play the flute's last six bars and final G an octave above it, because
  // the flute line is transposed by -12.
  c.melody(violins, 18 * bar,
           "E6:4 C6:4 G5:6 A5:2 | F#5:4 A5:4 D6:8 | B5:6 C6:2 B5:4 G5:4 | E5:4 G5:4 C6:8 |"
           "C6:4 B5:4 A5:4 G5:4 | A5:8 F#5:8 | G5:12",
           76);
  auto& strings = c.part("Strings", 3, kSlowStrings, 84, 40, 80);
  // The strings hold every chord from bar 2 to the end, the shortened last chord included.
  c.pad(strings, std::vector<Composer::Chord>(cs.begin() + 2, cs.end()), 50, 54, 4);
  auto& harp = c.part("Harp", 4, kHarp, 80, 90, 70);
  c.arpeggio(harp, std::vector<Composer::Chord>(cs.begin() + 10, cs.end()), 60,
             {0, 1, 2, 3, 4, 5, 4, 3}, 2, 50);
  auto& cello = c.part("Cello", 5, kCello, 96, 50, 60);
  // "R5" with step 8 gives the cello a root and a fifth for each chord from bar 2 on.
  c.bass(cello, std::vector<Composer::Chord>(cs.begin() + 2, cs.end()), 36, "R5", 8, 70);
  auto& horn = c.part("Horn", 6, kHorn, 84, 64, 70);
  // From bar 18 the horn adds two voices to the last chords.
  c.pad(horn, std::vector<Composer::Chord>(cs.begin() + 18, cs.end()), 55, 58, 2);
  return c.finish(end + ringOut, 0.4);
}

Piece finPiece() {
  Composer c("おしまい", 84, 4);
  // "F G | C |" gives three chords: F and G in the first bar, then C, so cs[2] is C.
  auto cs = c.chords(0, "F G | C |");
  auto& strings = c.part("Strings", 0, kStrings, 100, 64, 80);
  c.pad(strings, cs, 53, 66, 4);
  auto& horn = c.part("Horn", 1, kHorn, 100, 56, 70);
  c.melody(horn, 0, "A4:8 B4:8 | C5:16", 84);
  auto& harp = c.part("Harp", 2, kHarp, 96, 84, 80);
  // Sixteen one-sixteenth steps run twice over the eight keys upwards from 48. Each note asks for
  // 16 sixteenths and is clipped at the chord's end, so all of them ring together.
  c.arpeggio(harp, {cs[2]}, 48, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 1, 60, 16);
  auto& glock = c.part("Glockenspiel", 3, kGlockenspiel, 100, 90, 80);
  // The glockenspiel holds C6 and G6 for the whole last bar.
  c.note(glock, c.bar(), c.bar(), 84, 72);
  c.note(glock, c.bar(), c.bar(), 91, 60);
  auto& bassPart = c.part("Contrabass", 4, kContrabass, 96, 64, 60);
  c.bass(bassPart, cs, 36, "R", 8, 76);
  // The piece is stopped where its data ends: the last chord rings out before that.
  const int ringOut = 2 * kTicksPerQuarter;
  // The data runs two quarters past the final bar, so the chord rings out before the piece is
  // stopped.
  return c.finish(2 * c.bar() + ringOut, -8.9);
}

}  // namespace

void writeMusic(GameFolder& game) {
  // Pairs each file name with the function that composes it; every piece is built fresh, encoded
  // as a standard MIDI file and written under midi/.
  const std::pair<const char*, Piece (*)()> pieces[] = {
      {"title.dsm", titlePiece},
      {"menu.dsm", menuPiece},
      {"zelmana.dsm", zelmanaPiece},
      {"sorry.dsm", sorryPiece},
      {"Myrtes_theme.dsm", myrtePiece},
      {"tower1.dsm", tower1Piece},
      {"tower2.dsm", tower2Piece},
      {"nightmare.dsm", nightmarePiece},
      {"Finalbattle.dsm", battlePiece},
      {"room.dsm", roomPiece},
      {"happy.dsm", happyPiece},
      {"staff.dsm", staffPiece},
      {"fin.dsm", finPiece},
  };
  for (const auto& [name, make] : pieces)
    game.write(std::string("midi/") + name, encodeSmf(make()));
}

}  // namespace sample
