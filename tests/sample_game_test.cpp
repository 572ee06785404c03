// The bundled sample game: every file the program names is there in the format the program
// reads, the pictures have the sizes their surfaces expect, the portraits compose through
// their mask without a fringe, the bitmap font has a glyph for every text, the music is
// standard MIDI of the stated length, the sounds are PCM, and the generator writes the same
// bytes every time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/form.h"
#include "platform/files.h"
#include "platform/surface.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// Every game path in these tests is resolved under this folder, the sample game the build writes.
const fs::path kGame = ZELMANA_SAMPLE_GAME;

// Reads a whole file as raw bytes: binary mode keeps CR LF pairs and any byte intact, which the
// line-end and magic checks rely on.
std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The host file of a game path, written as the program writes it.
fs::path gameFile(const std::string& gamePath) {
  // When the game path maps to no host file, an empty path comes back, which the file test rejects
  // with its first assertion.
  auto p = mapGamePath(kGame, gamePath);
  return p ? *p : fs::path();
}

// Loads a picture into a fresh surface; autoSize lets the surface take the picture's own size, so
// the size checks measure the file and not a preset surface.
Surface picture(const std::string& gamePath) {
  Surface s("test");
  s.autoSize = true;
  PictureResult r = s.loadPicture(gameFile(gamePath));
  // A failed load is reported, but the surface is still returned so the caller's later checks run
  // and fail with their own messages.
  EXPECT_TRUE(r.ok) << gamePath << ": " << r.error;
  return s;
}

// Decodes UTF-8 by its lead byte: below 0x80 one byte, below 0xE0 two, below 0xF0 three, else
// four; each following byte adds six bits.
std::u32string codePoints(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    // The bound on `i + k` stops a sequence cut short at the end of the string from reading past
    // it; the outer loop then ends because `i` passes the size.
    for (int k = 1; k < len && i + k < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(cp);
    i += size_t(len);
  }
  return out;
}

// --- Files and formats ---------------------------------------------------------------------

enum class Format { Bmp, Jpeg, Png, Midi, Wav, Text };

// Each format is recognised by the bytes it starts with; text only has to be non-empty.
bool hasMagic(const std::string& bytes, Format f) {
  switch (f) {
    case Format::Bmp:
      return bytes.rfind("BM", 0) == 0;
    case Format::Jpeg:
      return bytes.rfind("\xFF\xD8\xFF", 0) == 0;
    case Format::Png:
      return bytes.rfind("\x89PNG\r\n\x1A\n", 0) == 0;
    case Format::Midi:
      return bytes.rfind("MThd", 0) == 0;
    case Format::Wav:
      // A WAV file is a RIFF container whose form type, at offset 8, reads WAVE.
      return bytes.rfind("RIFF", 0) == 0 && bytes.compare(8, 4, "WAVE") == 0;
    case Format::Text:
      return !bytes.empty();
  }
  return false;
}

// One file the program opens, with the format it must be in and, for pictures, the size its
// surface expects.
struct Named {
  std::string path;
  Format format;
  int width = 0, height = 0;  // 0: no fixed size
  bool atMost = false;        // the size is a limit, not exact
};

// The 29 portrait cards, named as the bonus export builds their names.
std::vector<std::string> cardNames() {
  // The order here follows the list of cards; only the names matter to the file test, since each
  // becomes an .dsz path below.
  std::vector<std::string> names;
  for (int n = 1; n <= 4; ++n) names.push_back("Devil_S_" + std::to_string(n));
  names.push_back("Devil1");
  for (int n = 2; n <= 4; ++n) names.push_back("Devil" + std::to_string(n) + "_LT");
  names.push_back("Devil5");
  names.push_back("Devil6");
  for (int n = 7; n <= 13; ++n) names.push_back("Devil" + std::to_string(n) + "_LT");
  names.push_back("Devil14");
  names.push_back("Devil15_LT");
  for (int n = 5; n <= 8; ++n) names.push_back("Devil_S_" + std::to_string(n));
  names.push_back("Devil_S_9_LJ");
  for (int n = 10; n <= 14; ++n) names.push_back("Devil_S_" + std::to_string(n));
  return names;
}

