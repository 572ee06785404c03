// The walk of a text through the renderer's rules: which cell each glyph takes and which control
// codes come on the way. The renderer draws along it, and the checks of the program's own
// texts follow the same walk, so the two cannot drift apart.
#pragma once

#include <string_view>
#include <vector>

namespace zel {

constexpr int kTextCell = 32;        // every glyph takes a 32 x 32 cell
constexpr int kTextWrapLimit = 672;  // a glyph that would start beyond this x goes to the next row

// The code points of a UTF-8 text; each byte that is not part of a valid sequence counts as
// one character (U+FFFD) that no glyph matches.
std::vector<char32_t> textCodePoints(std::string_view utf8);

namespace detail {

inline bool isTextDigit(char32_t c) {
  return c >= U'0' && c <= U'9';
}

// The number that the digits at the start of a parameter spell; 0 when it starts otherwise.
inline int textParameter(const std::vector<char32_t>& text, size_t from, size_t count) {
  int value = 0;
  for (size_t k = from; k < from + count && k < text.size() && isTextDigit(text[k]); ++k)
    value = value * 10 + int(text[k] - U'0');
  return value;
}

}  // namespace detail

// Walks `text` with the pen starting at (x0, y0) and tells `visit`, in the text's order:
//   glyph(c, x, y)   a character to draw in the cell whose top-left corner is (x, y);
//   colour(d)        a colour code and the character after it (U'\0' at the end of the text);
//   sound(n), voice(n)  a sound or voice code and the number of its four-character parameter;
//   stop()           the code that stops the sound;
//   lineBreak()      a "#".
// Blanks move the pen without a wrap test; a glyph that would start beyond the wrap limit
// starts a new row at x0 instead.
template <class Visitor>
void walkText(const std::vector<char32_t>& text, int x0, int y0, Visitor&& visit) {
  int x = x0, y = y0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    switch (c) {
      case U'　':
      case U' ':
        x += kTextCell;
        continue;
      case U'Ｃ':
      case U'ｃ':
        visit.colour(i + 1 < text.size() ? text[i + 1] : U'\0');
        ++i;
        continue;
      case U'#':
        x = x0;
        y += kTextCell;
        visit.lineBreak();
        continue;
      case U'Ｓ':
      case U'ｓ':
        visit.sound(detail::textParameter(text, i + 1, 4));
        i += 4;
        continue;
      case U'Ｑ':
      case U'ｑ':
        visit.stop();
        continue;
      case U'Ｖ':
      case U'ｖ':
        visit.voice(detail::textParameter(text, i + 1, 4));
        i += 4;
        continue;
      default:
        break;
    }
    if (x > kTextWrapLimit) {
      x = x0;
      y += kTextCell;
    }
    visit.glyph(c, x, y);
    x += kTextCell;
  }
}

}  // namespace zel
