// The lists on the sample game: the input dispatcher's routing, the main menu and sub-menu,
// the collection and the settings screen, checked by state, sounds, files and pixels.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "sample_form.h"

namespace zel {
namespace {

using test::readBytes;
using test::samePixels;
using test::SampleForm;

// Highlighted cells are drawn inverted, so expected pixels are XORed with this mask: black 0
// becomes white and a red glyph becomes cyan.
constexpr uint32_t kWhite = 0xFFFFFF;

// The fields a key may change, as "Name=value" pairs, for comparing before and after.
std::vector<std::string> listState(const Form& f) {
  // Each field is rendered with operator<< into "Name=value"; the order is fixed so changes() can
  // compare two snapshots entry by entry.
  std::vector<std::string> out;
  auto add = [&](const char* name, const auto& v) {
    std::ostringstream s;
    s << name << '=' << v;
    out.push_back(s.str());
  };
  add("RunMode", f.RunMode);
  add("SelectContext", f.SelectContext);
  add("TransitionNo", f.TransitionNo);
  add("EventNo", f.EventNo);
  add("MenuCursor", f.MenuCursor);
  add("SubMenuCursor", f.SubMenuCursor);
  add("CollectionColumn", f.CollectionColumn);
  add("CollectionRow", f.CollectionRow);
  add("CollectionExit", f.CollectionExit);
  add("BackToMainMenu", f.BackToMainMenu);
  add("SettingsQuestion", f.SettingsQuestion);
  add("SettingsCursor", f.SettingsCursor);
  add("SpeedClass", f.SpeedClass);
  add("FontChoice", f.FontChoice);
  add("sound", f.LastSound);
  return out;
}

// What changed, in field order: "MenuCursor=2 sound=se\select.wav".
std::string changes(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  // Walks both snapshots by index, which relies on both coming from listState and so having the
  // same length and order; only the new value is reported, e.g. MenuCursor 1 to 2 plus a select
  // sound gives "MenuCursor=2 sound=se\select.wav".
  std::string out;
  for (size_t i = 0; i < after.size(); ++i) {
    if (before[i] == after[i]) continue;
    if (!out.empty()) out += ' ';
    out += after[i];
  }
  return out;
}

// Opens a list on a fresh form, with its cursor moved off the first entry where it can be.
void openMainMenu(SampleForm& s) {
  // Starts event 2, which leads to the title, and waits until the main menu (context 3) takes
  // keys; an ASSERT failure here returns only from this helper, so callers check HasFatalFailure.
  s.form().evttr2(2);
  ASSERT_TRUE(s.untilList(3));
}
void openList(SampleForm& s, int context) {
  Form& f = s.form();
  switch (context) {
    case 3:
      openMainMenu(s);
      // Moves MenuCursor from 0 to 1 so both directions have room: the table expects Left to give
      // 0 and Right to give 2.
      s.press(VK_RIGHT);
      break;
    case 5:
      openMainMenu(s);
      // Two Rights reach panel 2, whose Enter opens the sub-menu; the Right after it puts
      // SubMenuCursor at 1.
      s.press(VK_RIGHT), s.press(VK_RIGHT), s.press(VK_RETURN);
      ASSERT_TRUE(s.untilList(5));
      s.press(VK_RIGHT);
      break;
    case 4:
      openMainMenu(s);
      // Enter on panel 0 opens the collection; the Right puts CollectionColumn at 1 while the row
      // stays 0, so Up is a refused move and Down is not.
      s.press(VK_RETURN);
      ASSERT_TRUE(s.untilList(4));
      s.press(VK_RIGHT);
      break;
    case 12:  // start-up without a saved state
      ASSERT_TRUE(s.untilList(12, 1));
      // Down puts SettingsCursor at 1, so Up gives 0 and Down gives 2.
      s.press(VK_DOWN);
      break;
    case 23:
      ASSERT_TRUE(s.untilList(12, 1));
      // Enter answers the speed question, which switches the context to 23 and puts the cursor
      // back on row 0, so Down moves it to 1.
      s.press(VK_RETURN);
      s.press(VK_DOWN);
      break;
    default:  // a list mode before any list has set its context
      // Context 0 belongs to no list; the table expects keys here to change nothing and still be
      // cleared.
      f.SelectContext = 0;
      f.総合(3);
      break;
  }
  // Without this, a key that plays the same sound as the last setup press would show no sound
  // change and look as if it did nothing.
  f.LastSound.clear();
}

// An empty change string means no field and no sound changed. Shift acts only in the sub-menu and
// the collection, where Enter and Shift are told apart by BackToMainMenu and by CollectionExit 1
// or 2; Enter on the speed records SpeedClass=1 because openList left the cursor on row 1.
TEST(SelectDispatcher, RoutesEachKeyOfEachListAndClearsIt) {
  struct Case {
    int context, key;
    const char* change;
  } cases[] = {
      {3, VK_UP, ""},
      {3, VK_DOWN, ""},
      {3, VK_LEFT, "MenuCursor=0 sound=se\\select.wav"},
      {3, VK_RIGHT, "MenuCursor=2 sound=se\\select.wav"},
      {3, VK_RETURN, "RunMode=6 TransitionNo=3 sound=se\\Decision.wav"},
      {3, VK_SHIFT, ""},
      {3, 'A', ""},
      {5, VK_UP, ""},
      {5, VK_DOWN, ""},
      {5, VK_LEFT, "SubMenuCursor=0 sound=se\\select.wav"},
      {5, VK_RIGHT, "SubMenuCursor=2 sound=se\\select.wav"},
      {5, VK_RETURN, "RunMode=6 TransitionNo=9 sound=se\\Decision.wav"},
      {5, VK_SHIFT, "RunMode=6 TransitionNo=9 BackToMainMenu=1 sound=se\\Decision.wav"},
      {5, VK_SPACE, ""},
      {4, VK_UP, "sound=se\\Buzzer.wav"},
      {4, VK_DOWN, "CollectionRow=1 sound=se\\select.wav"},
      {4, VK_LEFT, "CollectionColumn=0 sound=se\\select.wav"},
      {4, VK_RIGHT, "CollectionColumn=2 sound=se\\select.wav"},
      {4, VK_RETURN, "RunMode=6 TransitionNo=6 CollectionExit=1 sound=se\\Decision.wav"},
      {4, VK_SHIFT, "RunMode=6 TransitionNo=6 CollectionExit=2 sound=se\\Decision.wav"},
      {4, VK_ESCAPE, ""},
      {12, VK_UP, "SettingsCursor=0 sound=se\\select.wav"},
      {12, VK_DOWN, "SettingsCursor=2 sound=se\\select.wav"},
      {12, VK_LEFT, ""},
      {12, VK_RIGHT, ""},
      {12, VK_SHIFT, ""},
      {12, VK_RETURN,
       "SelectContext=23 SettingsQuestion=1 SettingsCursor=0 SpeedClass=1 "
       "sound=se\\Decision.wav"},
      {23, VK_UP, "SettingsCursor=0 sound=se\\select.wav"},
      {23, VK_DOWN, "SettingsCursor=2 sound=se\\select.wav"},
      {23, VK_LEFT, ""},
      {23, VK_SHIFT, ""},
      {23, VK_RETURN, "RunMode=4 EventNo=1 sound=se\\Decision.wav"},
      {0, VK_RETURN, ""},
      {0, VK_LEFT, ""},
  };
  for (const Case& c : cases) {
    // The settings lists only appear on a start without a saved state; every other list starts
    // from a saved one.
    const bool firstRun = c.context == 12 || c.context == 23;
    SampleForm s(firstRun ? test::kFirstRun : test::SavedState(0, 1, 0));
    openList(s, c.context);
    // Stops at the first case whose setup failed, since the ASSERT inside openList did not end the
    // test.
    if (HasFatalFailure()) return;
    const auto before = listState(s.form());
    // The key is only recorded on key-down and acted on at the next tick; the InputKey check below
    // shows the dispatcher clears it even for keys it ignores, such as 'A'.
    s.form().Form_KeyDown(c.key, 0);
    s.tick();
    EXPECT_EQ(changes(before, listState(s.form())), c.change)
        << "context " << c.context << " key " << c.key;
    EXPECT_EQ(s.form().InputKey, 0) << "context " << c.context << " key " << c.key;
  }
}

// Five ticks after a single key-down move the cursor only once, because the first dispatch clears
// the key; a second move needs a second key-down.
TEST(SelectDispatcher, AHeldKeyMovesOncePerKeyDownNotPerTick) {
  SampleForm s;
  openMainMenu(s);
  s.form().Form_KeyDown(VK_RIGHT, 0);
  s.tick(5);
  EXPECT_EQ(s.form().MenuCursor, 1);
  s.form().Form_KeyDown(VK_RIGHT, 0);  // the keyboard's repeat
  s.tick(5);
  EXPECT_EQ(s.form().MenuCursor, 2);
}

// Panels are the cells of their sheets; the selected one shows inverted.
void expectPanels(const std::array<Surface*, 4>& panels, int count, const Surface& sheet,
                  int inverted, const std::string& where) {
  // Panel i is compared with cell i of its sheet, at x 128*i and 128 by 192 in size; kWhite is
  // passed only for the panel that should show inverted.
  for (int i = 0; i < count; ++i) {
    const Surface& panel = *panels[size_t(i)];
    EXPECT_TRUE(panel.visible) << where << " panel " << i;
    EXPECT_TRUE(samePixels(panel, 0, 0, sheet, 128 * i, 0, 128, 192, i == inverted ? kWhite : 0))
        << where << " panel " << i << (i == inverted ? " should be inverted" : " should not be");
  }
}

TEST(Menus, OpenOnTheFirstPanelAndMoveWithoutWrappingOrSoundAtTheEnds) {
  SampleForm s;
  Form& f = s.form();
  openMainMenu(s);
  // Only three sub-menu panels exist, so the fourth entry is a null pointer; expectPanels reads
  // just count entries and never reaches it.
  std::array<Surface*, 4> sub{f.SubModePanels[0], f.SubModePanels[1], f.SubModePanels[2]};
  expectPanels(f.ModePanels, 4, f.Mode_M, 0, "opened");
  EXPECT_TRUE(f.Menu_W.visible);
  EXPECT_TRUE(samePixels(f.Menu_W, 0, 0, f.Menu_M, 0, 0, 256, 96));

  f.LastSound.clear();
  // The cursor starts on 0, so Left is refused; unlike the collection, the menus refuse without
  // any sound.
  s.press(VK_LEFT);
  EXPECT_EQ(f.LastSound, "") << "a refused move is silent";
  expectPanels(f.ModePanels, 4, f.Mode_M, 0, "left on the first");
  // Five Rights from 0 stop at 3, the last of the four panels.
  for (int i = 0; i < 5; ++i) s.press(VK_RIGHT);
  EXPECT_EQ(f.MenuCursor, 3);
  expectPanels(f.ModePanels, 4, f.Mode_M, 3, "right to the end and beyond");
  f.LastSound.clear();
  s.press(VK_RIGHT);
  EXPECT_EQ(f.LastSound, "");

  // The third panel: the sub-menu, which opens on its first panel too.
  s.press(VK_LEFT);
  // After the Left the cursor is back on panel 2, the sub-menu.
  s.press(VK_RETURN);
  ASSERT_TRUE(s.untilList(5));
  for (Surface* panel : f.ModePanels) EXPECT_FALSE(panel->visible);
  EXPECT_FALSE(f.Menu_W.visible);
  expectPanels(sub, 3, f.Submenu_M, 0, "sub-menu opened");
  EXPECT_TRUE(f.Choice1.visible);
  f.LastSound.clear();
  s.press(VK_LEFT);
  EXPECT_EQ(f.LastSound, "");
  expectPanels(sub, 3, f.Submenu_M, 0, "sub-menu left on the first");
  for (int i = 0; i < 4; ++i) s.press(VK_RIGHT);
  expectPanels(sub, 3, f.Submenu_M, 2, "sub-menu right to the end");
  f.LastSound.clear();
  s.press(VK_RIGHT);
  EXPECT_EQ(f.LastSound, "");

  // Back with Shift: the main menu opens again on its first panel, redrawn.
  s.press(VK_SHIFT);
  ASSERT_TRUE(s.untilList(3));
  for (Surface* panel : f.SubModePanels) EXPECT_FALSE(panel->visible);
  EXPECT_FALSE(f.Choice1.visible);
  // Returning with Shift sets the cursor back to 0, though it was on panel 2 when the menu closed.
  EXPECT_EQ(f.MenuCursor, 0);
  expectPanels(f.ModePanels, 4, f.Mode_M, 0, "reopened");
}

// The thumbnail of (column, row) with its caption: " 1" centred in white, or the five red
// glyphs of "coming soon" across it.
void expectCaption(const Surface& thumbnail, bool available, bool inverted,
                   const std::string& where) {
  int lit = 0, white = 0, stray = 0, notRed = 0;
  // The " 1" caption must stay inside columns 80 to 111, while "coming soon" may span the full
  // width of 160; both stay within rows 44 to 75.
  const int left = available ? 80 : 0, right = available ? 111 : 159;
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 160; ++x) {
      // Undoes the highlight first, so an inverted thumbnail is judged by the same colours as a
      // plain one.
      const uint32_t p = thumbnail.pixel(x, y) ^ (inverted ? kWhite : 0);
      if (p == 0) continue;
      if (x < left || x > right || y < 44 || y > 75) ++stray;
      ++lit;
      // White text keeps the glyph's shades of grey; red text has no green or blue.
      const uint32_t r = p >> 16, g = (p >> 8) & 255, b = p & 255;
      white += r == g && g == b && r > 128;
      // The low 16 bits hold green and blue, so any non-zero value there means the pixel is not
      // pure red.
      notRed += (p & 0xFFFF) != 0;
    }
  }
  EXPECT_GT(lit, 100) << where;
  EXPECT_EQ(stray, 0) << where << ": drawn outside its cells";
  if (available) {
    EXPECT_GT(white, 10) << where << ": not white";
  } else {
    EXPECT_EQ(notRed, 0) << where << ": not red";
  }
}