const char* const kPieces[] = {"title",  "menu",   "zelmana",   "sorry",       "Myrtes_theme",
                               "tower1", "tower2", "nightmare", "Finalbattle", "room",
                               "happy",  "staff",  "fin"};
const char* const kSounds[] = {"Decision.wav",  "select.wav",   "Buzzer.wav",   "footsteps.wav",
                               "unlock.wav",    "dooropen.wav", "surprise.wav", "liquid.wav",
                               "explosion.wav", "failrue.wav",  "Title.wav"};

// The fixed entries, then one entry per card, piece and sound, so adding a card, piece or sound to
// its list adds its file check.
std::vector<Named> namedFiles() {
  std::vector<Named> files = {
      {"font\\font.", Format::Bmp},
      {"font\\word_t.", Format::Text},
      {"charact\\mode.dsg", Format::Bmp, 512, 192},
      {"charact\\submode.dsg", Format::Bmp, 384, 192},
      {"charact\\menu.dsg", Format::Bmp, 256, 96},
      {"charact\\button.dsg", Format::Bmp, 32, 32},
      {"charact\\Choice.dsg", Format::Bmp, 600, 48, true},
      {"charact\\Choice2.dsg", Format::Bmp, 600, 48, true},
      {"charact\\gararry1.dsg", Format::Bmp, 240, 64},
      {"charact\\gararry2.dsg", Format::Bmp, 240, 64},
      {"charact\\Myrte_2.dsg", Format::Bmp, 736, 544, true},
      {"charact\\Myrte_3.dsg", Format::Bmp, 736, 544, true},
      {"charact\\Myrte_1m.dsg", Format::Bmp, 736, 544, true},
      {"graphic\\background\\menu.dsj", Format::Jpeg, 736, 544},
      {"graphic\\background\\S_Storage1.dsj", Format::Jpeg, 736, 544},
      {"graphic\\background\\S_Storage2.dsj", Format::Jpeg, 736, 544},
      {"graphic\\event\\title.dsj", Format::Jpeg, 736, 544},
      {"graphic\\event\\Devil1.dsj", Format::Jpeg, 736, 544},
      {"graphic\\event\\Devil_S_1_1.dsj", Format::Jpeg, 736, 544},
      {"graphic\\event\\Devil_S_1_2.dsj", Format::Jpeg, 736, 544},
      {"graphic\\event\\author.dsg", Format::Bmp, 736, 544},
  };
  for (const auto& card : cardNames())
    files.push_back({"graphic\\omake\\" + card + ".dsz", Format::Png});
  for (const char* piece : kPieces)
    files.push_back({std::string("midi\\") + piece + ".dsm", Format::Midi});
  for (const char* sound : kSounds) files.push_back({std::string("se\\") + sound, Format::Wav});
  return files;
}

// ASSERTs inside the loop stop the whole test at the first missing file, so later files are
// checked only once earlier ones exist.
TEST(SampleGame, EveryFileTheProgramNamesIsThereInItsFormat) {
  for (const Named& f : namedFiles()) {
    SCOPED_TRACE(f.path);
    fs::path host = gameFile(f.path);
    ASSERT_FALSE(host.empty());
    ASSERT_TRUE(fs::is_regular_file(host));
    EXPECT_TRUE(hasMagic(readAll(host), f.format));
    // Only pictures go on to be loaded and measured; music, sounds and text stop at the magic
    // check.
    if (f.format != Format::Bmp && f.format != Format::Jpeg && f.format != Format::Png) continue;
    Surface s = picture(f.path);
    EXPECT_GT(s.innerWidth(), 0);
    // Entries with no width set are only required to load with some width.
    if (f.width == 0) continue;
    if (f.atMost) {
      EXPECT_LE(s.innerWidth(), f.width);
      EXPECT_LE(s.innerHeight(), f.height);
    } else {
      EXPECT_EQ(s.innerWidth(), f.width);
      EXPECT_EQ(s.innerHeight(), f.height);
    }
  }
  // Voices: the folder is there, and empty.
  fs::path voice = kGame / "voice";
  ASSERT_TRUE(fs::is_directory(voice));
  EXPECT_TRUE(fs::is_empty(voice));
}

