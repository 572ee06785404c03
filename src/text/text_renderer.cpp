// The text renderer: draws a text in 32 x 32 cells from the font sheet or a system face and
// carries out its control codes (colour, line break, sounds and voices).
#include <vector>

#include "app/form.h"
#include "text/text_walk.h"

namespace zel {

namespace {

constexpr int kCell = kTextCell;
constexpr int kMissingColour = 2;

constexpr char32_t kReplacement = 0xFFFD;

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

}  // namespace

std::vector<char32_t> textCodePoints(std::string_view s) {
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

void Form::buildGlyphIndex() {
  GlyphIndex.clear();
  const size_t cells = GlyphRows > 0 && GlyphColumns > 0 ? size_t(GlyphRows) * GlyphColumns : 0;
  const size_t count = std::min(cells, GlyphTable.size());
  GlyphIndex.reserve(count);
  for (size_t n = 0; n < count; ++n) {
    const std::vector<char32_t> entry = textCodePoints(GlyphTable[n]);
    // An empty entry matches no character; try_emplace keeps the first of duplicates.
    if (entry.size() == 1) GlyphIndex.try_emplace(uint32_t(entry[0]), int(n));
  }
}

void Form::Fprces(int& フォントX, int& フォントy, const std::string& 入力文字,
                  int フォントプレイス) {
  // Draws each glyph where the walk puts it and carries out the codes as they come.
  struct Drawer {
    Form& form;
    Surface& target;
    int code = 7;  // the current colour

    void colour(char32_t d) {
      // A digit 0..7 is the colour code; anything else (8 and 9 included) gives 0.
      code = d >= U'0' && d <= U'7' ? int(d - U'0') : 0;
    }
    void sound(int n) { form.Soundpl(n); }
    void voice(int n) { form.voicepl(n); }
    void stop() { form.Soundst(); }
    void lineBreak() {}
    void glyph(char32_t c, int x, int y) {
      const auto found = form.GlyphIndex.find(uint32_t(c));
      if (found == form.GlyphIndex.end() || form.GlyphColumns <= 0) {
        target.drawMode = kDrawCopy;
        target.fillBox(x, y, x + kCell - 1, y + kCell - 1, form.Palette[kMissingColour]);
        target.drawMode = kDrawMask;
        return;
      }
      const int n = found->second;
      const Surface* source = &form.FTS;
      int sx = kCell * (n % form.GlyphColumns) + form.FontOffsetX;
      int sy = kCell * (n / form.GlyphColumns) + form.FontOffsetY;
      if (form.FontChoice != 0) {
        form.fontst.clear();
        form.fontst.foreColor = rgb(255, 255, 255);
        form.fontst.print(c == U'＠' ? form.QuoteMark : toUtf8(c));
        source = &form.fontst;
        sx = sy = 0;
      } else if (sx < 0 || sy < 0 || sx + kCell > form.FTS.innerWidth() ||
                 sy + kCell > form.FTS.innerHeight()) {
        // A cutting window shifted past the sheet's edge: what lies outside the sheet is
        // the sheet's black.
        target.drawMode = kDrawCopy;
        target.fillBox(x, y, x + kCell - 1, y + kCell - 1, rgb(0, 0, 0));
      }
      bitBlt(target, x, y, kCell, kCell, *source, sx, sy, SRCCOPY);
      // White on black becomes the colour on black.
      target.drawMode = kDrawMask;
      target.fillBox(x, y, x + kCell - 1, y + kCell - 1, form.Palette[size_t(code)]);
      target.drawMode = kDrawCopy;
    }
  };

  // The pen moves only inside the walk: the caller's start position stays as it was.
  Drawer drawer{*this, surfaceAt(フォントプレイス)};
  walkText(textCodePoints(入力文字), フォントX, フォントy, drawer);
}

}  // namespace zel