TEST(Collection, ShowsTheBannerOfItsVariantAndTheCaptions) {
  // Variant 0 is entered by Enter on panel 0 and variant 1 by Enter on panel 1, which the
  // AdultVariant check below confirms.
  for (int variant : {0, 1}) {
    SampleForm s;
    Form& f = s.form();
    openMainMenu(s);
    if (variant == 1) s.press(VK_RIGHT);
    s.press(VK_RETURN);
    ASSERT_TRUE(s.untilList(4));
    const std::string where = "variant " + std::to_string(variant);
    EXPECT_EQ(f.AdultVariant, variant);
    EXPECT_EQ(f.Garrary_menu1.visible, variant == 0) << where;
    EXPECT_EQ(f.Garrary_menu2.visible, variant == 1) << where;
    EXPECT_TRUE(f.Choice1.visible);
    EXPECT_GT(f.Choice1.innerWidth(), 0) << "the help bar takes its picture's size";
    // i/3 is the row and i%3 the column; only thumbnail 1 is available, and it is also the one
    // highlighted on opening.
    for (int i = 0; i < 6; ++i) {
      const Surface& thumbnail = *f.ThumbnailGrid[size_t(i / 3)][size_t(i % 3)];
      EXPECT_TRUE(thumbnail.visible);
      expectCaption(thumbnail, i == 0, i == 0, where + " thumbnail " + std::to_string(i + 1));
    }
    // ItemNumberGrid is indexed column first, unlike ThumbnailGrid: column 2, row 1 is 1*3 + 2 + 1
    // = 6, and column 1, row 0 is 2.
    EXPECT_EQ(f.ItemNumberGrid[2][1], 6);
    EXPECT_EQ(f.ItemNumberGrid[1][0], 2);
    s.press(VK_RIGHT);
    expectCaption(*f.ThumbnailGrid[0][0], true, false, where + " thumbnail 1 after a move");
    expectCaption(*f.ThumbnailGrid[0][1], false, true, where + " thumbnail 2 highlighted");
  }
}

