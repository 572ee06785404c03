// The shared state as JSON: escaping, numbers, and the fields `dump` and `until` see.
#include "app/dump.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/form.h"

namespace zel {
namespace {

// Each case pairs raw input bytes with the exact JSON text jsonString must return, quotes
// included. The std::string(pointer, length) forms pass their length so that the control bytes and
// the NUL stay in the input instead of ending the literal early.
TEST(Json, StringsAreEscapedAndKeepTheirUtf8) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", "\"\""},
      {"midi\\title.dsm", "\"midi\\\\title.dsm\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\nb\r\tc", "\"a\\nb\\r\\tc\""},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
      {std::string("nul\0end", 7), "\"nul\\u0000end\""},
      {"ゼルマナ～", "\"ゼルマナ～\""},
      {"\xF0\x9F\x8E\xB5", "\"\xF0\x9F\x8E\xB5\""},  // four-byte UTF-8 (U+1F3B5)
      // Bytes that are not UTF-8 would make the file unreadable as JSON: each becomes U+FFFD.
      {"\xFF", "\"\xEF\xBF\xBD\""},
      {"\xE3\x81", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // cut short
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // overlong '/'
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a lone surrogate
      {"\x82\xA0", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // raw Shift-JIS
  };
  // Streaming c.in after the check puts the failing input into the failure message.
  for (const auto& c : cases) EXPECT_EQ(jsonString(c.in), c.out) << c.in;
}

// Whole numbers print with no fraction, and trailing zeros are dropped (664.5, not 664.500). A
// third is cut to three decimals, "0.333", while 15.625 keeps all three of its own.
TEST(Json, Numbers) {
  EXPECT_EQ(jsonNumber(0), "0");
  EXPECT_EQ(jsonNumber(-1), "-1");
  EXPECT_EQ(jsonNumber(60000), "60000");
  EXPECT_EQ(jsonNumber(15.625), "15.625");
  EXPECT_EQ(jsonNumber(664.5), "664.5");
  EXPECT_EQ(jsonNumber(1.0 / 3), "0.333");
}

class DumpTest : public ::testing::Test {
 protected:
  // pf must be built before the Form that is handed it. Members initialise in declaration order,
  // not in the order of this list, so pf has to stay declared above form.
  DumpTest() : pf(makeHeadlessBackend(""), {}), form(std::make_unique<Form>(pf)) {}
  Platform pf;
  std::unique_ptr<Form> form;
};

TEST_F(DumpTest, EveryFieldInItsOrderOnOneLine) {
  std::string json = dumpJson(*form);
  // The whole dump is one line: a newline anywhere fails here.
  EXPECT_EQ(json.find('\n'), std::string::npos);
  const char* names[] = {"RunMode",       "EventNo",          "TransitionNo",     "SceneStep",
                         "SelectContext", "InputKey",         "KeyAnswer",        "MenuCursor",
                         "SubMenuCursor", "CollectionColumn", "CollectionRow",    "CollectionExit",
                         "AdultVariant",  "FromMainMenu",     "BackToMainMenu",   "SpeedClass",
                         "GreetingSeen",  "StorySeen",        "FontChoice",       "FontOffsetX",
                         "FontOffsetY",   "BonusDrive",       "SettingsQuestion", "SettingsCursor",
                         "EffectKind",    "CreditsRow",       "MusicPlaying",     "MusicRepeat",
                         "MusicFile",     "LastSound",        "MessageText",      "TimerInterval",
                         "Time",          "VisibleSurfaces"};
  // `at` moves to each key that is found, so the search for the next name starts there. A key that
  // appears only before its predecessor is then not found, which makes this check one of order as
  // well as presence.
  size_t at = 0;
  for (const char* name : names) {
    std::string key = jsonString(name) + ":";
    size_t found = json.find(key, at);
    ASSERT_NE(found, std::string::npos) << name << " missing or out of order in " << json;
    at = found;
    // Every dumped name is also known to isDumpField. The lowercase "runmode" below shows the
    // lookup is case-sensitive.
    EXPECT_TRUE(isDumpField(name));
  }
  EXPECT_FALSE(isDumpField("runmode"));
}

TEST_F(DumpTest, EachFieldIsOfTheKindItsValueShows) {
  // `until` refuses values a field can never take by the field's kind.
  for (const DumpField& field : dumpFields()) {
    // The value is computed from the default-built form, so each field is checked in its initial
    // state.
    const std::string json = field.value(*form).json;
    SCOPED_TRACE(std::string(field.name) + " = " + json);
    switch (field.kind) {
      case DumpKind::Number:
        // A Number holds at least one of the digits or the minus sign, and nothing but digits,
        // minus and a point. That rules out quotes, exponents and words such as "nan".
        EXPECT_NE(json.find_first_of("-0123456789"), std::string::npos);
        EXPECT_EQ(json.find_first_not_of("-.0123456789"), std::string::npos);
        break;
      case DumpKind::Text:
        EXPECT_EQ(json.front(), '"');
        break;
      case DumpKind::Truth:
        EXPECT_TRUE(json == "true" || json == "false");
        break;
      case DumpKind::List:
        EXPECT_EQ(json.front(), '[');
        break;
    }
  }
}

// Each fragment carries the comma or brace after the value, which pins the exact value.
// "VisibleSurfaces" must end the object with "]}".
TEST_F(DumpTest, ValuesAsJsonAndAsUntilSeesThem) {
  form->RunMode = 4;
  form->KeyAnswer = -1;
  form->MusicPlaying = true;
  form->MusicFile = "midi\\temporal.mid";
  form->MessageText = "「こんにちは」\"と\"";
  // TimerInterval takes the 50 set here, while Time stays 0.
  pf.setInterval(pf.total, 50);
  Surface hidden{"hidden"};
  form->msgbx.visible = true;
  form->Mode_W1.visible = true;
  // The unnamed-in-form Surface "hidden" is a window child but not visible, so it is left out. The
  // visible ones are listed in child order: msgbx before Mode_W1.
  pf.window.children = {&form->msgbx, &hidden, &form->Mode_W1};

  std::string json = dumpJson(*form);
  for (const char* part :
       {"\"RunMode\":4,", "\"KeyAnswer\":-1,", "\"MusicPlaying\":true,",
        "\"MusicFile\":\"midi\\\\temporal.mid\",", "\"MessageText\":\"「こんにちは」\\\"と\\\"\",",
        "\"TimerInterval\":50,", "\"Time\":0,", "\"VisibleSurfaces\":[\"msgbx\",\"Mode_W1\"]}"})
    EXPECT_NE(json.find(part), std::string::npos) << part << " not in " << json;

  // `until` compares strings without quotes or escapes, anything else as its JSON text.
  EXPECT_EQ(dumpFieldText(*form, "MusicFile"), "midi\\temporal.mid");
  // For Text fields dumpFieldText gives the raw string, without quotes and with its quote
  // characters unescaped.
  EXPECT_EQ(dumpFieldText(*form, "MessageText"), "「こんにちは」\"と\"");
  // Truth and List fields come back exactly as their JSON text.
  EXPECT_EQ(dumpFieldText(*form, "MusicPlaying"), "true");
  EXPECT_EQ(dumpFieldText(*form, "VisibleSurfaces"), "[\"msgbx\",\"Mode_W1\"]");
  EXPECT_EQ(dumpFieldText(*form, "KeyAnswer"), "-1");
  // A name that is no dump field yields std::nullopt, not an empty string.
  EXPECT_EQ(dumpFieldText(*form, "Nothing"), std::nullopt);
}

}  // namespace
}  // namespace zel
