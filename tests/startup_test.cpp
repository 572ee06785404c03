// Start-up: the shared state Form_Load builds and the two ways it ends.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "headless_form.h"

namespace zel {
namespace {

using test::HeadlessForm;
using test::readBytes;
using test::writeBytes;

// A font configuration with the given values on lines 3, 5, 7 and 9.
std::string fontConfig(const std::string& choice, const std::string& drive) {
  return utf8ToCp932("title\r\nlabel\r\n" + choice +
                     "\r\nlabel\r\n 2 \r\nlabel\r\n-1 \r\nlabel\r\n" + drive +
                     "\r\n\r\n\r\nCopyright\r\n");
}

TEST(Startup, FirstRunWithoutASaveFileOpensTheSettings) {
  HeadlessForm h;
  h.writeFontFiles();
  h.form.Form_Load();
  // The settings screen, not the first event: nothing was requested.
  EXPECT_EQ(h.form.EventNo, 0);
  EXPECT_EQ(h.form.RunMode, 3);
  EXPECT_EQ(h.form.SelectContext, 12);
  EXPECT_EQ(h.form.GreetingSeen, 0);
  EXPECT_EQ(h.form.StorySeen, 0);
  EXPECT_EQ(h.form.BonusDrive, "A");
}

TEST(Startup, ASoundSaveStartsTheFirstEvent) {
  HeadlessForm h;
  h.writeFontFiles();
  writeBytes(h.save("D_System"), " \"\r\n !\r\n  \r\n");
  writeBytes(h.save("fontcfg.txt"), fontConfig("0", "F"));
  h.form.Form_Load();
  EXPECT_EQ(h.form.RunMode, 4);
  EXPECT_EQ(h.form.EventNo, 1);
  EXPECT_EQ(h.form.SceneStep, 1);
  EXPECT_EQ(h.platform.total.interval(), 50);
  EXPECT_EQ(h.form.SpeedClass, 2);
  EXPECT_EQ(h.form.GreetingSeen, 1);
  EXPECT_EQ(h.form.StorySeen, 0);
  EXPECT_EQ(h.form.FontChoice, 0);
  EXPECT_EQ(h.form.FontOffsetX, 2);
  EXPECT_EQ(h.form.FontOffsetY, -1);
  EXPECT_EQ(h.form.BonusDrive, "F");
}

TEST(Startup, SaveWithoutFontConfigOpensTheSettingsAndKeepsTheFlagsForTheNextSave) {
  HeadlessForm h;
  h.writeFontFiles();
  writeBytes(h.save("D_System"), " !\r\n !\r\n !\r\n");
  h.form.Form_Load();
  EXPECT_EQ(h.form.EventNo, 0);
  EXPECT_EQ(h.form.RunMode, 3);
  EXPECT_EQ(h.form.SelectContext, 12);
  EXPECT_EQ(h.form.GreetingSeen, 1);
  EXPECT_EQ(h.form.StorySeen, 1);
  EXPECT_EQ(h.form.BonusDrive, "A");
  // The settings screen ends by writing the save file: the flags go with it.
  h.form.SpeedClass = 0;
  h.form.設定ファイル書き込み();
  EXPECT_EQ(readBytes(h.save("D_System")), "  \r\n !\r\n !\r\n");
}

TEST(Startup, ASpeedClassOutside0To2OpensTheSettingsWithoutAnEvent) {
  for (std::string first : {" #", "\x1F\x1F"}) {  // 3 and -98
    HeadlessForm h;
    h.writeFontFiles();
    writeBytes(h.save("D_System"), first + "\r\n  \r\n  \r\n");
    writeBytes(h.save("fontcfg.txt"), fontConfig("1", "A"));
    h.form.Form_Load();
    EXPECT_EQ(h.form.EventNo, 0) << first;
    EXPECT_EQ(h.form.RunMode, 3) << first;
    EXPECT_EQ(h.form.SelectContext, 12) << first;
  }
}

TEST(Startup, AnUndecodableSaveAbandonsTheRestOfTheSavedState) {
  HeadlessForm h;
  h.writeFontFiles();
  writeBytes(h.save("D_System"), " !\r\n !\r\n\x82\xA0\r\n");
  writeBytes(h.save("fontcfg.txt"), fontConfig("2", "Q"));
  h.form.Form_Load();
  EXPECT_EQ(h.form.EventNo, 0);
  EXPECT_EQ(h.form.RunMode, 3);
  EXPECT_EQ(h.form.SelectContext, 12);
  EXPECT_EQ(h.form.GreetingSeen, 1);  // read before the failure
  EXPECT_EQ(h.form.StorySeen, 0);
  EXPECT_EQ(h.form.BonusDrive, "A");  // the font configuration was never read
}

// A run killed while it saved leaves its temporary files (".D_System.PROCESS.N.tmp"). Start-up
// removes those of the files it writes whose process is gone, and nothing else; without saves
// it writes nothing at all, so it removes nothing either.
TEST(Startup, RemovesTheTemporaryFilesOfAKilledRun) {
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone), alive = std::to_string(getppid());
  const std::vector<std::string> abandoned = {".D_System." + dead + ".0.tmp",
                                              ".fontcfg.txt." + dead + ".3.tmp",
                                              "midi/.temporal.mid." + dead + ".1.tmp"};
  const std::vector<std::string> others = {
      ".D_System." + alive + ".0.tmp",         // a process that lives may still write it
      ".notes.txt." + dead + ".0.tmp",         // no file of the program's
      "midi/.fontcfg.txt." + dead + ".0.tmp",  // not beside the file it would be for
      "D_System", "fontcfg.txt"};
  for (bool savesKept : {true, false}) {
    SCOPED_TRACE(savesKept ? "saves kept" : "no saves");
    HeadlessForm h;
    h.writeFontFiles();
    for (const auto& name : abandoned) writeBytes(h.save(name), "half");
    for (const auto& name : others) writeBytes(h.save(name), "other");
    PlatformOptions options = h.options();
    options.savesKept = savesKept;
    Platform platform(makeHeadlessBackend(""), options);
    Form form(platform);
    form.Form_Load();
    for (const auto& name : abandoned)
      EXPECT_EQ(std::filesystem::exists(h.save(name)), !savesKept) << name;
    for (const auto& name : others) EXPECT_EQ(readBytes(h.save(name)), "other") << name;
  }
}

TEST(Startup, BuildsTheSurfaceTablesAndTheirGeometry) {
  HeadlessForm h;
  h.writeFontFiles();
  Form& f = h.form;
  f.Form_Load();

  struct Slot {
    int slot;
    const Surface* surface;
  } slots[] = {{0, &f.msgbx},          {6, &f.sprite},      {7, &h.platform.window.image},
               {8, &f.Buffer1},        {12, &f.buffer2},    {13, &f.efect},
               {22, &f.ConfigrationS}, {27, &f.Chr_synth},  {30, &f.Thumbnail1},
               {31, &f.Thumbnail2},    {32, &f.Thumbnail3}, {33, &f.Thumbnail4},
               {34, &f.Thumbnail5},    {35, &f.Thumbnail6}};
  int named = 0;
  for (int i = 0; i < 37; ++i) {
    const Surface* expected = &f.Dummy_m;
    for (const auto& s : slots)
      if (s.slot == i) expected = s.surface;
    named += expected != &f.Dummy_m;
    EXPECT_EQ(f.SurfaceTable[size_t(i)], expected) << i;
  }
  EXPECT_EQ(named, 14);
  EXPECT_EQ(f.ModePanels[3], &f.Mode_W4);
  EXPECT_EQ(f.SubModePanels[0], &f.SubMode_W1);
  EXPECT_EQ(f.ThumbnailGrid[0][2], &f.Thumbnail3);
  EXPECT_EQ(f.ThumbnailGrid[1][0], &f.Thumbnail4);

  struct Place {
    const Surface* s;
    int left, top, width, height, frame;
    bool autoSize;
  } places[] = {
      {&f.Buffer1, 0, 0, 785, 587, 0, false},
      {&f.efect, 0, 0, 785, 587, 0, false},
      {&f.msgbx, 8, 397, 712, 138, 2, false},
      {&f.ConfigrationS, 160, 216, 416, 100, 2, false},
      {&f.fontst, 448, 8, 32, 32, 0, true},
      {&f.Menu_W, 248, 16, 260, 100, 2, false},
      {&f.Mode_W1, 40, 176, 132, 196, 2, false},
      {&f.Mode_W3, 384, 176, 132, 196, 2, false},
      {&f.Mode_W4, 560, 176, 132, 196, 2, false},
      {&f.SubMode_W1, 127, 176, 132, 196, 2, false},
      {&f.SubMode_W2, 303, 176, 132, 196, 2, false},
      {&f.SubMode_W3, 479, 176, 132, 196, 2, false},
      {&f.Thumbnail3, 512, 136, 164, 124, 2, true},
      {&f.Thumbnail4, 72, 280, 164, 124, 2, true},
      {&f.Garrary_menu2, 256, 32, 244, 68, 2, true},
      {&f.Choice1, 72, 448, 604, 52, 2, true},
  };
  for (const auto& p : places) {
    EXPECT_EQ(p.s->left, p.left) << p.s->name;
    EXPECT_EQ(p.s->top, p.top) << p.s->name;
    EXPECT_EQ(p.s->width(), p.width) << p.s->name;
    EXPECT_EQ(p.s->height(), p.height) << p.s->name;
    EXPECT_EQ(p.s->frame, p.frame) << p.s->name;
    EXPECT_EQ(p.s->autoSize, p.autoSize) << p.s->name;
    // The first run shows the settings screen: its two windows, nothing else.
    EXPECT_EQ(p.s->visible, p.s == &f.msgbx || p.s == &f.ConfigrationS) << p.s->name;
  }
  // The font sheet took the picture's size inside its frame.
  EXPECT_EQ(f.FTS.innerWidth(), 64);
  EXPECT_EQ(f.FTS.width(), 68);
  EXPECT_EQ(f.fontst.fontName, "ＭＳ Ｐ明朝");

  // Mask mode everywhere in the tables, copy mode on the effect layer; the window keeps no image.
  EXPECT_EQ(f.msgbx.drawMode, kDrawMask);
  EXPECT_EQ(f.Dummy_m.drawMode, kDrawMask);
  EXPECT_EQ(f.Mode_W2.drawMode, kDrawMask);
  EXPECT_EQ(f.SubMode_W3.drawMode, kDrawMask);
  EXPECT_EQ(f.efect.drawMode, kDrawCopy);
  EXPECT_FALSE(h.platform.window.image.keepImage);
  EXPECT_TRUE(f.Buffer1.keepImage);

  // Every surface is a child of the window once, with the message window on top.
  const auto& children = h.platform.window.children;
  ASSERT_FALSE(children.empty());
  EXPECT_EQ(children.back(), &f.msgbx);
  for (const Surface* s : {&f.Mode_W1, &f.SubMode_W3, &f.Thumbnail6, &f.ConfigrationS, &f.Choice1})
    EXPECT_EQ(std::count(children.begin(), children.end(), s), 1) << s->name;
}

TEST(Startup, FillsTheColourSpeedAndStageTables) {
  HeadlessForm h;
  h.writeFontFiles();
  Form& f = h.form;
  f.Form_Load();
  EXPECT_EQ(f.Palette, (std::array<uint32_t, 8>{rgb(64, 64, 64), rgb(0, 0, 255), rgb(255, 0, 0),
                                                rgb(255, 0, 255), rgb(0, 255, 0), rgb(0, 255, 255),
                                                rgb(255, 255, 0), rgb(255, 255, 255)}));
  EXPECT_EQ(f.StaffRollInterval, (std::array<int, 3>{15, 15, 30}));
  EXPECT_EQ(f.EffectInterval, (std::array<int, 3>{1, 1, 10}));
  EXPECT_EQ(f.EffectStep, (std::array<int, 3>{7, 7, 1}));
  EXPECT_EQ(f.StageWidth, 736);
  EXPECT_EQ(f.StageHeight, 544);
  EXPECT_EQ(f.QuoteMark, "\xE2\x80\x9D");  // U+201D, from code 0x8168
  EXPECT_EQ(f.GlyphRows, 2);
  EXPECT_EQ(f.GlyphColumns, 2);
  EXPECT_EQ(f.GlyphTable, (std::vector<std::string>{"あ", "い", "う", "え"}));
}

TEST(Startup, MissingFontFilesGiveAnEmptyGlyphTableAndOneWarning) {
  struct Case {
    const char* name;
    bool sheet, order;
    const char* named;  // the file the one line names
  } cases[] = {{"no glyph file", true, false, "word_t"}, {"no font sheet", false, true, "font"}};
  for (const auto& c : cases) {
    HeadlessForm h;
    h.writeFontFiles();
    if (!c.sheet) std::filesystem::remove(h.game("font/font"));
    if (!c.order) std::filesystem::remove(h.game("font/word_t"));
    testing::internal::CaptureStderr();
    h.form.Form_Load();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(h.form.GlyphTable.empty()) << c.name;
    EXPECT_EQ(h.form.GlyphRows * h.form.GlyphColumns, 0) << c.name;
    // One line about the font (the fixture has none of the other start-up pictures).
    std::istringstream lines(err);
    int aboutFont = 0;
    for (std::string line; std::getline(lines, line);)
      if (line.find("font") != std::string::npos) {
        ++aboutFont;
        EXPECT_NE(line.find(c.named), std::string::npos) << c.name << ": " << line;
      }
    EXPECT_EQ(aboutFont, 1) << c.name << ": " << err;
  }
}

TEST(Startup, AnEmptyGameFolderStartsWithWarningsAndNoCrash) {
  HeadlessForm h;
  testing::internal::CaptureStderr();
  h.form.Form_Load();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("charact"), std::string::npos) << err;
  EXPECT_TRUE(h.form.GlyphTable.empty());
  EXPECT_EQ(h.form.BonusDrive, "A");
}

}  // namespace
}  // namespace zel
