// The script language: what each line becomes, and how a bad line is reported.
#include <gtest/gtest.h>

#include <sstream>

#include "app/runner.h"

namespace zel {
namespace {

// A compact picture of parsed commands: "wait 100", "down 13", "until RunMode=4 60000"...
std::string describe(const Script& script) {
  std::ostringstream out;
  for (const auto& c : script) {
    // The stream's write position is zero until the first command is written, so " | " falls only
    // between commands, and an empty script gives an empty string, as the last good case expects.
    if (out.tellp() > 0) out << " | ";
    // Each command carries the script line it came from, so one "press" line shows up as three
    // commands that all begin with the same line number.
    out << c.line << ':';
    switch (c.kind) {
      case ScriptCommand::Kind::Wait:
        out << "wait " << c.ms;
        break;
      case ScriptCommand::Kind::KeyDown:
        out << "down " << c.keyCode;
        break;
      case ScriptCommand::Kind::KeyUp:
        out << "up " << c.keyCode;
        break;
      case ScriptCommand::Kind::Shot:
        out << "shot " << c.path;
        break;
      case ScriptCommand::Kind::Dump:
        out << "dump " << c.path;
        break;
      case ScriptCommand::Kind::Until:
        // An Until command keeps the field name in path and the expected text in value, then
        // prints its timeout; the cases expect 60000 when the line gives none.
        out << "until " << c.path << '=' << c.value << ' ' << c.ms;
        break;
      case ScriptCommand::Kind::Quit:
        out << "quit";
        break;
      case ScriptCommand::Kind::Ended:
        out << "ended";
        break;
      case ScriptCommand::Kind::Expose:
        out << "expose";
        break;
      case ScriptCommand::Kind::NextTick:
        out << "nexttick " << c.ms;
        break;
      case ScriptCommand::Kind::Recorded:
        out << "recorded " << c.path << ' ' << c.value << ' ' << c.ms;
        break;
      case ScriptCommand::Kind::Volume:
        out << "volume " << c.keyCode << ' ' << c.value;
        break;
      case ScriptCommand::Kind::Saved:
        // For Saved, keyCode is read as a flag: when it is nonzero the value's length in bytes is
        // printed, and otherwise a "-".
        out << "saved " << c.path << ' ' << (c.keyCode ? std::to_string(c.value.size()) : "-");
        break;
    }
  }
  return out.str();
}

// The good lines check several rules. Blanks and tabs around words are dropped, and CRLF line ends
// are accepted. Key names become codes (Return is 13, Right 39, a 65). "press" becomes down, wait
// and up, with a 100 ms wait when none is given. A "#" starts a comment on a dump line, but it
// stays inside an until value such as "#1".
TEST(Script, GoodLines) {
  // Each case pairs a script's text with the describe() picture its parse must give.
  struct Case {
    const char* text;
    const char* parsed;
  } cases[] = {
      {"wait 250", "1:wait 250"},
      {"wait 0", "1:wait 0"},
      {"  wait\t40  ", "1:wait 40"},
      {"down Return\nup Return", "1:down 13 | 2:up 13"},
      {"press Right", "1:down 39 | 1:wait 100 | 1:up 39"},
      {"press a 30", "1:down 65 | 1:wait 30 | 1:up 65"},
      {"shot out/first screen.png", "1:shot out/first screen.png"},
      {"dump state.json # after the menu", "1:dump state.json"},
      {"until RunMode=4", "1:until RunMode=4 60000"},
      {"until SceneStep=12 5000", "1:until SceneStep=12 5000"},
      {"until MusicFile=", "1:until MusicFile= 60000"},
      {"until MusicFile= 300", "1:until MusicFile= 300"},
      {"until MessageText=おはよう ございます 800", "1:until MessageText=おはよう ございます 800"},
      {"until MessageText=#1", "1:until MessageText=#1 60000"},
      {"until VisibleSurfaces=[\"msgbx\"]", "1:until VisibleSurfaces=[\"msgbx\"] 60000"},
      {"until RunMode = 4  250 ", "1:until RunMode=4 250"},
      {"until Time=15.625", "1:until Time=15.625 60000"},
      {"until FontOffsetX=-3 10", "1:until FontOffsetX=-3 10"},
      {"until MusicPlaying=false 5", "1:until MusicPlaying=false 5"},
      {"until MessageText=第 二 話", "1:until MessageText=第 二 話 60000"},
      {"quit", "1:quit"},
      {"# a comment\n\n   # another\r\nwait 5\r\n", "4:wait 5"},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string error;
    auto script = parseScript(c.text, &error);
    // ASSERT_TRUE ends the test at the first script that fails to parse, so *script below is only
    // read from a result that holds a script.
    ASSERT_TRUE(script) << c.text << ": " << error;
    EXPECT_EQ(describe(*script), c.parsed) << c.text;
  }
}

TEST(Script, BadLinesNameTheirLine) {
  struct Case {
    // A std::string rather than a char pointer, so a case can hold an embedded NUL byte, built
    // with an explicit length of 6.
    std::string text;
    const char* error;
  } cases[] = {
      {"jump 3", "line 1: unknown command \"jump\""},
      {"wait 10\n\nWait 10", "line 3: unknown command \"Wait\""},
      {"wait", "line 1: usage: wait MS"},
      {"wait 10 20", "line 1: usage: wait MS"},
      {"wait -5", "line 1: \"-5\" is not a time in milliseconds"},
      {"wait 1.5", "line 1: \"1.5\" is not a time in milliseconds"},
      {"wait 99999999999", "line 1: \"99999999999\" is not a time in milliseconds"},
      {"down", "line 1: usage: down KEY"},
      {"down Enter", "line 1: unknown key \"Enter\""},
      {"up Return Shift", "line 1: usage: up KEY"},
      {"press Return 10 20", "line 1: usage: press KEY [MS]"},
      {"press Return soon", "line 1: \"soon\" is not a time in milliseconds"},
      {"shot", "line 1: usage: shot FILE.png"},
      {"dump   # nothing", "line 1: usage: dump FILE.json"},
      {"until RunMode", "line 1: usage: until FIELD=VALUE [MS]"},
      {"until =4", "line 1: usage: until FIELD=VALUE [MS]"},
      {"until Mode=4", "line 1: unknown field \"Mode\""},
      // The time is read as wait reads it; junk after a value is no part of it.
      {"until RunMode=0 -1", "line 1: \"-1\" is not a time in milliseconds"},
      {"until RunMode=0 abc", "line 1: \"abc\" is not a time in milliseconds"},
      {"until RunMode=0 100 extra", "line 1: usage: until FIELD=VALUE [MS]"},
      {"until MessageText=hello -1", "line 1: \"-1\" is not a time in milliseconds"},
      {"until RunMode==0", "line 1: RunMode is a number, never \"=0\""},
      {"until RunMode=", "line 1: RunMode is a number, never \"\""},
      {"until MusicPlaying=1", "line 1: MusicPlaying is true or false, never \"1\""},
      {"until VisibleSurfaces=msgbx",
       "line 1: VisibleSurfaces is a list such as [\"msgbx\"], never \"msgbx\""},
      // What a message quotes stays short, whole and on one line.
      {std::string("bo\0gus", 6), "line 1: unknown command \"bo\\x00gus\""},
      {"press \x1B[2J", "line 1: unknown key \"\\x1B[2J\""},
      {"wait 123456789012345678901234567890123456789012345678901234567890123456789012345678901234",
       "line 1: \"12345678901234567890123456789012345678901234567890123456789012345678901234567890"
       "...\" is not a time in milliseconds"},
      // Cut before a character, never inside one: 26 three-byte characters are 78 bytes.
      {"up ああああああああああああああああああああああああああああ",
       "line 1: unknown key \"ああああああああああああああああああああああああああ...\""},
      {"quit now", "line 1: usage: quit"},
  };
  for (const auto& c : cases) {
    std::string error;
    // The parse must give no script, and the error text must match the expected message character
    // for character.
    EXPECT_FALSE(parseScript(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(Script, AGoodBeginningDoesNotHideALaterBadLine) {
  std::string error;
  EXPECT_FALSE(parseScript("wait 10\npress Return\nshot a.png\nfly\nquit\n", &error));
  EXPECT_EQ(error, "line 4: unknown command \"fly\"");
}

}  // namespace
}  // namespace zel