// Counts regular files only, in decimal megabytes.
TEST(SampleGame, TheWholeFolderIsSmall) {
  uintmax_t total = 0;
  for (const auto& e : fs::recursive_directory_iterator(kGame))
    if (e.is_regular_file()) total += e.file_size();
  EXPECT_LT(total, 20u * 1000 * 1000);
}

// --- Portraits -------------------------------------------------------------------------------

TEST(SampleGame, PortraitsComposeThroughTheirMaskWithoutAFringe) {
  // In the mask, black pixels mark the figure and white ones the background around it.
  Surface mask = picture("charact\\Myrte_1m.dsg");
  const int w = mask.innerWidth(), h = mask.innerHeight();
  int figure = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t m = mask.pixel(x, y) & 0xFFFFFF;
      // Any grey or coloured mask pixel would leave a blended fringe after the AND, so the mask
      // must be pure black or pure white.
      ASSERT_TRUE(m == 0 || m == 0xFFFFFF) << x << "," << y;
      figure += m == 0;
    }
  // A real figure: a good part of the picture, not all of it.
  EXPECT_GT(figure, w * h / 4);
  EXPECT_LT(figure, w * h);

  // The inside pixels of each expression are kept to compare the two pictures within the shared
  // outline.
  std::vector<std::vector<uint32_t>> faces;
  for (const char* name : {"charact\\Myrte_2.dsg", "charact\\Myrte_3.dsg"}) {
    SCOPED_TRACE(name);
    Surface portrait = picture(name);
    ASSERT_EQ(portrait.innerWidth(), w);
    ASSERT_EQ(portrait.innerHeight(), h);
    // A busy background, composed as the program composes a portrait: AND the mask, XOR the
    // portrait.
    Surface stage("stage");
    // The stage gets a pattern that varies in every pixel, so a wrong pixel anywhere shows as a
    // mismatch.
    stage.setInnerSize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) stage.setPixel(x, y, rgb(x * 7, y * 5, (x ^ y) * 3));
    Surface before("before");
    before.setInnerSize(w, h);
    // A copy of the untouched stage, to check that the background outside the figure survives.
    bitBlt(before, 0, 0, w, h, stage, 0, 0, SRCCOPY);
    // AND with the mask clears the figure's area to black and leaves the rest as it was; XOR with
    // the portrait then paints the figure into that black area.
    bitBlt(stage, 0, 0, w, h, mask, 0, 0, SRCAND);
    bitBlt(stage, 0, 0, w, h, portrait, 0, 0, SRCINVERT);
    std::vector<uint32_t> inside;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        bool outside = (mask.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
        uint32_t got = stage.pixel(x, y) & 0xFFFFFF;
        // Where the mask is white the background must come through unchanged, which holds only
        // when the portrait is black there, since XOR with black changes nothing.
        if (outside) {
          ASSERT_EQ(got, before.pixel(x, y) & 0xFFFFFF) << x << "," << y;
        } else {
          // Inside the figure the cleared black XOR the portrait gives the portrait's own pixel.
          ASSERT_EQ(got, portrait.pixel(x, y) & 0xFFFFFF) << x << "," << y;
          inside.push_back(got);
        }
      }
    faces.push_back(inside);
  }
  // Two expressions of one figure: the same outline, different pictures inside it.
  EXPECT_NE(faces[0], faces[1]);
}

// --- The bitmap font -------------------------------------------------------------------------

struct GlyphOrder {
  // Rows and columns come from the first line of the order file; `lines` holds the rows that
  // follow it, one code point per cell.
  int rows = 0, columns = 0;
  std::vector<std::u32string> lines;
  std::map<char32_t, int> index;  // first position of each character
};

