// The scenes played on the sample game by a player at the keyboard, in virtual time: which lines
// come in which order, the music, the portraits, the pictures revealed and closed, the flags
// and the save file at the end.
#include <gtest/gtest.h>

#include "scene_driver.h"

namespace zel {
namespace {

using test::join;
using test::lines;
using test::SavedState;
using test::SceneDriver;

bool requestedTransition(const Form& f) {
  return f.RunMode == 6;
}

// The save file as the program writes it: three numbers as two characters each.
std::string saveBytes(int speedClass, int greetingSeen, int storySeen) {
  std::string out;
  for (int n : {speedClass, greetingSeen, storySeen})
    out += std::string(" ") + char(32 + n) + "\r\n";
  return out;
}

const std::vector<std::string> kOpenRoom = {"open 8", "picture room", "picture room+Myrte_2"};
const std::vector<std::string> kFarewell = {"picture room+Myrte_3", "line 0:56"};
const std::vector<std::string> kClose = {"close 8", "picture black"};

// Every scene that ends in a transition, walked by a player who presses Enter as soon as the
// last key has been let go.
TEST(Scenes, EachSceneFromItsRequestToItsTransition) {
  struct Case {
    const char* name;
    int event;
    SavedState saved;
    int fromMainMenu, adultVariant;
    std::vector<std::string> trace;
    int adultVariantAfter;
    std::string saveAfter;
  } cases[] = {
      {"greeting, first time",
       3,
       {0, 0, 0},
       0,
       0,
       join({{"music midi\\Myrtes_theme.dsm repeat"},
             kOpenRoom,
             lines(0, 0, 55),
             kFarewell,
             {"music midi\\fin.dsm once", "line 0:57", "music off"},
             kClose,
             {"save", "transition 2"}}),
       0,
       saveBytes(0, 1, 0)},
      {"greeting from the sub-menu",
       3,
       {0, 1, 1},
       0,
       0,
       join({{"music midi\\Myrtes_theme.dsm repeat"},
             kOpenRoom,
             lines(0, 0, 55),
             kFarewell,
             {"music midi\\fin.dsm once", "line 0:57", "music off"},
             kClose,
             {"transition 8"}}),
       0,
       saveBytes(0, 1, 1)},
      {"lecture",
       4,
       {0, 1, 1},
       0,
       0,
       join({{"music midi\\Myrtes_theme.dsm repeat"},
             kOpenRoom,
             lines(0, 83, 100),
             kFarewell,
             kClose,
             {"music off", "transition 8"}}),
       0,
       saveBytes(0, 1, 1)},
      {"spoiler guard from the main menu",
       6,
       {0, 1, 0},
       1,
       0,
       join({{"music midi\\sorry.dsm repeat"},
             kOpenRoom,
             lines(0, 62, 65),
             kClose,
             {"music off", "transition 2"}}),
       0,
       saveBytes(0, 1, 0)},
      {"spoiler guard from the sub-menu",
       6,
       {0, 1, 0},
       0,
       0,
       join({{"music midi\\sorry.dsm repeat"},
             kOpenRoom,
             lines(0, 62, 65),
             kClose,
             {"music off", "transition 8"}}),
       0,
       saveBytes(0, 1, 0)},
      // The music goes on: the collection's switch-in stops it.
      {"coming soon",
       5,
       {0, 1, 0},
       0,
       1,
       join({{"music midi\\sorry.dsm repeat"},
             kOpenRoom,
             lines(0, 58, 61),
             {"line 0:65"},
             kClose,
             {"transition 5"}}),
       1,
       saveBytes(0, 1, 0)},
      // Black until line 17; the first break reveals from black (its closing effect is replaced
      // before it draws), the second closes the first picture before revealing the next.
      {"story, first completion",
       7,
       {0, 1, 0},
       0,
       1,
       join({{"music midi\\tower1.dsm repeat", "picture black"},
             lines(1, 0, 12),
             {"music off"},
             lines(1, 13, 17),
             {"music midi\\room.dsm repeat", "close 0", "open 8", "picture Devil_S_1_1"},
             lines(1, 18, 26),
             kClose,
             {"music midi\\happy.dsm repeat", "open 8", "picture Devil_S_1_2"},
             lines(1, 27, 43),
             {"music midi\\fin.dsm once", "line 1:44", "music off"},
             kClose,
             {"save", "transition 5"}}),
       0,
       saveBytes(0, 1, 1)},
      {"adult story, first completion",
       8,
       {0, 1, 0},
       0,
       0,
       join({{"music midi\\tower2.dsm repeat", "picture black"},
             lines(2, 0, 3),
             {"music off"},
             {"line 2:4", "music midi\\Finalbattle.dsm repeat", "close 0", "open 8",
              "picture Devil1"},
             lines(2, 5, 25),
             {"music midi\\nightmare.dsm repeat"},
             lines(2, 26, 31),
             {"music midi\\fin.dsm once", "line 2:32", "music off"},
             kClose,
             {"save", "transition 5"}}),
       1,
       saveBytes(0, 1, 1)},
      // A later completion writes nothing.
      {"adult story, seen before",
       8,
       {0, 1, 1},
       0,
       1,
       join({{"music midi\\tower2.dsm repeat", "picture black"},
             lines(2, 0, 3),
             {"music off"},
             {"line 2:4", "music midi\\Finalbattle.dsm repeat", "close 0", "open 8",
              "picture Devil1"},
             lines(2, 5, 25),
             {"music midi\\nightmare.dsm repeat"},
             lines(2, 26, 31),
             {"music midi\\fin.dsm once", "line 2:32", "music off"},
             kClose,
             {"transition 5"}}),
       1,
       saveBytes(0, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneDriver d(c.saved);
    ASSERT_TRUE(d.run(SceneDriver::pressEnter, requestedTransition, [&](Form& f) {
      f.FromMainMenu = c.fromMainMenu;
      f.AdultVariant = c.adultVariant;
      f.evttr(c.event);
    }));
    EXPECT_EQ(d.what(), c.trace);
    EXPECT_EQ(d.form().AdultVariant, c.adultVariantAfter);
    EXPECT_EQ(test::readBytes(d.saveFile("D_System")), c.saveAfter);
  }
}

// A scene entered while another piece plays stops it before starting its own.
TEST(Scenes, EachSceneStopsTheMusicItFindsPlaying) {
  struct Case {
    int event;
    const char* music;
  } cases[] = {{3, "midi\\Myrtes_theme.dsm"}, {4, "midi\\Myrtes_theme.dsm"},
               {5, "midi\\sorry.dsm"},        {6, "midi\\sorry.dsm"},
               {7, "midi\\tower1.dsm"},       {8, "midi\\tower2.dsm"}};
  for (const Case& c : cases) {
    SceneDriver d;
    ASSERT_TRUE(d.run(
        SceneDriver::pressNothing, [](const Form& f) { return !f.MessageText.empty(); },
        [&](Form& f) {
          f.Midiplay("midi\\menu.dsm", 1);
          f.evttr(c.event);
        }));
    ASSERT_GE(d.what().size(), 2u) << c.event;
    EXPECT_EQ(d.what()[0], "music midi\\menu.dsm repeat") << c.event;
    EXPECT_EQ(d.what()[1], "music " + std::string(c.music) + " repeat") << c.event;
  }
}

// The "終わり" line waits for the ending music to play out when no key comes, and a key that
// ends it early stays recorded for the screen that follows.
TEST(Scenes, TheEndingLineWaitsForItsMusicOrAKey) {
  struct Case {
    const char* name;
    int event;
    std::string ending;
    bool holdKey;
  } cases[] = {
      {"greeting, music plays out", 3, "line 0:57", false},
      {"story, music plays out", 7, "line 1:44", false},
      {"adult story, a key held", 8, "line 2:32", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneDriver d({0, 1, 1});
    bool atEnding = false;
    auto keys = [&](const Form& f) {
      atEnding = atEnding || f.MessageText == "終わり";
      if (!atEnding) return int(VK_RETURN);
      return c.holdKey ? -int(VK_RETURN) : 0;
    };
    ASSERT_TRUE(d.run(keys, requestedTransition, [&](Form& f) { f.evttr(c.event); }));
    std::vector<std::string> tail = d.what(c.ending);
    ASSERT_FALSE(tail.empty());
    EXPECT_EQ(tail, join({{c.ending, "music off"},
                          kClose,
                          {"transition " + std::string(c.event == 3 ? "8" : "5")}}));
    const double waited = d.timeOf("music off", c.ending) - d.timeOf(c.ending);
    if (c.holdKey) {
      EXPECT_LE(waited, 100);
      EXPECT_EQ(d.form().InputKey, 5) << "the key is not consumed";
    } else {
      EXPECT_GE(waited, 3000) << "midi\\fin.dsm lasts at least 3 s";
      EXPECT_LE(waited, 8100);
      EXPECT_EQ(d.form().InputKey, 0);
    }
  }
}

// Without a key the notice stays 101 ticks after its sound, then closes; the title then waits
// for as long as it takes, its music repeating.
TEST(Scenes, CopyrightTimesOutAndTheTitleWaitsWithoutLimit) {
  SceneDriver d({0, 1, 0});
  auto keys = [&](const Form& f) { return f.pf.now() > 150000 ? int(VK_RETURN) : 0; };
  ASSERT_TRUE(d.run(keys, requestedTransition));
  EXPECT_EQ(d.what("", true),
            (std::vector<std::string>{"open 8", "picture author", "sound se\\Title.wav", "close 8",
                                      "picture black", "event 2", "open 8", "picture title",
                                      "music midi\\title.dsm repeat", "sound se\\Decision.wav",
                                      "close 8", "picture black", "music off", "transition 2"}));
  // 101 ticks of 50 ms, then eight closing frames on the 15.625 ms timer.
  EXPECT_EQ(d.timeOf("close 8") - d.timeOf("sound se\\Title.wav"), 101 * 50 + 50 + 8 * 15.625);
  // The title's piece (at most 90 s) played on past its end: it repeats.
  EXPECT_GT(d.timeOf("sound se\\Decision.wav") - d.timeOf("music midi\\title.dsm repeat"),
            150000 - 10000);
  EXPECT_EQ(d.form().FromMainMenu, 1);
  EXPECT_EQ(d.form().BackToMainMenu, 0);
}

// A key pressed while the notice is revealed and still held ends the notice at once with the
// decision sound, and then the title at once as well: nothing clears it on the way.
TEST(Scenes, AKeyHeldFromTheStartEndsCopyrightAndTitleAtOnce) {
  SceneDriver d({0, 0, 0});
  d.holdFromStart(VK_SPACE);
  ASSERT_TRUE(d.run(SceneDriver::pressNothing, [](const Form& f) { return f.EventNo == 3; }));
  EXPECT_EQ(d.what("", true), (std::vector<std::string>{
                                  "open 8", "picture author", "sound se\\Title.wav",
                                  "sound se\\Decision.wav", "close 8", "picture black", "event 2",
                                  "open 8", "picture title", "music midi\\title.dsm repeat",
                                  "close 8", "picture black", "music off", "event 3"}));
  EXPECT_EQ(d.timeOf("sound se\\Decision.wav") - d.timeOf("sound se\\Title.wav"), 50);
  // The title took the key: the greeting starts without one.
  EXPECT_EQ(d.form().InputKey, 0);
}

TEST(Scenes, AnEventOutsideTheTableRunsNothing) {
  for (int event : {0, 9, 1023, 1025}) {
    SceneDriver d;
    ASSERT_TRUE(d.run(
        SceneDriver::pressEnter, [](const Form& f) { return f.pf.now() > 3000; },
        [&](Form& f) { f.evttr(event); }));
    EXPECT_EQ(d.what(), std::vector<std::string>{}) << event;
    EXPECT_EQ(d.form().RunMode, 4) << event;
    EXPECT_EQ(d.form().SceneStep, 1) << event;
  }
}

}  // namespace
}  // namespace zel