// The steps walk every edge of the 3-by-2 grid; a refused move sounds the buzzer and leaves both
// coordinates unchanged.
TEST(Collection, RefusedMovesAtEveryEdgeSoundTheBuzzerAndStay) {
  SampleForm s;
  Form& f = s.form();
  openMainMenu(s);
  s.press(VK_RETURN);
  ASSERT_TRUE(s.untilList(4));
  struct Step {
    int key, column, row;
    const char* sound;
  } steps[] = {
      {VK_LEFT, 0, 0, "Buzzer"},  {VK_UP, 0, 0, "Buzzer"},    {VK_RIGHT, 1, 0, "select"},
      {VK_RIGHT, 2, 0, "select"}, {VK_RIGHT, 2, 0, "Buzzer"}, {VK_DOWN, 2, 1, "select"},
      {VK_DOWN, 2, 1, "Buzzer"},  {VK_RIGHT, 2, 1, "Buzzer"}, {VK_LEFT, 1, 1, "select"},
      {VK_LEFT, 0, 1, "select"},  {VK_LEFT, 0, 1, "Buzzer"},  {VK_DOWN, 0, 1, "Buzzer"},
      {VK_UP, 0, 0, "select"},
  };
  int n = 0;
  for (const Step& step : steps) {
    f.LastSound.clear();
    s.press(step.key);
    ++n;
    EXPECT_EQ(f.CollectionColumn, step.column) << "step " << n;
    EXPECT_EQ(f.CollectionRow, step.row) << "step " << n;
    EXPECT_EQ(f.LastSound, std::string("se\\") + step.sound + ".wav") << "step " << n;
    // Exactly one thumbnail is highlighted: the cursor's.
    for (int i = 0; i < 6; ++i) {
      const Surface& thumbnail = *f.ThumbnailGrid[size_t(i / 3)][size_t(i % 3)];
      // The highlighted index is row*3 + column, e.g. column 2, row 1 gives 5; the pixel at (2,2)
      // lies outside every caption, so it shows only the highlight.
      const bool cursor = i == step.row * 3 + step.column;
      EXPECT_EQ(thumbnail.pixel(2, 2), cursor ? kWhite : 0) << "step " << n << " thumbnail " << i;
    }
  }
}