// The order file is split on CR LF; a trailing CR LF adds no empty line, because the loop stops
// once `start` reaches the end.
GlyphOrder readGlyphOrder() {
  GlyphOrder g;
  std::string bytes = readAll(gameFile("font\\word_t."));
  EXPECT_FALSE(bytes.empty());
  // CR LF line ends throughout, and nothing CP932 cannot decode.
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Each LF must follow a CR, so a lone LF anywhere fails.
    if (bytes[i] == '\n') {
      EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "line end at " << i;
    }
  }
  std::string text = cp932ToUtf8(bytes);
  EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << "bytes CP932 cannot decode";
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_FALSE(lines.empty());
  if (lines.empty()) return g;
  // The header must read two numbers, as "rows,columns".
  EXPECT_EQ(std::sscanf(lines[0].c_str(), "%d,%d", &g.rows, &g.columns), 2) << lines[0];
  for (size_t r = 1; r < lines.size(); ++r) g.lines.push_back(codePoints(lines[r]));
  // A character's place is row times columns plus column: with 10 columns, row 2 and column 3 is
  // place 23. Characters past the column count are left out, and emplace keeps the first place of
  // a repeated character.
  for (int r = 0; r < int(g.lines.size()); ++r)
    for (int c = 0; c < int(g.lines[size_t(r)].size()) && c < g.columns; ++c)
      g.index.emplace(g.lines[size_t(r)][size_t(c)], r * g.columns + c);
  return g;
}

// The order must fill exactly `rows` lines, none longer than `columns`, and no character may
// appear twice.
TEST(SampleGame, TheGlyphOrderDescribesTheFontSheet) {
  GlyphOrder g = readGlyphOrder();
  ASSERT_GT(g.rows, 0);
  ASSERT_GT(g.columns, 0);
  EXPECT_LE(g.rows * g.columns, 5001);
  ASSERT_EQ(int(g.lines.size()), g.rows);
  std::set<char32_t> seen;
  for (const auto& line : g.lines) {
    EXPECT_LE(int(line.size()), g.columns);
    for (char32_t c : line)
      EXPECT_TRUE(seen.insert(c).second) << "U+" << std::hex << unsigned(c) << " twice";
  }
  // The sheet is one 32 x 32 cell for each place of the order.
  Surface sheet = picture("font\\font.");
  // The sheet must be exactly 32 pixels per column and per row of the order, so every place has
  // one cell.
  EXPECT_EQ(sheet.innerWidth(), 32 * g.columns);
  EXPECT_EQ(sheet.innerHeight(), 32 * g.rows);

  // Kana, level-1 kanji, ASCII and full-width letters, digits and punctuation are all there.
  for (char32_t c : std::u32string(U"あんアンヴ亜腕ＡＺａｚ０９AZaz09!~、。「」！？（）：＠”～・"))
    EXPECT_TRUE(g.index.count(c)) << "U+" << std::hex << unsigned(c);

  // Light glyphs on black: a cell has light pixels and a black corner.
  auto cell = [&](char32_t c) {
    // `at` throws for a character missing from the order, so the characters used here must have
    // passed the coverage check above.
    int n = g.index.at(c);
    std::vector<uint32_t> px;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        px.push_back(sheet.pixel(32 * (n % g.columns) + x, 32 * (n / g.columns) + y) & 0xFFFFFF);
    return px;
  };
  std::vector<uint32_t> a = cell(U'あ');
  // The cell's top-left pixel is black and its brightest pixel is over 200 in its low byte.
  EXPECT_EQ(a[0], 0u);
  EXPECT_GT(*std::max_element(a.begin(), a.end()) & 0xFF, 200u);
  // The texts write '＠' for the closing quotation mark: its cell holds that mark's shape.
  EXPECT_EQ(cell(U'＠'), cell(U'”'));
}

