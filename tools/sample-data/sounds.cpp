// The sound effects, synthesised: each one is built from oscillators, noise, filters and
// envelopes to sound like its name. 16-bit PCM, mono, 44.1 kHz.
#include <algorithm>
#include <cmath>
#include <vector>

#include "game.h"
#include "random.h"

namespace sample {

namespace {

// Every signal shares this rate; a time in seconds becomes a sample index by multiplying by it and
// truncating toward zero.
constexpr int kRate = 44100;
constexpr double kTau = 2 * M_PI;

using Signal = std::vector<double>;

// A zeroed buffer of floor(seconds × 44100) samples, so 0.5 s gives 22050. Every effect starts
// from one of these and may grow past it.
Signal silence(double seconds) {
  return Signal(size_t(seconds * kRate), 0.0);
}

// Mixes part into `into` from atSeconds onward, scaled by gain. If part would run past the end,
// `into` grows with zeros, so callers need not size the destination for tails.
void addAt(Signal& into, const Signal& part, double atSeconds, double gain = 1.0) {
  size_t offset = size_t(atSeconds * kRate);
  if (into.size() < offset + part.size()) into.resize(offset + part.size(), 0.0);
  for (size_t i = 0; i < part.size(); ++i) into[offset + i] += part[i] * gain;
}

// A decaying sine partial.
Signal ping(double freq, double seconds, double decay, double phase = 0) {
  // Amplitude falls by a factor of e every `decay` seconds; the partial stops abruptly at
  // `seconds`, with no fade.
  Signal s = silence(seconds);
  for (size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kRate;
    s[i] = std::sin(kTau * freq * t + phase) * std::exp(-t / decay);
  }
  return s;
}

// A bell: a few inharmonic partials with their own decays and a soft attack.
Signal bell(double freq, double seconds, double decay) {
  Signal s = silence(seconds);
  // Partial frequencies as multiples of freq. Partial p decays over decay/(1 + 0.6p), so the fifth
  // dies out 3.4 times faster than the first.
  const double ratio[] = {1.0, 2.0, 2.76, 4.07, 5.4};
  const double amp[] = {1.0, 0.5, 0.35, 0.18, 0.1};
  for (int p = 0; p < 5; ++p)
    addAt(s, ping(freq * ratio[p], seconds, decay / (1 + p * 0.6)), 0, amp[p]);
  // Ramps the first 60 samples (about 1.4 ms) up from zero so the onset does not click.
  for (size_t i = 0; i < s.size() && i < 60; ++i) s[i] *= double(i) / 60.0;
  return s;
}

// One-pole low-pass with a cutoff that may change over time.
template <typename Cutoff>
void lowPassSweep(Signal& s, Cutoff cutoffAt) {
  double y = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    double fc = cutoffAt(double(i) / kRate);
    // The one-pole coefficient for this sample's cutoff. At 1800 Hz, 2π·1800/44100 ≈ 0.2565, so a
    // ≈ 1 − e^−0.2565 ≈ 0.226. The state y carries over between samples, so a moving cutoff sweeps
    // without jumps.
    double a = 1 - std::exp(-kTau * fc / kRate);
    y += a * (s[i] - y);
    s[i] = y;
  }
}
void lowPass(Signal& s, double cutoff) {
  lowPassSweep(s, [cutoff](double) { return cutoff; });
}
void highPass(Signal& s, double cutoff) {
  // High-pass by subtracting a low-passed copy from the original; the copy is needed because
  // lowPass works in place.
  Signal low = s;
  lowPass(low, cutoff);
  for (size_t i = 0; i < s.size(); ++i) s[i] -= low[i];
}

// A resonant band-pass (biquad, constant peak gain).
void bandPass(Signal& s, double freq, double q) {
  double w = kTau * freq / kRate, alpha = std::sin(w) / (2 * q);
  // b1 is zero for this band-pass, so x1 serves only as the delay that feeds x2; every coefficient
  // is divided by a0 in the loop.
  double b0 = alpha, b2 = -alpha, a0 = 1 + alpha, a1 = -2 * std::cos(w), a2 = 1 - alpha;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (double& v : s) {
    double y = (b0 * v + b2 * x2 - a1 * y1 - a2 * y2) / a0;
    x2 = x1;
    x1 = v;
    y2 = y1;
    y1 = y;
    v = y;
  }
}

Signal noise(double seconds, Random& rnd) {
  Signal s = silence(seconds);
  // Uniform noise in [−1, 1]. Each call takes one draw per sample from rnd, so its length shifts
  // every later random value.
  for (double& v : s) v = rnd.range(-1, 1);
  return s;
}

void envelope(Signal& s, double attack, double decay) {
  for (size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kRate;
    // A linear rise over `attack` seconds times an exponential fall that already starts at time
    // zero, so the peak stays a little below 1.
    s[i] *= std::min(1.0, t / attack) * std::exp(-t / decay);
  }
}

// A small room: four comb filters and two all-pass filters (Schroeder), mixed under the dry
// sound.
void room(Signal& s, double wet, double size = 1.0) {
  // Appends 0.6·size seconds of silence so the reverberant tail has room before the wet mix is
  // added.
  s.resize(s.size() + size_t(0.6 * size * kRate), 0.0);
  // Comb delay lengths in samples, scaled by size. Each comb feeds back 0.78 of a smoothed copy of
  // its output; the 0.8/0.2 average in the loop damps high frequencies.
  const int combs[] = {1557, 1617, 1491, 1422};
  Signal out(s.size(), 0.0);
  for (int c : combs) {
    size_t d = size_t(c * size);
    Signal buf(d, 0.0);
    size_t pos = 0;
    double filtered = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      double y = buf[pos];
      filtered = y * 0.8 + filtered * 0.2;
      buf[pos] = s[i] + filtered * 0.78;
      pos = (pos + 1) % d;
      // Each of the four combs adds a quarter of its output.
      out[i] += y * 0.25;
    }
  }
  // Two all-pass stages in series, 556 and 225 samples long with gain 0.5, diffuse the comb echoes
  // in place inside out.
  for (int d : {556, 225}) {
    Signal buf(size_t(d), 0.0);
    size_t pos = 0;
    for (double& v : out) {
      double b = buf[pos];
      double y = -v + b;
      buf[pos] = v + b * 0.5;
      pos = (pos + 1) % size_t(d);
      v = y;
    }
  }
  // Only the wet part is scaled; the dry signal stays at full level.
  for (size_t i = 0; i < s.size(); ++i) s[i] += out[i] * wet;
}