TEST(Collection, DecidingOrCancellingHidesTheScreenAndRecordsHow) {
  for (int key : {VK_RETURN, VK_SHIFT}) {
    SampleForm s;
    Form& f = s.form();
    openMainMenu(s);
    s.press(VK_RETURN);
    ASSERT_TRUE(s.untilList(4));
    // Moving to row 1 first lets the check below show that the cursor position outlives the
    // closing of the screen.
    s.press(VK_DOWN);
    s.press(key);
    EXPECT_EQ(f.CollectionExit, key == VK_RETURN ? 1 : 2);
    EXPECT_EQ(f.TransitionNo, 6);
    EXPECT_EQ(f.RunMode, 6);
    for (const Surface* surface : {&f.Thumbnail1, &f.Thumbnail5, &f.Garrary_menu1, &f.Choice1})
      EXPECT_FALSE(surface->visible) << surface->name;
    EXPECT_EQ(f.CollectionRow, 1) << "the highlight survives for the gallery";
  }
}

// What a player sees of each screen, a few pixels each: the panels and windows at their
// places inside their frames, with the highlight where it belongs.
TEST(ScreenProbes, EachScreenAsAPlayerSeesIt) {
  {
    // A first run opens the settings screen at once, with no scene before it.
    SampleForm s(test::kFirstRun);
    Surface screen = s.screen();
    // Settings: row 0 inverted to the right edge of the window, row 1 not.
    EXPECT_EQ(screen.pixel(162 + 411, 218), kWhite);
    EXPECT_EQ(screen.pixel(162 + 411, 218 + 32), 0u);
    EXPECT_EQ(screen.pixel(160, 250), rgb(128, 128, 128)) << "the sunken frame's left side";
  }
  SampleForm s;
  Form& f = s.form();
  openMainMenu(s);
  Surface screen = s.screen();
  // Main menu: panel 1 inverted, panel 2 as its cell, the title above them.
  const int panelLeft[4] = {40, 216, 384, 560};
  for (int i = 0; i < 4; ++i)
    for (int y : {0, 95, 191})
      EXPECT_EQ(screen.pixel(panelLeft[i] + 2 + 64, 178 + y),
                f.Mode_M.pixel(128 * i + 64, y) ^ (i == 0 ? kWhite : 0))
          << "panel " << i + 1 << " y " << y;
  EXPECT_EQ(screen.pixel(250 + 128, 18 + 48), f.Menu_M.pixel(128, 48));

  // Two Rights from 0 reach panel 2, the sub-menu.
  s.press(VK_RIGHT), s.press(VK_RIGHT), s.press(VK_RETURN);
  ASSERT_TRUE(s.untilList(5));
  screen = s.screen();
  const int subLeft[3] = {127, 303, 479};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(screen.pixel(subLeft[i] + 2 + 64, 178 + 100),
              f.Submenu_M.pixel(128 * i + 64, 100) ^ (i == 0 ? kWhite : 0))
        << "sub-panel " << i + 1;
  EXPECT_EQ(screen.pixel(74 + 300, 450 + 24), f.Choice1.pixel(300, 24)) << "the help bar";
  // Where panel 1 stood, the screen must now match buffer2 at the same point.
  EXPECT_EQ(screen.pixel(40 + 2 + 64, 178 + 10), f.buffer2.pixel(40 + 2 + 64, 178 + 10))
      << "the main panels are gone";

  s.press(VK_SHIFT);
  ASSERT_TRUE(s.untilList(3));
  // Shift has put the menu cursor back on 0, so Enter opens the collection, and the Right
  // highlights thumbnail 2.
  s.press(VK_RETURN);
  ASSERT_TRUE(s.untilList(4));
  s.press(VK_RIGHT);
  screen = s.screen();
  // Collection: the digit of " 1" in white (the glyph's greys) inside the first thumbnail, red
  // glyphs in the highlighted second one (inverted: cyan), the banner above.
  auto grey = [](uint32_t p) { return p >> 16 == (p & 255) && p >> 16 == ((p >> 8) & 255); };
  int white = 0, cyan = 0;
  // Thumbnail 1 sits at (72,136) inside a 2-pixel frame, so caption rows 44 to 75 become screen
  // rows 182 to 213, and the digit occupies columns 80 to 111 of the cell.
  for (int y = 136 + 2 + 44; y < 136 + 2 + 76; ++y) {
    for (int x = 72 + 2 + 80; x < 72 + 2 + 112; ++x)
      white += grey(screen.pixel(x, y)) && screen.pixel(x, y) > rgb(128, 128, 128);
    // Thumbnail 2 starts at x 288 and is highlighted, so its red glyphs appear as cyan (red XOR
    // white).
    for (int x = 288 + 2; x < 288 + 2 + 160; ++x) cyan += screen.pixel(x, y) == 0x00FFFF;
  }
  EXPECT_GT(white, 10);
  EXPECT_GT(cyan, 10);
  // A corner pixel outside the caption is black on the plain thumbnail and white on the
  // highlighted one.
  EXPECT_EQ(screen.pixel(72 + 2 + 10, 136 + 2 + 10), 0u);
  EXPECT_EQ(screen.pixel(288 + 2 + 10, 136 + 2 + 10), kWhite);
  EXPECT_EQ(screen.pixel(258 + 100, 34 + 30), f.Garrary_menu1.pixel(100, 30));
}