// The characters the renderer draws from a text: control codes and blanks are not drawn.
std::u32string drawnCharacters(const std::string& text) {
  // Mirrors the renderer's skipping: blanks, '#' and Ｑ are dropped; Ｃ drops itself and the next
  // character; Ｓ and Ｖ drop themselves and the next four. So "ＳabcdX" gives only X.
  std::u32string s = codePoints(text), out;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c == U'　' || c == U' ' || c == U'#' || c == U'Ｑ' || c == U'ｑ') continue;
    if (c == U'Ｃ' || c == U'ｃ') {
      ++i;
    } else if (c == U'Ｓ' || c == U'ｓ' || c == U'Ｖ' || c == U'ｖ') {
      i += 4;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The texts of the screens drawn with the bitmap font that are built from constants rather
// than the tables: the settings questions and the collection captions.
const char* const kScreenTexts[] = {
    ("ゲームの前の設定を行います。#あなたのマシンのCPUの速度に応じて#↑↓キーで選択肢を選んで#"
     "リターンキーを押してください。"),
    "167MHz～500MHz#500MHz～1．5GHz#1．5GHz～",
    "自分のお好みのフォントを↑↓キーで#選択肢を選んでリターンキーを押してください。",
    "ケスラン・Sフォント#システム・ゴシック#システム・明朝体",
    "Ｃ2近日公開！",
    " 1 2 3 4 5 6",
};

// Every character the program draws, from the constant screen texts and from the filled scenario
// and credits tables, must have a place in the glyph order.
TEST(SampleGame, EveryTextOfTheProgramHasAGlyph) {
  GlyphOrder g = readGlyphOrder();
  PlatformOptions options;
  options.headless = true;
  Platform platform(makeHeadlessBackend(""), options);
  Form form(platform);
  // The quote mark is set before the call that fills ScenarioTable and CreditsTable.
  form.QuoteMark = "”";
  form.メインデータ展開();
  std::vector<std::string> texts(std::begin(kScreenTexts), std::end(kScreenTexts));
  for (const auto& scenario : form.ScenarioTable)
    texts.insert(texts.end(), scenario.begin(), scenario.end());
  texts.insert(texts.end(), form.CreditsTable.begin(), form.CreditsTable.end());
  int checked = 0;
  for (const std::string& t : texts)
    for (char32_t c : drawnCharacters(t)) {
      EXPECT_TRUE(g.index.count(c)) << "U+" << std::hex << unsigned(c) << " of " << t;
      ++checked;
    }
  EXPECT_GT(checked, 1000);  // the tables were filled
}

// --- Music -----------------------------------------------------------------------------------

struct Smf {
  // The format stays -1 when the header is missing; seconds and endTick describe the whole file,
  // the counts its tracks.
  int format = -1, division = 0;
  double seconds = 0;
  long endTick = 0;
  std::vector<std::string> problems;
  std::set<int> channelsWithNotes;
  int tracksWithNotes = 0, tracks = 0;
};

// Reads a variable-length number: seven bits per byte, high bit set while more follow, at most
// four bytes. Bytes 0x87 0x40 give (7 << 7) | 0x40 = 960.
uint32_t varLen(const std::string& b, size_t& pos) {
  uint32_t v = 0;
  for (int i = 0; i < 4 && pos < b.size(); ++i) {
    uint8_t c = uint8_t(b[pos++]);
    v = (v << 7) | (c & 0x7F);
    if (c < 0x80) break;
  }
  return v;
}

// Reads a standard MIDI file: its tracks, tempo changes and notes; the length runs to the last
// end-of-track.
Smf readSmf(const std::string& b) {
  Smf s;
  // Big-endian reads of n bytes, as the header and track fields are stored.
  auto be = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | uint8_t(b[at + size_t(i)]);
    return v;
  };
  if (b.size() < 14 || b.compare(0, 4, "MThd") != 0) {
    s.problems.push_back("no header");
    return s;
  }
  s.format = int(be(8, 2));
  int tracks = int(be(10, 2));
  s.division = int(be(12, 2));
  std::vector<std::pair<long, uint32_t>> tempos;
  // The first track starts after the 8-byte header prefix plus the header length it states.
  size_t pos = 8 + be(4, 4);
  for (int t = 0; t < tracks; ++t) {
    if (pos + 8 > b.size() || b.compare(pos, 4, "MTrk") != 0) {
      s.problems.push_back("track " + std::to_string(t) + " missing");
      return s;
    }
    size_t end = pos + 8 + be(pos + 4, 4);
    if (end > b.size()) {
      s.problems.push_back("track " + std::to_string(t) + " cut short");
      return s;
    }
    pos += 8;
    long tick = 0;
    uint8_t status = 0;
    bool ended = false;
    // Counts per channel and key how many notes are on, so an unmatched note off goes negative and
    // one left on stays positive.
    std::map<std::pair<int, int>, int> sounding;  // (channel, key) -> notes on
    int notes = 0;
    while (pos < end && !ended) {
      tick += long(varLen(b, pos));
      uint8_t c = uint8_t(b[pos]);
      if (c == 0xFF) {
        uint8_t type = uint8_t(b[pos + 1]);
        pos += 2;
        uint32_t len = varLen(b, pos);
        // Tempo changes from every track are collected with their tick, as microseconds per
        // quarter note.
        if (type == 0x51 && len == 3) tempos.push_back({tick, be(pos, 3)});
        if (type == 0x2F) ended = true;
        pos += len;
        continue;
      }
      // System exclusive events carry a length after their status byte and are skipped whole.
      if (c == 0xF0 || c == 0xF7) {
        ++pos;
        pos += varLen(b, pos);
        continue;
      }
      // A data byte in place of a status byte reuses the previous status (running status).
      if (c & 0x80) {
        status = c;
        ++pos;
      }
      int kind = status & 0xF0, channel = status & 0x0F;
      // Program change and channel pressure carry one data byte; the other channel events carry
      // two.
      int size = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
      uint8_t key = uint8_t(b[pos]), velocity = size == 2 ? uint8_t(b[pos + 1]) : 0;
      pos += size_t(size);
      // A note on with velocity 0 counts as a note off.
      if (kind == 0x90 && velocity > 0) {
        ++sounding[{channel, key}];
        ++notes;
        s.channelsWithNotes.insert(channel);
      } else if (kind == 0x80 || (kind == 0x90 && velocity == 0)) {
        if (--sounding[{channel, key}] < 0) s.problems.push_back("note off without a note on");
      }
    }
    if (!ended) s.problems.push_back("track " + std::to_string(t) + " has no end");
    for (const auto& [k, n] : sounding)
      if (n > 0)
        s.problems.push_back("a note still sounds at the end of track " + std::to_string(t));
    // The file's length runs to the latest tick any track reached.
    s.endTick = std::max(s.endTick, tick);
    s.tracksWithNotes += notes > 0;
    ++s.tracks;
    pos = end;
  }
  // A stable sort keeps tempo changes at the same tick in the order they were read, so the last of
  // them wins.
  std::stable_sort(tempos.begin(), tempos.end(),
                   [](const auto& a, const auto& c) { return a.first < c.first; });
  long last = 0;
  // Before the first tempo change the standard default of 500000 microseconds a quarter applies.
  double micros = 500000;
  for (const auto& [tick, tempo] : tempos) {
    // Each stretch adds ticks times microseconds a quarter over ticks a quarter: 1920 ticks at
    // 1000000 over 480 is 4 s.
    s.seconds += double(tick - last) * micros / s.division / 1e6;
    last = tick;
    micros = tempo;
  }
  s.seconds += double(s.endTick - last) * micros / s.division / 1e6;
  return s;
}

