// The roads between the screens on the sample game: which transitions and scenes follow a
// choice, whether the picture closes and opens with the effect, which music plays and whether
// it was started again, and what stands on the screen at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio_fixtures.h"
#include "sample_form.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::SampleForm;
using test::writeBytes;

// Follows a road tick by tick and tells what happened, in order: "t3" a transition begins,
// "close"/"open" an effect starts, "play:menu.dsm" a piece is started (again), "stop" the
// music stops, and the end: "list4" a list takes the keys, "e6" a scene is requested, "roll"
// the staff roll runs.
//
// A piece is seen starting by its temporary copy: each start writes it anew, so a marker
// written over it survives exactly as long as the piece plays on.
class Road {
 public:
  explicit Road(SampleForm& s) : s_(s), copy_(s.save("midi/temporal.mid")) { mark(); }

  std::string follow(int limit = 3000) {
    Form& f = s_.form();
    std::string trace;
    auto note = [&](const std::string& what) {
      if (!trace.empty()) trace += ' ';
      trace += what;
    };
    for (int i = 0; i < limit; ++i) {
      const int mode = f.RunMode, transition = f.TransitionNo, effect = f.EffectKind;
      s_.tick();
      if (f.RunMode == 6 && (mode != 6 || f.TransitionNo != transition))
        note("t" + std::to_string(f.TransitionNo));
      const bool present = fs::exists(copy_);
      if (present && readBytes(copy_) != kMarker) {
        note("play:" + fs::path(replaceBackslashes(f.MusicFile)).filename().string());
        mark();
      } else if (!present && marked_) {
        note("stop");
        marked_ = false;
      }
      if (f.EffectKind != effect && f.EffectKind != 0) note(f.EffectKind == 1 ? "open" : "close");
      if (f.RunMode == 3) return note("list" + std::to_string(f.SelectContext)), trace;
      if (f.RunMode == 4) return note("e" + std::to_string(f.EventNo)), trace;
      if (f.RunMode == 7) return note("roll"), trace;
    }
    note("...");
    return trace;
  }

 private:
  static constexpr const char* kMarker = "marker";
  static std::string replaceBackslashes(std::string s) {
    for (char& c : s)
      if (c == '\\') c = '/';
    return s;
  }
  void mark() {
    marked_ = fs::exists(copy_);
    if (marked_) writeBytes(copy_, kMarker);
  }
  SampleForm& s_;
  fs::path copy_;
  bool marked_ = false;
};

// The visible surfaces, in stacking order.
std::string visible(SampleForm& s) {
  std::string out;
  for (const Surface* child : s.platform().window.children)
    if (child->visible) out += (out.empty() ? "" : " ") + child->name;
  return out;
}

class Transitions : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fixtures::kTimGM6mb))
      GTEST_SKIP() << "TimGM6mb SoundFont not installed (scripts/setup.sh installs it)";
  }
};

constexpr const char* kMainMenu = "Menu_W Mode_W1 Mode_W2 Mode_W3 Mode_W4";
constexpr const char* kSubMenu = "SubMode_W1 SubMode_W2 SubMode_W3 Choice1";

TEST_F(Transitions, FromTheTitleTheMainMenuOpensWithItsMusic) {
  SampleForm s;
  Form& f = s.form();
  f.BackToMainMenu = 0;  // as the title scene leaves it
  f.FromMainMenu = 1;
  f.evttr2(2);
  EXPECT_EQ(Road(s).follow(), "play:menu.dsm open list3");
  EXPECT_EQ(f.MusicFile, "midi\\menu.dsm");
  EXPECT_EQ(f.MusicRepeat, 1);
  EXPECT_EQ(visible(s), kMainMenu);
  // The opening effect showed the menu background.
  EXPECT_TRUE(test::samePixels(s.platform().window.image, 0, 0, f.buffer2, 0, 0, 731, 544));
  EXPECT_EQ(s.platform().total.interval(), 50);
}