TEST(Settings, FirstRunAsksTheSpeedWithRowZeroHighlighted) {
  SampleForm s(test::kFirstRun);
  Form& f = s.form();
  EXPECT_EQ(f.RunMode, 3);
  EXPECT_EQ(f.SelectContext, 12);
  EXPECT_EQ(f.SettingsQuestion, 0);
  EXPECT_EQ(f.FontChoice, 1) << "the questions are drawn in the system face";
  EXPECT_TRUE(f.msgbx.visible);
  EXPECT_TRUE(f.ConfigrationS.visible);
  // Row 0 inverted across the whole width, rows 1 and 2 on black.
  const Surface& w = f.ConfigrationS;
  // Row 0 covers y 0 to 31 and is inverted up to column 411, the last of the 412; row 1 starts at
  // y 32 on black.
  EXPECT_EQ(w.pixel(411, 0), kWhite);
  EXPECT_EQ(w.pixel(411, 31), kWhite);
  EXPECT_EQ(w.pixel(411, 32), 0u);
  EXPECT_EQ(w.pixel(411, 95), 0u);
  // Text in each option row and on each of the four prompt lines.
  auto lit = [](const Surface& surface, int y0, uint32_t background) {
    int n = 0;
    for (int y = y0; y < y0 + 32; ++y)
      for (int x = 0; x < 300; ++x) n += surface.pixel(x, y) != background;
    return n;
  };
  EXPECT_GT(lit(w, 0, kWhite), 50);
  EXPECT_GT(lit(w, 32, 0), 50);
  EXPECT_GT(lit(w, 64, 0), 50);
  // The message window holds four prompt lines, each 32 pixels high.
  for (int line = 0; line < 4; ++line) EXPECT_GT(lit(f.msgbx, 32 * line, 0), 50) << line;
}