// Division 480 and two delta times of 960 put the end at 1920 ticks, four quarters.
TEST(SampleGame, TheMidiReaderMeasuresTempoAndNotes) {
  // One track: tempo 1 s a quarter, a note of two quarters, end after four quarters.
  std::string track = std::string("\x00\xFF\x51\x03\x0F\x42\x40", 7) +
                      std::string("\x00\x90\x3C\x40", 4) + std::string("\x87\x40\x80\x3C\x40", 5) +
                      std::string("\x87\x40\xFF\x2F\x00", 5);
  std::string file = std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 14) + "MTrk" +
                     std::string("\x00\x00\x00", 3) + char(track.size()) + track;
  Smf s = readSmf(file);
  EXPECT_TRUE(s.problems.empty());
  EXPECT_EQ(s.division, 480);
  EXPECT_EQ(s.endTick, 4 * 480);
  EXPECT_DOUBLE_EQ(s.seconds, 4.0);
  EXPECT_EQ(s.tracksWithNotes, 1);
  // A note left sounding is found.
  std::string open = track;
  // Offset 11 is past the tempo event (7 bytes) and the note on (4 bytes); its 5-byte note off
  // becomes a controller event, so the note never ends.
  open.replace(11, 5, std::string("\x87\x40\xB0\x07\x40", 5));
  file = std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 14) + "MTrk" +
         std::string("\x00\x00\x00", 3) + char(open.size()) + open;
  EXPECT_FALSE(readSmf(file).problems.empty());
}