// Each row of the two menus' outcome tables, before and after a story has been seen.
TEST_F(Transitions, MenuChoicesLeadWhereTheirOutcomeTablesSay) {
  struct Case {
    int storySeen;
    bool subMenu;
    int panel;  // cursor; -1: Shift in the sub-menu
    const char* road;
    const char* music;  // playing at the end
    const char* shown;  // visible surfaces at the end
  } cases[] = {
      {0, false, 0, "t3 close t5 play:zelmana.dsm open list4", "midi\\zelmana.dsm",
       "Thumbnail1 Thumbnail2 Thumbnail3 Thumbnail4 Thumbnail5 Thumbnail6 Garrary_menu1 Choice1"},
      {0, false, 1, "t3 close t5 play:zelmana.dsm open list4", "midi\\zelmana.dsm",
       "Thumbnail1 Thumbnail2 Thumbnail3 Thumbnail4 Thumbnail5 Thumbnail6 Garrary_menu2 Choice1"},
      {0, false, 2, "t3 t8 list5", "midi\\menu.dsm", kSubMenu},
      {0, false, 3, "t3 close e6", "midi\\menu.dsm", ""},
      {1, false, 0, "t3 close t5 play:zelmana.dsm open list4", "midi\\zelmana.dsm",
       "Thumbnail1 Thumbnail2 Thumbnail3 Thumbnail4 Thumbnail5 Thumbnail6 Garrary_menu1 Choice1"},
      {1, false, 1, "t3 close t5 play:zelmana.dsm open list4", "midi\\zelmana.dsm",
       "Thumbnail1 Thumbnail2 Thumbnail3 Thumbnail4 Thumbnail5 Thumbnail6 Garrary_menu2 Choice1"},
      {1, false, 2, "t3 t8 list5", "midi\\menu.dsm", kSubMenu},
      {1, false, 3, "t3 close t1 play:staff.dsm open roll", "midi\\staff.dsm", ""},
      {0, true, 0, "t9 close e3", "midi\\menu.dsm", ""},
      {0, true, 1, "t9 close e6", "midi\\menu.dsm", ""},
      {0, true, 2, "t9 close e6", "midi\\menu.dsm", ""},
      {0, true, -1, "t9 t2 list3", "midi\\menu.dsm", kMainMenu},
      {1, true, 0, "t9 close e3", "midi\\menu.dsm", ""},
      {1, true, 1, "t9 close e4", "midi\\menu.dsm", ""},
      {1, true, 2, "t9 close e1024", "midi\\menu.dsm", ""},
      {1, true, -1, "t9 t2 list3", "midi\\menu.dsm", kMainMenu},
  };
  for (const Case& c : cases) {
    SampleForm s(test::SavedState(0, 1, c.storySeen));
    Form& f = s.form();
    f.evttr2(2);
    ASSERT_TRUE(s.untilList(3));
    if (c.subMenu) {
      s.press(VK_RIGHT), s.press(VK_RIGHT), s.press(VK_RETURN);
      ASSERT_TRUE(s.untilList(5));
    }
    for (int i = 0; i < c.panel; ++i) s.press(VK_RIGHT);
    const std::string where = std::string(c.subMenu ? "sub-menu" : "main menu") + " panel " +
                              std::to_string(c.panel + 1) + " StorySeen " +
                              std::to_string(c.storySeen);
    Road road(s);
    f.Form_KeyDown(c.panel < 0 ? VK_SHIFT : VK_RETURN, 0);
    EXPECT_EQ(road.follow(), c.road) << where;
    EXPECT_EQ(f.MusicFile, c.music) << where;
    EXPECT_TRUE(f.MusicPlaying) << where;
    EXPECT_EQ(visible(s), c.shown) << where;
    EXPECT_EQ(f.BackToMainMenu, 0) << where << ": the flag was consumed";
    if (!c.subMenu && c.panel < 2) {
      EXPECT_EQ(f.AdultVariant, c.panel) << where;
    }
  }
}