TEST(Settings, RefusedMovesDrawNothingAndAreSilent) {
  SampleForm s(test::kFirstRun);
  Form& f = s.form();
  for (int question : {0, 1}) {
    // Enter opens the font question with the cursor back on row 0, so the same edges can be tested
    // on it.
    if (question == 1) s.press(VK_RETURN);
    for (int edge : {VK_UP, VK_DOWN}) {
      // Two Downs from row 0 reach row 2, the bottom edge.
      if (edge == VK_DOWN) s.press(VK_DOWN), s.press(VK_DOWN);
      // 412 by 96 pixels is the whole window, three rows of 32.
      const std::vector<uint32_t> before(f.ConfigrationS.pixels(),
                                         f.ConfigrationS.pixels() + 412 * 96);
      f.LastSound.clear();
      s.press(edge);
      EXPECT_EQ(f.SettingsCursor, edge == VK_UP ? 0 : 2);
      EXPECT_EQ(f.LastSound, "");
      EXPECT_TRUE(std::equal(before.begin(), before.end(), f.ConfigrationS.pixels()))
          << "question " << question << " edge " << edge;
    }
  }
}

TEST(Settings, EnterOnTheSpeedOpensTheFontQuestionAtRowZeroWithoutAnsweringIt) {
  SampleForm s(test::kFirstRun);
  Form& f = s.form();
  const std::string speedPrompt = "ゲームの前";
  // Two Downs put the speed on row 2, which the SpeedClass check below expects.
  s.press(VK_DOWN), s.press(VK_DOWN);
  // Held down across ticks: the font question is not answered by the same press.
  f.Form_KeyDown(VK_RETURN, 0);
  s.tick(3);
  EXPECT_EQ(f.SpeedClass, 2);
  EXPECT_EQ(f.SelectContext, 23);
  EXPECT_EQ(f.SettingsQuestion, 1);
  EXPECT_EQ(f.SettingsCursor, 0);
  EXPECT_EQ(f.RunMode, 3);
  EXPECT_FALSE(std::filesystem::exists(s.save("D_System")));
  EXPECT_EQ(f.ConfigrationS.pixel(411, 0), kWhite);
  // The cursor is back on row 0, so row 2 (from y 64), where the speed was chosen, is no longer
  // inverted.
  EXPECT_EQ(f.ConfigrationS.pixel(411, 64), 0u);
  // The message window now holds the two lines of the font prompt only.
  int litBelow = 0;
  for (int y = 64; y < 128; ++y)
    for (int x = 0; x < 700; ++x) litBelow += f.msgbx.pixel(x, y) != 0;
  EXPECT_EQ(litBelow, 0);
}