// Every piece must parse without problems, as format 1, within its stated length range.
TEST(SampleGame, PiecesAreStandardMidiOfTheirLength) {
  struct Expected {
    const char* piece;
    double minSeconds, maxSeconds;
    bool repeats;
  };
  // The staff roll takes 141 rows x 33 ticks at 15 ms (15.625 ms on this timer): about 70 to
  // 73 s; its piece plays once and lasts a little longer, so the end screen waits for it.
  const Expected expected[] = {
      {"title", 25, 90, true},  {"menu", 25, 90, true},         {"zelmana", 25, 90, true},
      {"sorry", 15, 90, true},  {"Myrtes_theme", 25, 90, true}, {"tower1", 25, 90, true},
      {"tower2", 25, 90, true}, {"nightmare", 25, 90, true},    {"Finalbattle", 25, 90, true},
      {"room", 25, 90, true},   {"happy", 20, 90, true},        {"staff", 72.7, 78, false},
      {"fin", 3, 8, false},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.piece);
    Smf s = readSmf(readAll(gameFile(std::string("midi\\") + e.piece + ".dsm")));
    for (const auto& p : s.problems) ADD_FAILURE() << p;
    EXPECT_EQ(s.format, 1);
    EXPECT_GE(s.seconds, e.minSeconds);
    EXPECT_LE(s.seconds, e.maxSeconds);
    // Several instruments, and every instrument's track plays.
    EXPECT_GE(s.channelsWithNotes.size(), 3u);
    // Exactly one track may be without notes.
    EXPECT_EQ(s.tracksWithNotes, s.tracks - 1);  // all but the conductor track
    // A repeating piece ends on a bar line (4/4 or 3/4), so its loop keeps the beat.
    if (e.repeats) {
      // The end must fall on a whole number of 4/4 or 3/4 bars of the piece's division.
      EXPECT_TRUE(s.endTick % (4 * s.division) == 0 || s.endTick % (3 * s.division) == 0);
    }
  }
}

// --- Sounds ----------------------------------------------------------------------------------

