// The player's options file: what each line sets, the one warning a bad line gives, and the
// command line winning over the file.
#include "app/options_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>

#include "headless_form.h"

namespace zel {
namespace {

// Each case applies one line to a fresh CommandLine, then checks the option it names and the
// warnings it gave. HOME is set first so that a leading "~/" expands to a known folder:
// "~/sf2/mine.sf2" becomes "/home/player/sf2/mine.sf2". The checks for refused lines compare
// against the defaults left in place, scale 1 and music volume 100, so a refused line must not
// half-apply.
TEST(OptionsFile, EachLineSetsItsOptionOrIsIgnoredWithOneWarning) {
  ::setenv("HOME", "/home/player", 1);
  struct Case {
    const char* line;
    std::function<bool(const CommandLine&)> check;
    const char* warning;  // "" when none
  };
  // A '#' starts a comment only after a blank, so in "/games/zel#1 # a comment after a blank" the
  // first '#' stays in the value. A drive key is drive- plus exactly one letter: a digit or two
  // letters make it an unknown setting, and a line with no '=' is not a setting at all.
  const Case cases[] = {
      {"scale = 3", [](auto& cl) { return cl.window.scale == 3; }, ""},
      {"  scale=2   # twice as large", [](auto& cl) { return cl.window.scale == 2; }, ""},
      {"fullscreen = yes", [](auto& cl) { return cl.window.fullscreen; }, ""},
      {"fullscreen = False", [](auto& cl) { return !cl.window.fullscreen; }, ""},
      {"music-volume = 40", [](auto& cl) { return cl.audio.musicVolume == 40; }, ""},
      {"sound-volume = 0", [](auto& cl) { return cl.audio.soundVolume == 0; }, ""},
      {"soundfont = ~/sf2/mine.sf2",
       [](auto& cl) { return cl.audio.soundfont == "/home/player/sf2/mine.sf2"; }, ""},
      {"game-dir = /games/zel#1 # a comment after a blank",
       [](auto& cl) { return cl.gameDir == "/games/zel#1"; }, ""},
      {"# only a comment", [](auto& cl) { return cl.window.scale == 1; }, ""},
      {"scale = 0", [](auto& cl) { return cl.window.scale == 1; },
       "zelmana.conf line 1: scale takes a whole number from 1 to 16; the line is ignored"},
      {"music-volume = loud", [](auto& cl) { return cl.audio.musicVolume == 100; },
       "zelmana.conf line 1: music-volume takes a whole number from 0 to 100; the line is "
       "ignored"},
      {"fullscreen = maybe", [](auto& cl) { return !cl.window.fullscreen; },
       "zelmana.conf line 1: fullscreen is true or false; the line is ignored"},
      {"game-dir =", [](auto& cl) { return cl.gameDir.empty(); },
       "zelmana.conf line 1: game-dir needs a value; the line is ignored"},
      {"volume = 3", [](auto&) { return true; },
       "zelmana.conf line 1: unknown setting (the settings are game-dir, scale, fullscreen, "
       "soundfont, music-volume, sound-volume and drive-X); the line is ignored"},
      // The folder for a bonus drive letter, in either case.
      {"drive-e = /media/me/STICK",
       [](auto& cl) {
         // The letter is kept in upper case whatever case the key used, so drive-e maps 'E'.
         return cl.driveFolders == std::map<char, std::filesystem::path>{{'E', "/media/me/STICK"}};
       },
       ""},
      {"drive-F = ~/cards",
       [](auto& cl) {
         // The folder goes through the same "~/" expansion as soundfont.
         return cl.driveFolders ==
                std::map<char, std::filesystem::path>{{'F', "/home/player/cards"}};
       },
       ""},
      {"drive-e =", [](auto& cl) { return cl.driveFolders.empty(); },
       "zelmana.conf line 1: drive-e needs a value; the line is ignored"},
      {"drive-1 = /media/me/STICK", [](auto& cl) { return cl.driveFolders.empty(); },
       "zelmana.conf line 1: unknown setting (the settings are game-dir, scale, fullscreen, "
       "soundfont, music-volume, sound-volume and drive-X); the line is ignored"},
      {"drive-ef = /media/me/STICK", [](auto& cl) { return cl.driveFolders.empty(); },
       "zelmana.conf line 1: unknown setting (the settings are game-dir, scale, fullscreen, "
       "soundfont, music-volume, sound-volume and drive-X); the line is ignored"},
      {"scale 3", [](auto& cl) { return cl.window.scale == 1; },
       "zelmana.conf line 1: not a setting (key = value); the line is ignored"},
  };
  // A fresh CommandLine and a fresh warning list for each case keep one case's result from
  // satisfying the next.
  for (const Case& c : cases) {
    CommandLine cl;
    std::vector<std::string> warnings;
    applyOptionsText(c.line, "zelmana.conf", cl, warnings);
    EXPECT_TRUE(c.check(cl)) << c.line;
    if (c.warning[0] == '\0') {
      // The streamed warnings.front() is evaluated only when the expectation fails, that is, only
      // when the vector is not empty.
      EXPECT_TRUE(warnings.empty()) << c.line << ": " << warnings.front();
    } else {
      // On a wrong count ASSERT ends the test here, so warnings[0] below is never read from an
      // empty vector.
      ASSERT_EQ(warnings.size(), 1u) << c.line;
      EXPECT_EQ(warnings[0], c.warning);
    }
  }
}

// The system would cut a path short at a NUL byte and use another folder or file: such a value
// is refused like any bad value.
TEST(OptionsFile, APathWithANulByteIsIgnored) {
  for (const std::string key : {"game-dir", "soundfont"}) {
    CommandLine cl;
    std::vector<std::string> warnings;
    // Appending the char '\0' to a std::string keeps it in the text, so the value really holds a
    // NUL with "x" after it.
    applyOptionsText(key + " = /games/zel" + '\0' + "x\n", "zelmana.conf", cl, warnings);
    // Both fields are compared with a default CommandLine for either key, so a refused path may
    // set neither of them.
    EXPECT_EQ(cl.gameDir, CommandLine().gameDir) << key;
    EXPECT_EQ(cl.audio.soundfont, CommandLine().audio.soundfont) << key;
    ASSERT_EQ(warnings.size(), 1u) << key;
    EXPECT_EQ(warnings[0], "zelmana.conf line 1: " + key +
                               " is a path, which cannot hold a NUL byte; the line is ignored");
  }
}

// The command line sets scale 2 and the game folder, and the text's scale and game-dir lines lose
// to them. music-volume, which the command line left alone, is still taken from the text.
TEST(OptionsFile, TheCommandLineWinsAndBadLinesLeaveTheRest) {
  std::string error;
  auto cl = parseCommandLine({"--scale", "2", "mygame"}, &error);
  ASSERT_TRUE(cl) << error;
  std::vector<std::string> warnings;
  applyOptionsText("scale = 4\nbogus\ngame-dir = /elsewhere\r\nmusic-volume = 30\r\n", "f", *cl,
                   warnings);
  EXPECT_EQ(cl->window.scale, 2);
  EXPECT_EQ(cl->gameDir, "mygame");
  EXPECT_EQ(cl->audio.musicVolume, 30);  // CR LF lines read as well
  ASSERT_EQ(warnings.size(), 1u);
  // rfind at position 0 tests for a prefix: the single warning is for "bogus", the second line of
  // the text named "f".
  EXPECT_EQ(warnings[0].rfind("f line 2: ", 0), 0u) << warnings[0];
}

// A missing file is accepted only when it was not named; a named one must exist, and a folder is
// refused either way. On failure the error holds the file's path.
TEST(OptionsFile, AMissingUsualFileIsNoOptionsAndANamedOneMustBeReadable) {
  test::TempDir dir;
  test::writeBytes(dir.path() / "zelmana.conf", "sound-volume = 25\n");
  struct Case {
    std::filesystem::path file;
    bool named, ok;
    const char* reason;
  };
  const Case cases[] = {
      {dir.path() / "zelmana.conf", true, true, ""},
      {dir.path() / "missing.conf", false, true, ""},
      {dir.path() / "missing.conf", true, false, "No such file or directory"},
      {dir.path(), false, false, "not a regular file"},
  };
  for (const Case& c : cases) {
    CommandLine cl;
    std::vector<std::string> warnings;
    std::string error;
    EXPECT_EQ(applyOptionsFile(c.file, c.named, cl, warnings, &error), c.ok) << c.file;
    // For the cases that succeed the reason is "", and find("") returns 0, so this check only has
    // an effect on failures.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    if (!c.ok) {
      EXPECT_NE(error.find(c.file.string()), std::string::npos) << error;
    }
  }
  CommandLine cl;
  std::vector<std::string> warnings;
  std::string error;
  // Read without being named, the existing file still applies its line: sound-volume 25.
  ASSERT_TRUE(applyOptionsFile(dir.path() / "zelmana.conf", false, cl, warnings, &error));
  EXPECT_EQ(cl.audio.soundVolume, 25);
}

// XDG_CONFIG_HOME is used only when it is an absolute path, with zelmana/zelmana.conf appended;
// otherwise the file lies under HOME's .config folder.
TEST(OptionsFile, TheUsualPlaceFollowsXdgConfigHome) {
  ::setenv("HOME", "/home/player", 1);
  ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(defaultOptionsFile(), "/cfg/zelmana/zelmana.conf");
  ::setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
  EXPECT_EQ(defaultOptionsFile(), "/home/player/.config/zelmana/zelmana.conf");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(defaultOptionsFile(), "/home/player/.config/zelmana/zelmana.conf");
}

}  // namespace
}  // namespace zel
