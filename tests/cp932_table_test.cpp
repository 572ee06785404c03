// CP932 decoding gives the same text on every system the program is built for: this one table
// runs in the Linux tests and, cross-built, in the Windows tests.
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"

namespace zel {
namespace {

TEST(Cp932Table, DecodesAsWindowsDoesOnEverySystem) {
  struct Case {
    const char* name;
    std::string cp932, utf8;
  } cases[] = {
      {"ascii with backslash", "graphic\\event\\", "graphic\\event\\"},
      {"wave dash is the full-width tilde", "\x81\x60", "\xEF\xBD\x9E"},  // U+FF5E
      {"double vertical line", "\x81\x61", "\xE2\x88\xA5"},               // U+2225
      {"full-width minus", "\x81\x7C", "\xEF\xBC\x8D"},                   // U+FF0D
      {"cent sign", "\x81\x91", "\xEF\xBF\xA0"},                          // U+FFE0
      {"not sign", "\x81\xCA", "\xEF\xBF\xA2"},                           // U+FFE2
      {"right double quote", "\x81\x68", "\xE2\x80\x9D"},                 // U+201D
      {"trail byte 0x5C", "\x83\x5C", "\xE3\x82\xBD"},                    // ソ
      {"half-width katakana", "\xB1\xDF", "\xEF\xBD\xB1\xEF\xBE\x9F"},    // ｱﾟ
      {"NEC circled one", "\x87\x40", "\xE2\x91\xA0"},                    // ①
      {"NEC approximately equal", "\x87\x90", "\xE2\x89\x92"},            // U+2252
      {"NEC-selected IBM kanji", "\xED\x40", "\xE7\xBA\x8A"},             // U+7E8A
      {"IBM small roman one", "\xFA\x40", "\xE2\x85\xB0"},                // ⅰ
      {"user-defined area", "\xF0\x40", "\xEE\x80\x80"},                  // U+E000
      {"ideographic blank", "\x81\x40", "\xE3\x80\x80"},
      {"0x80 alone", "\x80", "\xC2\x80"},
      {"0xA0 alone", "\xA0", "\xEF\xA3\xB0"},  // U+F8F0
      {"0xFD alone", "\xFD", "\xEF\xA3\xB1"},  // U+F8F1
      // Bytes that do not decode: one replacement character each, and the next byte is read
      // afresh.
      {"lead byte at the end", "A\x82", "A\xEF\xBF\xBD"},
      {"lead byte before a bad trail", "\x82\x20!", "\xEF\xBF\xBD !"},
      {"unassigned double byte", "\x85\x40", "\xEF\xBF\xBD@"},
  };
  for (const Case& c : cases) EXPECT_EQ(cp932ToUtf8(c.cp932), c.utf8) << c.name;
}

TEST(Cp932Table, EncodesAsWindowsDoesOnEverySystem) {
  struct Case {
    const char* name;
    std::string utf8, cp932;
  } cases[] = {
      {"label text", "ﾌｫﾝﾄ種類 0･", "\xCC\xAB\xDD\xC4\x8E\xED\x97\xDE 0\xA5"},
      {"full-width tilde", "\xEF\xBD\x9E", "\x81\x60"},
      {"0x80 round trip", "\xC2\x80", "\x80"},
      {"a character CP932 cannot hold",
       "a\xF0\x9F\x98\x80"
       "b",
       "a?b"},  // U+1F600
      {"bytes that are not UTF-8",
       "a\xFF"
       "b",
       "a?b"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8ToCp932(c.utf8), c.cp932) << c.name;
}

}  // namespace
}  // namespace zel