TEST(SampleGame, SoundsArePcmThatDecodes) {
  // Walks the RIFF chunks itself rather than trusting a decoder.
  for (const char* name : kSounds) {
    SCOPED_TRACE(name);
    std::string b = readAll(gameFile(std::string("se\\") + name));
    ASSERT_TRUE(hasMagic(b, Format::Wav));
    // Little-endian reads of n bytes, as RIFF stores its fields.
    auto le = [&](size_t at, int n) {
      uint32_t v = 0;
      for (int i = n - 1; i >= 0; --i) v = (v << 8) | uint8_t(b[at + size_t(i)]);
      return v;
    };
    // The RIFF size counts everything after its first 8 bytes.
    EXPECT_EQ(le(4, 4) + 8, b.size());
    size_t pos = 12;
    int channels = 0, bits = 0;
    uint32_t rate = 0;
    std::vector<int16_t> samples;
    while (pos + 8 <= b.size()) {
      std::string id = b.substr(pos, 4);
      uint32_t size = le(pos + 4, 4);
      // A chunk running past the file stops this sound's check before its bytes are read.
      ASSERT_LE(pos + 8 + size, b.size()) << id;
      if (id == "fmt ") {
        // In the fmt chunk: format tag at +8, channels at +10, rate at +12, bits per sample at
        // +22.
        EXPECT_EQ(le(pos + 8, 2), 1u);  // PCM
        channels = int(le(pos + 10, 2));
        rate = le(pos + 12, 4);
        bits = int(le(pos + 22, 2));
      } else if (id == "data") {
        // Samples are read as 16-bit pairs; a trailing odd byte is left out.
        for (uint32_t i = 0; i + 1 < size; i += 2) samples.push_back(int16_t(le(pos + 8 + i, 2)));
      }
      // Chunks of odd size are followed by one pad byte.
      pos += 8 + size + (size & 1);
    }
    EXPECT_TRUE(channels == 1 || channels == 2);
    EXPECT_TRUE(rate == 44100 || rate == 22050);
    EXPECT_EQ(bits, 16);
    // Asserted before the division below, which would otherwise divide by zero.
    ASSERT_GT(rate, 0u);
    // Sample count over channels over rate: 44100 mono samples at 44100 Hz is 1 s.
    double seconds = double(samples.size()) / channels / rate;
    EXPECT_GT(seconds, 0.05);
    EXPECT_LT(seconds, 5.0);
    int peak = 0;
    for (int16_t v : samples) peak = std::max(peak, std::abs(int(v)));
    EXPECT_GT(peak, 32767 / 10);  // audible
    EXPECT_LT(peak, 32767);       // not clipped
  }
}

// --- The generator ---------------------------------------------------------------------------

std::map<std::string, std::string> folderContents(const fs::path& root) {
  // Maps each entry's path relative to the root, with forward slashes, to its bytes, or to "<dir>"
  // for a folder, so two folders compare as whole maps.
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    out[fs::relative(e.path(), root).generic_string()] =
        e.is_regular_file() ? readAll(e.path()) : "<dir>";
  return out;
}

TEST(SampleGame, TheGeneratorWritesTheSameBytesEveryTime) {
  // The process id keeps concurrent test runs from sharing a folder; it is cleared before and
  // after.
  fs::path base = fs::temp_directory_path() / ("zelmana-sample-" + std::to_string(::getpid()));
  fs::remove_all(base);
  std::vector<std::map<std::string, std::string>> runs;
  for (const char* name : {"one", "two"}) {
    fs::path out = base / name;
    std::string command = std::string("\"") + ZELMANA_SAMPLE_DATA_TOOL + "\" --out \"" +
                          out.string() + "\" --sources \"" + ZELMANA_SOURCE_DIR + "\" > /dev/null";
    // The tool must exit with 0; its output is discarded.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    runs.push_back(folderContents(out));
  }
  fs::remove_all(base);
  ASSERT_FALSE(runs[0].empty());
  // With the sizes equal, finding every name of the first run in the second shows both runs wrote
  // the same names.
  EXPECT_EQ(runs[0].size(), runs[1].size());
  for (const auto& [name, bytes] : runs[0]) {
    auto other = runs[1].find(name);
    ASSERT_NE(other, runs[1].end()) << name;
    EXPECT_TRUE(bytes == other->second) << name << " differs between two runs";
  }
  // The build's own folder is the same game (its files, whatever a player saved beside them).
  auto built = folderContents(kGame);
  // Only the generated names are looked up, so extra files in the build's folder do not fail the
  // test.
  for (const auto& [name, bytes] : runs[0]) {
    auto b = built.find(name);
    ASSERT_NE(b, built.end()) << name;
    EXPECT_TRUE(bytes == b->second) << name << " differs from the build's game folder";
  }
}

}  // namespace
}  // namespace zel