TEST_F(Transitions, TheCollectionLeadsToTheStoryOfItsVariantOrBackToTheMenu) {
  struct Case {
    int variant, column, row, key;
    const char* road;
  } cases[] = {
      {0, 0, 0, VK_RETURN, "t6 close t7 e7"},
      {1, 0, 0, VK_RETURN, "t6 close t7 e8"},
      {0, 1, 0, VK_RETURN, "t6 close t7 e5"},
      {1, 2, 1, VK_RETURN, "t6 close t7 e5"},
      {0, 0, 1, VK_RETURN, "t6 close t7 e5"},
      {1, 1, 1, VK_SHIFT, "t6 close t2 play:menu.dsm open list3"},
  };
  for (const Case& c : cases) {
    SampleForm s;
    Form& f = s.form();
    f.evttr2(2);
    ASSERT_TRUE(s.untilList(3));
    for (int i = 0; i < c.variant; ++i) s.press(VK_RIGHT);
    s.press(VK_RETURN);
    ASSERT_TRUE(s.untilList(4));
    for (int i = 0; i < c.column; ++i) s.press(VK_RIGHT);
    for (int i = 0; i < c.row; ++i) s.press(VK_DOWN);
    Road road(s);
    f.Form_KeyDown(c.key, 0);
    const std::string where = "variant " + std::to_string(c.variant) + " item " +
                              std::to_string(c.column + 3 * c.row + 1) + " key " +
                              std::to_string(c.key);
    EXPECT_EQ(road.follow(), c.road) << where;
    if (c.key == VK_SHIFT) {
      EXPECT_EQ(f.MenuCursor, 0) << where;
      EXPECT_EQ(visible(s), kMainMenu);
    } else {
      EXPECT_EQ(f.MusicFile, "midi\\zelmana.dsm") << where << ": the scene changes the music";
      EXPECT_EQ(visible(s), "") << where;
    }
  }
}

TEST_F(Transitions, AfterASceneTheSubMenuOpensWithTheEffectThenStartsTheMenuMusic) {
  SampleForm s;
  Form& f = s.form();
  f.Midiplay("midi\\Myrtes_theme.dsm", 1);  // a host scene's music, as it ends
  f.FromMainMenu = 0;
  f.evttr2(8);
  EXPECT_EQ(Road(s).follow(), "open play:menu.dsm list5");
  EXPECT_EQ(f.MusicFile, "midi\\menu.dsm");
  EXPECT_EQ(visible(s), kSubMenu);
  EXPECT_EQ(f.SubMenuCursor, 0);
}

// The spoiler guard, played to its end by a player who keeps pressing Enter, returns to the
// menu it was chosen from.
TEST_F(Transitions, TheSpoilerGuardReturnsToTheMenuItWasChosenFrom) {
  struct Case {
    bool subMenu;
    int list;
    const char* shown;
  } cases[] = {{false, 3, kMainMenu}, {true, 5, kSubMenu}};
  for (const Case& c : cases) {
    SampleForm s(test::SavedState(0, 1, 0));
    Form& f = s.form();
    f.evttr2(2);
    ASSERT_TRUE(s.untilList(3));
    if (c.subMenu) {
      s.press(VK_RIGHT), s.press(VK_RIGHT), s.press(VK_RETURN);
      ASSERT_TRUE(s.untilList(5));
    }
    for (int i = 0; i < (c.subMenu ? 1 : 3); ++i) s.press(VK_RIGHT);
    Road road(s);
    f.Form_KeyDown(VK_RETURN, 0);
    EXPECT_EQ(road.follow(), "t" + std::to_string(c.subMenu ? 9 : 3) + " close e6");
    for (int i = 0; i < 3000 && f.RunMode != 3; ++i) {
      s.press(VK_RETURN);
      s.tick();
    }
    EXPECT_EQ(f.RunMode, 3) << c.list;
    EXPECT_EQ(f.SelectContext, c.list);
    EXPECT_EQ(f.MusicFile, "midi\\menu.dsm") << c.list;
    EXPECT_EQ(visible(s), c.shown) << c.list;
  }
}

TEST_F(Transitions, StrayFlagsAndUnknownNumbersDoNothingHarmful) {
  SampleForm s;
  Form& f = s.form();
  // A transition number outside the table: the ticks pass without effect.
  f.evttr2(10);
  s.tick(20);
  EXPECT_EQ(f.RunMode, 6);
  EXPECT_EQ(f.SceneStep, 1);
  EXPECT_EQ(visible(s), "");
  // The gallery acts only on its first step.
  f.evttr2(7);
  f.SceneStep = 2;
  s.tick();
  EXPECT_EQ(f.RunMode, 0);
}

}  // namespace
}  // namespace zel