std::vector<int16_t> finish(Signal s, double peak) {
  // Starts at 1e-9 so a silent signal does not divide by zero further down.
  double max = 1e-9;
  for (double v : s) max = std::max(max, std::abs(v));
  // Trim the silent tail and fade the last 10 ms so nothing clicks.
  size_t end = s.size();
  while (end > 0 && std::abs(s[end - 1]) < max * 0.0005) --end;
  // Drops trailing samples quieter than 0.05% of the peak.
  s.resize(end);
  // The fade is 441 samples (10 ms), or the whole signal if it is shorter. The last sample is
  // multiplied by 0 and the one 440 samples from the end by 440/441.
  size_t fade = std::min(s.size(), size_t(kRate / 100));
  for (size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= double(i) / double(fade);
  std::vector<int16_t> out(s.size());
  for (size_t i = 0; i < s.size(); ++i)
    out[i] = int16_t(std::lround(std::clamp(s[i] / max * peak, -1.0, 1.0) * 32767));
  return out;
}

double noteFreq(int midi) {
  // Equal temperament with note 69 at 440 Hz: note 81 gives 880 Hz and note 88 about 1318.5 Hz.
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// --- The effects ------------------------------------------------------------------------------

Signal decision() {
  Signal s = silence(0.5);
  addAt(s, bell(noteFreq(81), 0.45, 0.18), 0.0, 0.8);   // A5
  addAt(s, bell(noteFreq(88), 0.45, 0.22), 0.07, 1.0);  // E6
  // The room is added after both bells so they share one tail; it lengthens s by 0.36 s.
  room(s, 0.25, 0.6);
  return s;
}

Signal selectBlip() {
  Signal s = silence(0.09);
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kRate;
    // Phase is accumulated sample by sample so the pitch can glide, falling linearly from 1760 Hz
    // at the start to 1580 Hz at 0.09 s.
    phase += kTau * (1760 - 2000 * t) / kRate;
    s[i] = (std::sin(phase) + 0.25 * std::sin(2 * phase)) * std::exp(-t / 0.025) *
           std::min(1.0, t / 0.002);
  }
  return s;
}

Signal buzzer() {
  Signal s = silence(0.42);
  for (size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kRate;
    // Two square waves 3.5 Hz apart beat against each other.
    double a = std::sin(kTau * 138 * t) > 0 ? 1 : -1;
    double b = std::sin(kTau * 141.5 * t) > 0 ? 1 : -1;
    // Envelope: a 10 ms linear attack, full level until 0.34 s, then a linear fall that reaches
    // zero at 0.42 s, the end of the buffer.
    double env = std::min(1.0, t / 0.01) * (t > 0.34 ? std::max(0.0, 1 - (t - 0.34) / 0.08) : 1);
    s[i] = (a + b) * 0.5 * env;
  }
  // Softens the square waves' edges.
  lowPass(s, 1800);
  return s;
}

Signal footsteps(Random& rnd) {
  Signal s = silence(2.4);
  for (int step = 0; step < 5; ++step) {
    // Five steps 0.44 s apart with ±20 ms jitter; the last lands near 1.81 s, inside the 2.4 s
    // buffer. Odd-numbered steps play at 0.82 gain.
    double at = 0.05 + step * 0.44 + rnd.range(-0.02, 0.02);
    double gain = step % 2 == 0 ? 1.0 : 0.82;
    Signal click = noise(0.08, rnd);
    bandPass(click, 2300 + rnd.range(-200, 200), 3.5);
    envelope(click, 0.0008, 0.012);
    Signal knock = ping(190 + rnd.range(-15, 15), 0.12, 0.03);
    Signal heel = silence(0.12);
    // Each step is built in its own 0.12 s buffer so that one gain and one offset place the whole
    // step.
    addAt(heel, click, 0, 2.2);
    addAt(heel, knock, 0, 0.6);
    addAt(s, heel, at, gain);
  }
  room(s, 0.55, 1.3);  // a stone stairwell
  return s;
}

Signal unlock(Random& rnd) {
  Signal s = silence(0.7);
  Signal scrape = noise(0.12, rnd);
  bandPass(scrape, 3600, 2);
  envelope(scrape, 0.03, 0.05);
  addAt(s, scrape, 0.0, 0.5);
  // Two ticks: the one at 0.13 s takes the higher filter and ping frequencies and the one at 0.33
  // s the lower, chosen by the at < 0.2 tests.
  for (double at : {0.13, 0.33}) {
    Signal tick = noise(0.1, rnd);
    bandPass(tick, at < 0.2 ? 2800 : 1900, 8);
    envelope(tick, 0.0005, 0.015);
    addAt(s, tick, at, 3.0);
    addAt(s, ping(at < 0.2 ? 2210 : 1480, 0.15, 0.03), at, 0.35);
  }
  addAt(s, ping(420, 0.2, 0.05), 0.33, 0.5);  // the bolt gives way
  room(s, 0.2, 0.5);
  return s;
}

Signal doorOpen(Random& rnd) {
  // A creak is stick-slip: a train of small impulses whose rate wanders, ringing the
  // resonances of the wood; then the door stops against the wall.
  Signal impulses = silence(1.9);
  // next is the time of the next impulse. t follows it, so the loop stops once an impulse would
  // fall at or after 1.6 s, inside the 1.9 s buffer.
  double next = 0.05, t = 0.05;
  while (t < 1.6) {
    double progress = t / 1.6;
    double rate =
        95 + 140 * std::sin(progress * M_PI * 1.3) + 30 * std::sin(t * 23) + rnd.range(-12, 12);
    // Impulse amplitude follows a half-sine over the 1.6 s, so the creak fades in and out.
    double amp = std::sin(progress * M_PI) * (0.7 + 0.3 * std::sin(t * 11));
    impulses[size_t(next * kRate)] += amp;
    next += 1.0 / std::max(40.0, rate);
    t = next;
  }
  // Three copies of the same impulse train each ring one resonance and are mixed with falling
  // gains.
  Signal a = impulses, b = impulses, c = impulses;
  bandPass(a, 620, 12);
  bandPass(b, 1350, 14);
  bandPass(c, 2900, 10);
  Signal s = silence(1.9);
  addAt(s, a, 0, 1.0);
  addAt(s, b, 0, 0.7);
  addAt(s, c, 0, 0.35);
  double creakPeak = 1e-9;
  for (double v : s) creakPeak = std::max(creakPeak, std::abs(v));
  // Normalising the creak to a peak of 1 before the thud goes in keeps the thud's level relative
  // to it independent of the random impulses.
  for (double& v : s) v /= creakPeak;
  Signal thud = ping(70, 0.3, 0.07);
  Signal knock = noise(0.2, rnd);
  lowPass(knock, 500);
  envelope(knock, 0.001, 0.04);
  addAt(s, thud, 1.62, 0.3);
  addAt(s, knock, 1.62, 0.8);
  room(s, 0.35, 1.1);
  return s;
}

Signal surprise(Random& rnd) {
  Signal s = silence(1.8);
  // A brass stab on a diminished chord, every voice a bright sawtooth with a falling filter.
  for (int note : {48, 55, 60, 63, 66, 69, 72, 75}) {
    Signal v = silence(1.4);
    // Each voice is detuned by up to ±0.2% with a draw from rnd.
    double f = noteFreq(note) * (1 + rnd.range(-0.002, 0.002));
    for (size_t i = 0; i < v.size(); ++i) {
      double t = double(i) / kRate;
      double saw = 0;
      // Twelve harmonics at 1/h amplitude approximate a sawtooth; even harmonics are further
      // scaled by 0.8.
      for (int h = 1; h <= 12; ++h) saw += std::sin(kTau * f * h * t) / h * (h % 2 ? 1 : 0.8);
      v[i] = saw * std::min(1.0, t / 0.012) * std::exp(-t / 0.45);
    }
    // The cutoff starts at 4400 Hz and falls toward 400 Hz with a 0.3 s time constant.
    lowPassSweep(v, [](double t) { return 4000 * std::exp(-t / 0.3) + 400; });
    addAt(s, v, 0, 0.18);
  }
  Signal crash = noise(1.6, rnd);
  // Leaves only content above roughly 5 kHz for the crash.
  highPass(crash, 5000);
  envelope(crash, 0.002, 0.4);
  addAt(s, crash, 0, 0.5);
  Signal boom = silence(1.0);
  for (size_t i = 0; i < boom.size(); ++i) {
    double t = double(i) / kRate;
    // The phase is 2π(65 − 10t)·t, so the instantaneous frequency is 65 − 20t Hz: 65 Hz at the
    // start and 45 Hz at 1 s.
    boom[i] = std::sin(kTau * (65 - 10 * t) * t) * std::exp(-t / 0.35);
  }
  addAt(s, boom, 0, 0.8);
  room(s, 0.35, 1.2);
  return s;
}

Signal liquid(Random& rnd) {
  Signal s = silence(1.9);
  // Bubbles: short sines whose pitch rises as they form.
  for (int i = 0; i < 34; ++i) {
    // 34 bubbles start at random points in the first 1.6 s. Each draws its start, pitch, length
    // and gain from rnd in that order.
    double at = rnd.range(0.0, 1.6);
    double f0 = rnd.range(380, 1100);
    double len = rnd.range(0.03, 0.07);
    Signal b = silence(len + 0.05);
    double phase = 0;
    for (size_t k = 0; k < b.size(); ++k) {
      double t = double(k) / kRate;
      // The frequency rises linearly from f0 to 2.6·f0 over len, then holds; a 700 Hz bubble ends
      // at 1820 Hz.
      phase += kTau * f0 * (1 + 1.6 * std::min(t, len) / len) / kRate;
      b[k] = std::sin(phase) * std::min(1.0, t / 0.003) * std::exp(-t / (len * 0.6));
    }
    addAt(s, b, at, rnd.range(0.3, 0.8));
  }
  Signal flow = noise(1.8, rnd);
  bandPass(flow, 900, 0.8);
  for (size_t i = 0; i < flow.size(); ++i) {
    double t = double(i) / kRate;
    flow[i] *=
        std::min(1.0, t / 0.2) * std::min(1.0, (1.8 - t) / 0.4) * (0.6 + 0.4 * std::sin(t * 19));
  }
  addAt(s, flow, 0, 0.25);
  room(s, 0.2, 0.7);
  return s;
}

Signal explosion(Random& rnd) {
  Signal s = silence(2.8);
  Signal body = noise(2.6, rnd);
  // Running the same time-varying one-pole twice gives a steeper roll-off than one pass. The
  // cutoff falls from 3620 Hz toward 120 Hz.
  lowPassSweep(body, [](double t) { return 3500 * std::exp(-t / 0.25) + 120; });
  lowPassSweep(body, [](double t) { return 3500 * std::exp(-t / 0.25) + 120; });
  envelope(body, 0.004, 0.6);
  addAt(s, body, 0, 2.2);
  Signal crack = noise(0.08, rnd);
  envelope(crack, 0.0005, 0.02);
  addAt(s, crack, 0, 0.9);
  Signal boom = silence(2.0);
  double phase = 0;
  for (size_t i = 0; i < boom.size(); ++i) {
    double t = double(i) / kRate;
    // The boom starts at 95 Hz and settles toward 40 Hz with a 0.15 s time constant.
    phase += kTau * (40 + 55 * std::exp(-t / 0.15)) / kRate;
    boom[i] = std::sin(phase) * std::min(1.0, t / 0.005) * std::exp(-t / 0.5);
  }
  addAt(s, boom, 0, 1.0);
  for (int i = 0; i < 25; ++i) {  // debris
    Signal bit = noise(0.03, rnd);
    bandPass(bit, rnd.range(800, 3000), 3);
    envelope(bit, 0.0005, 0.006);
    // Debris bursts land between 0.2 and 1.8 s at random gains from 0.1 to 0.4.
    addAt(s, bit, rnd.range(0.2, 1.8), rnd.range(0.1, 0.4));
  }
  room(s, 0.3, 1.4);
  return s;
}

Signal failure() {
  // Four falling trombone notes, the last one long with a wobble.
  Signal s = silence(2.6);
  // Each note is a semitone below the last.
  const int notes[] = {55, 54, 53, 52};
  const double starts[] = {0.0, 0.38, 0.76, 1.14};
  const double lengths[] = {0.34, 0.34, 0.34, 1.2};
  for (int n = 0; n < 4; ++n) {
    Signal v = silence(lengths[n]);
    double phase = 0;
    for (size_t i = 0; i < v.size(); ++i) {
      double t = double(i) / kRate;
      // Only the last note gets vibrato (±2% at 5.5 Hz, fading in over 0.3 s) and, after 0.7 s, a
      // droop of 4% of its pitch per second.
      double vib = n == 3 ? 0.02 * std::sin(kTau * 5.5 * t) * std::min(1.0, t / 0.3) : 0;
      double f =
          noteFreq(notes[n]) * (1 + vib) * (n == 3 ? (1 - 0.04 * std::max(0.0, t - 0.7)) : 1);
      phase += kTau * f / kRate;
      double saw = 0;
      for (int h = 1; h <= 14; ++h) saw += std::sin(h * phase) / h;
      // A 30 ms attack and a 60 ms release that ends exactly at the note's length.
      double env = std::min(1.0, t / 0.03) * std::min(1.0, (lengths[n] - t) / 0.06);
      v[i] = saw * env;
    }
    // The "wah": the filter opens after each attack.
    double len = lengths[n];
    lowPassSweep(v,
                 [len](double t) { return 300 + 1500 * std::sin(std::min(1.0, t / len) * M_PI); });
    addAt(s, v, starts[n], 1.0);
  }
  room(s, 0.2, 0.8);
  return s;
}

Signal titleChime() {
  Signal s = silence(3.0);
  const int notes[] = {72, 76, 79, 84, 88};
  // Five bells 110 ms apart, each entry starting before the previous bell has faded.
  for (int i = 0; i < 5; ++i) addAt(s, bell(noteFreq(notes[i]), 2.2, 0.9), i * 0.11, 0.55);
  // A sine triad under the bells, fading in over 0.3 s and entering 50 ms after the first bell.
  for (int note : {60, 64, 67}) {
    Signal pad = silence(2.6);
    for (size_t k = 0; k < pad.size(); ++k) {
      double t = double(k) / kRate;
      pad[k] = std::sin(kTau * noteFreq(note) * t) * std::min(1.0, t / 0.3) * std::exp(-t / 0.9);
    }
    addAt(s, pad, 0.05, 0.25);
  }
  room(s, 0.45, 1.5);
  return s;
}

}  // namespace

void writeSounds(GameFolder& game) {
  // A fixed seed makes every run produce the same bytes. The effects draw from this one generator
  // in call order, so reordering the calls, or changing how many draws one makes, changes every
  // later sound.
  Random rnd(0x5E5E);
  auto put = [&](const char* name, Signal s, double peak) {
    // Normalises each signal to its own peak fraction, converts it to 16-bit samples and writes it
    // under se/.
    game.write(std::string("se/") + name, encodeWav(finish(std::move(s), peak), kRate));
  };
  put("Decision.wav", decision(), 0.47);
  put("select.wav", selectBlip(), 0.4);
  put("Buzzer.wav", buzzer(), 0.25);
  put("footsteps.wav", footsteps(rnd), 0.88);
  put("unlock.wav", unlock(rnd), 0.81);
  put("dooropen.wav", doorOpen(rnd), 0.7);
  put("surprise.wav", surprise(rnd), 0.74);
  put("liquid.wav", liquid(rnd), 0.6);
  put("explosion.wav", explosion(rnd), 0.77);
  put("failrue.wav", failure(), 0.48);
  put("Title.wav", titleChime(), 0.51);
}

}  // namespace sample
