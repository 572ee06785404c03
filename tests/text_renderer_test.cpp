// The text renderer and the message routine, checked by the cells they draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dump.h"
#include "app/glyph_file.h"
#include "headless_form.h"

namespace zel {
namespace {

using test::HeadlessForm;
using test::pixelBmp;
using test::writeBytes;

constexpr uint32_t kBlack = rgb(0, 0, 0), kRed = rgb(255, 0, 0);

// Four glyph cells on a 2 x 2 sheet, each a grey of its own so that a drawn cell tells where it
// was cut from: あ 255, ＠ 200, い 150, and a second あ 100.
const int kCellGrey[4] = {255, 200, 150, 100};

uint32_t grey(int v) {
  return rgb(v, v, v);
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.writeFontFiles("2,2\r\nあ＠\r\nいあ\r\n");
    writeBytes(h.game("font/font"), pixelBmp(64, 64, [](int x, int y) {
                 return grey(kCellGrey[(y / 32) * 2 + x / 32]);
               }));
    writeBytes(h.game("charact/button.dsg"), test::solidBmp(32, 32, 0, 200, 0));
    f.Form_Load();
    // Without a saved state start-up opens the settings screen, which asks in the system
    // face: put it away, and draw from the sheet.
    f.msgbx.visible = f.ConfigrationS.visible = false;
    f.総合(0);
    f.FontChoice = 0;
    f.SoundNameTable[0] = "zero.wav";
    f.SoundNameTable[8] = "bang.wav";
    f.SoundNameTable[12] = "twelve.wav";
    f.VoiceNameTable[3] = "v3.wav";
  }

  // Draws a text on the message window from (x0, y0) and checks that the pen comes back.
  void draw(const std::string& text, int x0 = 0, int y0 = 0) {
    f.msgbx.clear();
    int x = x0, y = y0;
    f.Fprces(x, y, text, 0);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);
  }
  // The colour of the cell at (x, y): its top-left pixel, when the whole cell is that colour.
  uint32_t cell(int x, int y) const {
    const uint32_t c = f.msgbx.pixel(x, y);
    for (int dy = 0; dy < 32; ++dy)
      for (int dx = 0; dx < 32; ++dx)
        if (f.msgbx.pixel(x + dx, y + dy) != c) return 0xFF000000;  // not a plain cell
    return c;
  }

  HeadlessForm h;
  Form& f = h.form;
};