TEST(Settings, TheAnswersAreWrittenAndTheCopyrightSceneFollows) {
  struct Case {
    int speedDowns, fontDowns;
  } cases[] = {{0, 0}, {1, 2}, {2, 1}};
  for (const Case& c : cases) {
    SampleForm s(test::kFirstRun);
    Form& f = s.form();
    // Both values are set before answering, so the checks below show that the save keeps StorySeen
    // and the font file keeps the drive.
    f.StorySeen = 1;  // read from a save whose font configuration was missing
    f.BonusDrive = "E";
    for (int i = 0; i < c.speedDowns; ++i) s.press(VK_DOWN);
    s.press(VK_RETURN);
    for (int i = 0; i < c.fontDowns; ++i) s.press(VK_DOWN);
    s.press(VK_RETURN);
    const std::string where = std::to_string(c.speedDowns) + "," + std::to_string(c.fontDowns);
    EXPECT_EQ(f.RunMode, 4) << where;
    EXPECT_EQ(f.EventNo, 1) << where;
    EXPECT_EQ(f.SceneStep, 1) << where;
    EXPECT_FALSE(f.msgbx.visible);
    EXPECT_FALSE(f.ConfigrationS.visible);
    EXPECT_EQ(f.msgbx.pixel(100, 10), 0u) << "the message window was cleared";
    // The speed answer must appear in the save file together with the StorySeen value set above.
    EXPECT_EQ(readBytes(s.save("D_System")), test::saveFileBytes(c.speedDowns, 0, 1)) << where;
    // Values on lines 3, 5, 7 and 9: the font, both offsets 0, the drive held.
    std::vector<std::string> lines;
    // The file is CP932 text with CRLF endings; getline splits at '\n' and leaves each '\r' in
    // place, which is why the expected lines end in "\r".
    std::istringstream in(cp932ToUtf8(readBytes(s.save("fontcfg.txt"))));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 9u) << where;
    // The font row becomes the value on the third line, e.g. two Downs write " 2 \r".
    EXPECT_EQ(lines[2], " " + std::to_string(c.fontDowns) + " \r") << where;
    EXPECT_EQ(lines[4], " 0 \r");
    EXPECT_EQ(lines[6], " 0 \r");
    EXPECT_EQ(lines[8], "E\r");
    // Both answers equal the number of rows moved down, 0 to 2.
    EXPECT_EQ(f.FontChoice, c.fontDowns);
    EXPECT_EQ(f.SpeedClass, c.speedDowns);
  }
}

}  // namespace
}  // namespace zel
