// The text renderer: draws a text in 32 x 32 cells from the font sheet or a system face and
// carries out its control codes (colour, line break, sounds and voices).
#include <vector>

#include "app/form.h"

namespace zel {

namespace {

constexpr int kCell = 32;
constexpr int kWrapLimit = 672;  // a glyph starting beyond this x goes to the next line
constexpr int kMissingColour = 2;

constexpr char32_t kReplacement = 0xFFFD;

// The code points of a UTF-8 text; each byte that is not part of a valid sequence counts as
// one character that no glyph matches.
std::vector<char32_t> codePoints(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      n = 1;
      cp = c;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 4;
      cp = c & 0x07;
    }
    bool valid = n > 0 && i + n <= s.size();
    for (size_t k = 1; valid && k < n; ++k) {
      const unsigned char b = static_cast<unsigned char>(s[i + k]);
      valid = (b & 0xC0) == 0x80;
      cp = (cp << 6) | (b & 0x3F);
    }
    valid = valid && !(n == 3 && cp < 0x800) && !(n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) &&
            !(cp >= 0xD800 && cp <= 0xDFFF);
    if (!valid) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += n;
  }
  return out;
}

std::string toUtf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
  return out;
}

bool isDigit(char32_t c) {
  return c >= U'0' && c <= U'9';
}

// The number that the digits at the start of a parameter spell; 0 when it starts otherwise.
int parameterValue(const std::vector<char32_t>& text, size_t from, size_t count) {
  int value = 0;
  for (size_t k = from; k < from + count && k < text.size() && isDigit(text[k]); ++k)
    value = value * 10 + int(text[k] - U'0');
  return value;
}

}  // namespace

void Form::buildGlyphIndex() {
  GlyphIndex.clear();
  const size_t cells = GlyphRows > 0 && GlyphColumns > 0 ? size_t(GlyphRows) * GlyphColumns : 0;
  const size_t count = std::min(cells, GlyphTable.size());
  GlyphIndex.reserve(count);
  for (size_t n = 0; n < count; ++n) {
    const std::vector<char32_t> entry = codePoints(GlyphTable[n]);
    // An empty entry matches no character; try_emplace keeps the first of duplicates.
    if (entry.size() == 1) GlyphIndex.try_emplace(uint32_t(entry[0]), int(n));
  }
}

void Form::Fprces(int& フォントX, int& フォントy, const std::string& 入力文字,
                  int フォントプレイス) {
  const int x0 = フォントX, y0 = フォントy;
  int x = x0, y = y0;  // the pen
  int colour = 7;
  Surface& target = surfaceAt(フォントプレイス);
  const std::vector<char32_t> text = codePoints(入力文字);

  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    switch (c) {
      case U'　':
      case U' ':
        x += kCell;
        continue;
      case U'Ｃ':
      case U'ｃ': {
        // The digit after it is the colour code; anything else (8 and 9 included) gives 0.
        const char32_t d = i + 1 < text.size() ? text[i + 1] : U'\0';
        colour = d >= U'0' && d <= U'7' ? int(d - U'0') : 0;
        ++i;
        continue;
      }
      case U'#':
        x = x0;
        y += kCell;
        continue;
      case U'Ｓ':
      case U'ｓ':
        Soundpl(parameterValue(text, i + 1, 4));
        i += 4;
        continue;
      case U'Ｑ':
      case U'ｑ':
        Soundst();
        continue;
      case U'Ｖ':
      case U'ｖ':
        voicepl(parameterValue(text, i + 1, 4));
        i += 4;
        continue;
      default:
        break;
    }

    const auto found = GlyphIndex.find(uint32_t(c));
    if (x > kWrapLimit) {
      x = x0;
      y += kCell;
    }
    if (found != GlyphIndex.end() && GlyphColumns > 0) {
      const int n = found->second;
      const Surface* source = &FTS;
      int sx = kCell * (n % GlyphColumns) + FontOffsetX;
      int sy = kCell * (n / GlyphColumns) + FontOffsetY;
      if (FontChoice != 0) {
        fontst.clear();
        fontst.foreColor = rgb(255, 255, 255);
        fontst.print(c == U'＠' ? QuoteMark : toUtf8(c));
        source = &fontst;
        sx = sy = 0;
      } else if (sx < 0 || sy < 0 || sx + kCell > FTS.innerWidth() ||
                 sy + kCell > FTS.innerHeight()) {
        // A cutting window shifted past the sheet's edge: what lies outside the sheet is
        // the sheet's black.
        target.drawMode = kDrawCopy;
        target.fillBox(x, y, x + kCell - 1, y + kCell - 1, rgb(0, 0, 0));
      }
      bitBlt(target, x, y, kCell, kCell, *source, sx, sy, SRCCOPY);
      // White on black becomes the colour on black.
      target.drawMode = kDrawMask;
      target.fillBox(x, y, x + kCell - 1, y + kCell - 1, Palette[size_t(colour)]);
      target.drawMode = kDrawCopy;
    } else {
      target.drawMode = kDrawCopy;
      target.fillBox(x, y, x + kCell - 1, y + kCell - 1, Palette[kMissingColour]);
      target.drawMode = kDrawMask;
    }
    x += kCell;
  }

  フォントX = x0;
  フォントy = y0;
}

}  // namespace zel
