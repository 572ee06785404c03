// The command line: what each form of argument sets, and the usage errors.
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

// Passes parseCommandLine a string to write into even when the caller gave none, so the error is
// simply dropped; a usage error shows up as an empty optional, which the tests below check.
std::optional<CommandLine> parse(std::vector<std::string> args, std::string* error = nullptr) {
  std::string ignored;
  return parseCommandLine(args, error ? error : &ignored);
}

TEST(CommandLine, EveryOption) {
  // Mixes the two spellings, "--option value" and "--option=value". A volume of 0 is accepted as
  // the low end of its 0 to 100 range.
  auto cl = parse({"games/mine", "--save-dir", "saves", "--scale", "3", "--fullscreen",
                   "--soundfont=/sf/FluidR3_GM.sf2", "--music-volume", "0", "--sound-volume=100"});
  ASSERT_TRUE(cl);
  EXPECT_EQ(cl->gameDir, "games/mine");
  EXPECT_EQ(cl->saveDir, "saves");
  EXPECT_EQ(cl->window.scale, 3);
  EXPECT_TRUE(cl->window.fullscreen);
  EXPECT_EQ(cl->audio.soundfont, "/sf/FluidR3_GM.sf2");
  EXPECT_EQ(cl->audio.musicVolume, 0);
  EXPECT_EQ(cl->audio.soundVolume, 100);
  EXPECT_FALSE(cl->headless);

  // "--headless" is given with "--script" because it is refused without one. The script name "-"
  // is kept as it stands, and with no folder argument the game folder stays empty.
  cl = parse({"--headless", "--script", "-", "--audio-out", "out.wav", "--record=run.txt"});
  ASSERT_TRUE(cl);
  EXPECT_TRUE(cl->headless);
  EXPECT_EQ(cl->script, "-");
  EXPECT_EQ(cl->audioOut, "out.wav");
  EXPECT_EQ(cl->record, "run.txt");
  EXPECT_EQ(cl->gameDir, "");

  // After "--", an argument that begins with dashes is taken as the game folder, not as an option.
  cl = parse({"--", "--odd-folder-name"});
  ASSERT_TRUE(cl);
  EXPECT_EQ(cl->gameDir, "--odd-folder-name");

  // --help and --version win over anything else that is wrong.
  EXPECT_TRUE(parse({"--help", "--headless"})->help);
  EXPECT_TRUE(parse({"--scale", "2", "--version"})->version);
}

// Each case must fail and give exactly this message. The cases cover a value that is missing or
// empty ("--save-dir="), values outside the range or with trailing characters ("2x"), and options
// that need another option.
TEST(CommandLine, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-x"}, "unknown option -x"},
      {{"a", "b"}, "only one game folder can be given (b)"},
      {{"--scale"}, "--scale needs a value"},
      {{"--scale", "0"}, "--scale takes a whole number from 1 to 16"},
      {{"--scale", "2x"}, "--scale takes a whole number from 1 to 16"},
      {{"--scale=17"}, "--scale takes a whole number from 1 to 16"},
      {{"--music-volume", "101"}, "--music-volume takes a whole number from 0 to 100"},
      {{"--sound-volume", "-1"}, "--sound-volume takes a whole number from 0 to 100"},
      {{"--save-dir="}, "--save-dir needs a value"},
      {{"--fullscreen=yes"}, "--fullscreen takes no value"},
      {{"--audio-out", "a.wav", "--script", "s"},
       "--audio-out needs --headless (a window plays to the audio device)"},
      {{"--headless"}, "--headless needs --script (nothing else would ever end the run)"},
  };
  for (const auto& c : cases) {
    std::string error;
    // The first argument is printed with a failure so the case can be told apart.
    EXPECT_FALSE(parse(c.args, &error)) << c.args[0];
    EXPECT_EQ(error, c.error);
  }
}

TEST(CommandLine, HelpNamesEveryOptionAndScriptCommand) {
  // Only checks that each word appears somewhere in the text, so a short word like "down" also
  // passes if it turns up inside other text.
  std::string help = usageText();
  for (const char* word :
       {"--save-dir",     "--scale",    "--fullscreen", "--soundfont", "--music-volume",
        "--sound-volume", "--headless", "--script",     "--audio-out", "--record",
        "--version",      "--help",     "wait",         "down",        "press",
        "shot",           "dump",       "until",        "quit",        "expose",
        "ended",          "nexttick",   "recorded",     "volume",      "saved",
        "Exit status"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace zel