TEST_F(TextTest, ControlCodesAndGlyphs) {
  struct Cell {
    int x, y;
    uint32_t colour;
  };
  struct Case {
    const char* text;
    std::vector<Cell> cells;
  };
  const Case cases[] = {
      {"あい", {{0, 0, grey(255)}, {32, 0, grey(150)}, {64, 0, kBlack}}},
      // A duplicate is drawn from its first position.
      {"ああ", {{0, 0, grey(255)}, {32, 0, grey(255)}}},
      {"＠", {{0, 0, grey(200)}}},
      // Ｃ swallows the next character; a non-digit gives colour 0.
      {"Ｃxあ", {{0, 0, rgb(64, 64, 64)}, {32, 0, kBlack}}},
      {"Ｃ2あい", {{0, 0, rgb(255, 0, 0)}, {32, 0, rgb(150, 0, 0)}}},
      {"ｃ5あＣ7い", {{0, 0, rgb(0, 255, 255)}, {32, 0, grey(150)}}},
      {"Ｃ8あＣ9い", {{0, 0, rgb(64, 64, 64)}, {32, 0, rgb(64 & 150, 64 & 150, 64 & 150)}}},
      {"あＣ", {{0, 0, grey(255)}, {32, 0, kBlack}}},
      {"Ｃ", {{0, 0, kBlack}}},
      // Line break, spaces of both widths, and Ｑ, which takes no parameter.
      {"あ#い", {{0, 0, grey(255)}, {32, 0, kBlack}, {0, 32, grey(150)}}},
      {"あ　い い", {{32, 0, kBlack}, {64, 0, grey(150)}, {128, 0, grey(150)}}},
      {"Ｑあ", {{0, 0, grey(255)}}},
      // Sound and voice codes take four characters, whatever they are.
      {"Ｓ0008あ", {{0, 0, grey(255)}}},
      {"Ｓ12xあい", {{0, 0, grey(150)}}},
      {"Ｖ0003あ", {{0, 0, grey(255)}}},
      // A character missing from the glyph order is a red square.
      {"うあ", {{0, 0, kRed}, {32, 0, grey(255)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    draw(c.text);
    for (const Cell& expected : c.cells)
      EXPECT_EQ(cell(expected.x, expected.y), expected.colour) << expected.x << "," << expected.y;
  }
}

TEST_F(TextTest, AnEmptyTextDrawsNothing) {
  f.msgbx.drawMode = kDrawCopy;
  f.msgbx.fillBox(0, 0, 100, 100, rgb(1, 2, 3));
  f.msgbx.drawMode = kDrawInvert;
  int x = 7, y = 9;
  f.Fprces(x, y, "", 0);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 9);
  EXPECT_EQ(f.msgbx.pixel(7, 9), rgb(1, 2, 3));
  EXPECT_EQ(f.msgbx.drawMode, kDrawInvert);
}

TEST_F(TextTest, LinesWrapBeforeAGlyphPast672) {
  std::string thirty;
  for (int i = 0; i < 30; ++i) thirty += "あ";
  draw(thirty);
  for (int i = 0; i < 22; ++i) EXPECT_EQ(cell(32 * i, 0), grey(255)) << i;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(cell(32 * i, 32), grey(255)) << i;
  EXPECT_EQ(cell(256, 32), kBlack);

  // Spaces never wrap: they push the pen past the limit, and the next glyph wraps.
  std::string spaced = thirty.substr(0, 22 * 3) + "　 い";
  draw(spaced);
  EXPECT_EQ(cell(0, 32), grey(150));
  EXPECT_EQ(cell(32, 32), kBlack);

  // The wrap goes back to the start position, not to 0.
  // From x = 40 a line holds 20 glyphs: the 21st would start at 680.
  draw(thirty, 40, 10);
  EXPECT_EQ(cell(40 + 32 * 19, 10), grey(255));
  EXPECT_EQ(cell(40 + 32 * 20, 10), kBlack);
  EXPECT_EQ(cell(40 + 32 * 9, 42), grey(255));
  EXPECT_EQ(cell(40 + 32 * 10, 42), kBlack);
}

TEST_F(TextTest, SoundCodesReachThePlayerWithTheirNumbers) {
  struct Case {
    const char* text;
    std::string sound;
  };
  const Case cases[] = {
      {"Ｓ0008（", "se\\bang.wav"},       {"ｓ0012", "se\\twelve.wav"},
      {"Ｓ12", "se\\twelve.wav"},         {"Ｓx008", "se\\zero.wav"},
      {"Ｖ0003", "voice\\v3.wav"},        {"Ｓ0012あＳ0008", "se\\bang.wav"},
      {"ｖ0003ｓ0012", "se\\twelve.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    f.LastSound = "none";
    draw(c.text);
    EXPECT_EQ(f.LastSound, c.sound);
  }
}

TEST_F(TextTest, TheTargetKeepsTheModeOfItsLastCell) {
  struct Case {
    const char* text;
    int mode;
  };
  for (const Case& c : {Case{"あ", kDrawCopy}, Case{"う", kDrawMask}, Case{"あう", kDrawMask},
                        Case{"うあ", kDrawCopy}, Case{"Ｃ2#", kDrawInvert}}) {
    SCOPED_TRACE(c.text);
    f.msgbx.drawMode = kDrawInvert;
    draw(c.text);
    EXPECT_EQ(f.msgbx.drawMode, c.mode);
  }
  // The colouring box is a mask and the red square a copy, whatever the mode was.
  f.msgbx.drawMode = kDrawCopy;
  f.msgbx.fillBox(0, 0, 100, 100, rgb(255, 255, 255));
  f.msgbx.drawMode = kDrawInvert;
  int x = 0, y = 0;
  f.Fprces(x, y, "Ｃ2う", 0);
  EXPECT_EQ(cell(0, 0), kRed);
}

TEST_F(TextTest, FontOffsetsShiftTheCuttingWindow) {
  f.FontOffsetX = 1;
  draw("あ");
  EXPECT_EQ(f.msgbx.pixel(30, 0), grey(255));
  EXPECT_EQ(f.msgbx.pixel(31, 0), grey(200));
  f.FontOffsetX = 0;
  f.FontOffsetY = 2;
  draw("あ");
  EXPECT_EQ(f.msgbx.pixel(0, 29), grey(255));
  EXPECT_EQ(f.msgbx.pixel(0, 30), grey(150));
  // Past the sheet's edge the cell shows the sheet's black, not what was there before.
  f.FontOffsetY = -3;
  f.msgbx.drawMode = kDrawCopy;
  f.msgbx.fillBox(0, 0, 40, 40, rgb(9, 9, 9));
  int x = 0, y = 0;
  f.Fprces(x, y, "あ", 0);
  EXPECT_EQ(f.msgbx.pixel(0, 2), kBlack);
  EXPECT_EQ(f.msgbx.pixel(0, 3), grey(255));
}

TEST_F(TextTest, SystemFontsPrintTheQuoteMarkForTheAtSign) {
  auto printed = [&](const std::string& text) {
    Surface cellImage;
    cellImage.setInnerSize(32, 32);
    cellImage.fontName = f.fontst.fontName;
    cellImage.print(text);
    return cellImage;
  };
  const Surface quote = printed(f.QuoteMark), at = printed("＠"), a = printed("あ");
  auto sameAs = [&](const Surface& expected) {
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if (f.msgbx.pixel(x, y) != expected.pixel(x, y)) return false;
    return true;
  };
  for (int choice : {1, 2}) {
    SCOPED_TRACE(choice);
    f.FontChoice = choice;
    draw("＠");
    EXPECT_TRUE(sameAs(quote));
    EXPECT_FALSE(sameAs(at));
    draw("あ");
    EXPECT_TRUE(sameAs(a));
    draw("う");  // still missing from the glyph order
    EXPECT_EQ(cell(0, 0), kRed);
  }
}

// The code point of a one-character UTF-8 text (the sample glyph order is all BMP).
uint32_t codePoint(const std::string& s) {
  const auto b = [&](size_t i) { return uint32_t(static_cast<unsigned char>(s[i])); };
  if (s.size() == 1) return b(0);
  if (s.size() == 2) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
}

TEST_F(TextTest, TheGlyphIndexFindsWhatALinearScanFinds) {
  GlyphFile glyphs = readGlyphFile(std::filesystem::path(ZELMANA_SAMPLE_GAME) / "font/word_t");
  ASSERT_GT(glyphs.glyphs.size(), 1000u);
  glyphs.glyphs.back() = glyphs.glyphs[5];  // a duplicate at the end
  f.GlyphTable = glyphs.glyphs;
  f.GlyphRows = glyphs.rows;
  f.GlyphColumns = glyphs.columns;
  f.buildGlyphIndex();
  size_t named = 0;
  for (size_t n = 0; n < f.GlyphTable.size(); ++n) {
    if (f.GlyphTable[n].empty()) continue;
    ++named;
    size_t first = 0;
    while (f.GlyphTable[first] != f.GlyphTable[n]) ++first;
    ASSERT_EQ(f.GlyphIndex.at(codePoint(f.GlyphTable[n])), int(first)) << n;
  }
  EXPECT_EQ(f.GlyphIndex.size(), named - 1);
  // A slot outside the surface table draws nowhere.
  int x = 0, y = 0;
  f.Fprces(x, y, "あう", 99);
}

// --- Message ---------------------------------------------------------------------------------

TEST_F(TextTest, MessageShowsTheWindowDrawsTheLineAndTheButton) {
  f.ScenarioTable[3][7] = "Ｓ0008あい";
  f.SceneStep = 4;
  ASSERT_FALSE(f.msgbx.visible);
  f.Message(3, 7, 0);
  EXPECT_TRUE(f.msgbx.visible);
  EXPECT_EQ(f.MessageText, "Ｓ0008あい");
  EXPECT_EQ(f.SceneStep, 5);
  EXPECT_EQ(f.LastSound, "se\\bang.wav");
  EXPECT_EQ(cell(0, 0), grey(255));
  EXPECT_EQ(cell(32, 0), grey(150));
  EXPECT_EQ(cell(640, 96), rgb(0, 200, 0));

  // The next line replaces the last; without the button the corner stays empty.
  f.ScenarioTable[3][8] = "い";
  f.Message(3, 8, 1);
  EXPECT_EQ(cell(0, 0), grey(150));
  EXPECT_EQ(cell(32, 0), kBlack);
  EXPECT_EQ(cell(640, 96), kBlack);
  EXPECT_EQ(f.SceneStep, 6);
}

TEST_F(TextTest, MessageOfAnEmptyOrUnknownLineShowsOnlyTheButton) {
  for (int line : {9, 301, -1}) {
    SCOPED_TRACE(line);
    f.msgbx.drawMode = kDrawCopy;
    f.msgbx.fillBox(0, 0, 100, 100, rgb(255, 255, 255));
    f.MessageText = "old";
    f.Message(3, line, 0);
    EXPECT_EQ(f.MessageText, "");
    EXPECT_EQ(cell(0, 0), kBlack);
    EXPECT_EQ(cell(640, 96), rgb(0, 200, 0));
  }
}

TEST_F(TextTest, TheDumpShowsTheLineTheWindowAndTheEffect) {
  auto field = [&](const char* name) { return *dumpFieldText(f, name); };
  f.ScenarioTable[2][0] = "Ｃ2あ";
  f.Message(2, 0, 0);
  EXPECT_EQ(field("MessageText"), "Ｃ2あ");
  EXPECT_NE(field("VisibleSurfaces").find("\"msgbx\""), std::string::npos);
  f.SpeedClass = 2;
  f.メッセージウインドゥ消去();
  EXPECT_EQ(field("VisibleSurfaces").find("\"msgbx\""), std::string::npos);
  EXPECT_EQ(field("EffectKind"), "2");
  EXPECT_EQ(field("TimerInterval"), "10");
  while (f.EffectKind != 0) f.画面エフェクト処理();
  EXPECT_EQ(field("EffectKind"), "0");
  f.画面エフェクト処理();
  EXPECT_EQ(field("TimerInterval"), "50");
}

}  // namespace
}  // namespace zel
