/*
 * Builds the bitmap font's two files from the program's own sources. The characters of the string
 * literals in .cpp and .h files are added after a fixed base set (JIS X 0208 rows 1 to 5,
 * printable ASCII, level-1 kanji) to form a GlyphOrder. That order is then written as CP932 text
 * and drawn as a grey sheet of 32-pixel cells. encodeGlyphOrder and renderFontSheet both walk the
 * order row by row with the same column count, so character i has the same place in the text and
 * on the sheet.
 */
#include "glyphs.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "canvas.h"
#include "text.h"

namespace sample {

namespace {

// Decides whether an 'R' before a quote starts a raw-string prefix or ends an identifier such as
// FOOR.
bool isIdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Gives -1 for anything that is not a hex digit, so the escape loops stop at the first such
// character.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Control characters and U+FFFD are dropped, since neither gets a glyph.
void addUtf8(std::set<char32_t>& out, std::string_view text) {
  for (char32_t c : utf8Decode(text))
    if (c >= 0x20 && c != 0xFFFD) out.insert(c);
}

}  // namespace

// Comments and character literals are stepped over so that quotes inside them never open a string;
// every other character is passed by one at a time.
std::set<char32_t> literalCharacters(std::string_view s) {
  std::set<char32_t> out;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    // The newline itself is left for the final else branch to pass.
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      size_t end = s.find("*/", i + 2);
      // An unclosed block comment takes the rest of the text.
      i = end == std::string_view::npos ? s.size() : end + 2;
    } else if (c == '\'') {
      // A character literal (or a digit separator, which ends at the line's end at worst).
      ++i;
      while (i < s.size() && s[i] != '\'' && s[i] != '\n') i += (s[i] == '\\') ? 2 : 1;
      // Steps past the closing quote, or past the newline that ended the literal.
      ++i;
    } else if (c == '"') {
      // Raw only when 'R' comes right before the quote and the character before it either is not
      // an identifier character or is one of the prefixes u8R, uR, UR or LR; "xR\"" is therefore
      // an ordinary string.
      bool raw = i > 0 && s[i - 1] == 'R' &&
                 (i < 2 || !isIdentChar(s[i - 2]) || s[i - 2] == '8' || s[i - 2] == 'u' ||
                  s[i - 2] == 'U' || s[i - 2] == 'L');
      ++i;
      if (raw) {
        // With no '(' after the quote, the delimiter cannot end, so scanning stops.
        size_t open = s.find('(', i);
        if (open == std::string_view::npos) break;
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on ")" + std::string.
        std::string close = ")";
        close += s.substr(i, open - i);
        close += '"';
        size_t end = s.find(close, open + 1);
        if (end == std::string_view::npos) end = s.size();
        addUtf8(out, s.substr(open + 1, end - open - 1));
        // The continue skips the ++i that ordinary literals use for their closing quote.
        i = end + close.size();
        continue;
      }
      std::string text;
      while (i < s.size() && s[i] != '"' && s[i] != '\n') {
        if (s[i] != '\\') {
          text.push_back(s[i++]);
          continue;
        }
        char e = i + 1 < s.size() ? s[i + 1] : '\0';
        // Moves past the backslash and the escape letter; near the end this can step beyond the
        // size, which the loop's bound check absorbs.
        i += 2;
        if (e == 'u' || e == 'U') {
          int digits = e == 'u' ? 4 : 8;
          char32_t cp = 0;
          for (int k = 0; k < digits && i < s.size() && hexValue(s[i]) >= 0; ++k, ++i)
            cp = cp * 16 + char32_t(hexValue(s[i]));
          text += utf8Encode(cp);
        } else if (e == '"' || e == '\\' || e == '\'' || e == '?') {
          text.push_back(e);
        } else if (e == 'x') {
          while (i < s.size() && hexValue(s[i]) >= 0) ++i;
        }
        // Other escapes (\n, \t, octal) are control characters: nothing to draw.
      }
      ++i;
      addUtf8(out, text);
    } else {
      ++i;
    }
  }
  return out;
}

// Gathers every regular .cpp and .h file below dir, recursively, then merges their characters into
// one set.
std::set<char32_t> literalCharactersOfTree(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    auto ext = entry.path().extension();
    if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::set<char32_t> out;
  for (const auto& f : files) {
    // Binary mode passes the bytes on unchanged, so the UTF-8 text reaches the scanner as written.
    std::ifstream in(f, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto chars = literalCharacters(text.str());
    out.insert(chars.begin(), chars.end());
  }
  return out;
}

namespace {

// The character of JIS X 0208 row `row`, cell `cell` (both from 1), through its Shift-JIS code.
std::optional<char32_t> jisCharacter(int row, int cell) {
  // Shift-JIS pairs two rows per lead byte, from 0x81 for rows 1 to 62 and from 0xE0 above them;
  // row 1, cell 1 gives lead 0x81 and trail 0x40.
  int lead = row <= 62 ? (row + 1) / 2 + 0x80 : (row + 1) / 2 + 0xC0;
  // Odd rows take trails from 0x40 and skip 0x7F (cell 64 gets 0x80). Even rows take trails from
  // 0x9F, so row 16, cell 1 gives the bytes 0x88 0x9F.
  int trail = row % 2 == 1 ? cell + 0x3F + (cell + 0x3F >= 0x7F ? 1 : 0) : cell + 0x9E;
  std::string bytes{char(lead), char(trail)};
  return fromCp932(bytes);
}

}  // namespace

// Characters keep the place where they first appear: the JIS symbol and kana rows, ASCII, level-1
// kanji, then new program characters in code-point order, since std::set is sorted.
GlyphOrder makeGlyphOrder(const std::set<char32_t>& programText,
                          std::vector<char32_t>* unencodable) {
  GlyphOrder order;
  std::set<char32_t> seen;
  auto add = [&](char32_t c) {
    if (c == U' ' || c == U'\u3000') return;  // spaces are drawn as gaps, never looked up
    if (seen.insert(c).second) order.chars.push_back(c);
  };
  // Punctuation and symbols, full-width digits and letters, hiragana, katakana.
  for (int row = 1; row <= 5; ++row)
    for (int cell = 1; cell <= 94; ++cell)
      if (auto c = jisCharacter(row, cell)) add(*c);
  // Printable ASCII, without the space.
  for (char32_t c = 0x21; c <= 0x7E; ++c) add(c);
  // Level-1 kanji: rows 16 to 47.
  for (int row = 16; row <= 47; ++row)
    for (int cell = 1; cell <= 94; ++cell)
      if (auto c = jisCharacter(row, cell)) add(*c);
  // Characters already in the base set are skipped before the CP932 check, so only characters new
  // to the order can be reported as unencodable.
  for (char32_t c : programText) {
    if (c < 0x20 || seen.count(c)) continue;
    if (toCp932(c))
      add(c);
    else if (unencodable)
      unencodable->push_back(c);
  }
  // Rows are rounded up; 3100 characters make 49 rows of 64, so the last row holds 28.
  order.columns = 64;
  order.rows = int((order.chars.size() + size_t(order.columns) - 1) / size_t(order.columns));
  // With 64 columns this allows at most 78 rows (4992 cells); a 79th row would make 5056.
  if (order.rows * order.columns > 5001)
    throw std::runtime_error("the glyph table would hold more than 5001 cells");
  return order;
}

std::string encodeGlyphOrder(const GlyphOrder& order) {
  // The header is "R,C" and a CR LF, followed by one CR LF line per row.
  std::string out = std::to_string(order.rows) + "," + std::to_string(order.columns) + "\r\n";
  for (int r = 0; r < order.rows; ++r) {
    for (int c = 0; c < order.columns; ++c) {
      size_t i = size_t(r) * size_t(order.columns) + size_t(c);
      // Cells after the last character add nothing, so the last row may be shorter than the
      // others.
      if (i < order.chars.size()) out += *toCp932(order.chars[i]);
    }
    out += "\r\n";
  }
  return out;
}

GreyImage renderFontSheet(const GlyphOrder& order) {
  constexpr int kCell = 32;
  Canvas canvas(order.columns * kCell, order.rows * kCell);
  canvas.fill({0, 0, 0});
  cairo_t* cr = canvas.cr();
  // The face of the sheet: a rounded gothic, drawn slightly bold with a shade from white at
  // the top to pale grey at the foot and a grey drop shadow, so the bitmap font looks like
  // no system face.
  TextStyle style;
  style.family = "MotoyaLMaru";
  style.size = 25;
  double lineHeight = 0;
  // One line height for every cell, taken from a single kana, keeps the baselines of all glyphs at
  // the same height.
  measureText(cr, "あ", style, nullptr, &lineHeight);
  for (size_t i = 0; i < order.chars.size(); ++i) {
    // The cell of '＠' is drawn with the closing quotation mark, as the header states.
    char32_t ch = order.chars[i] == U'＠' ? U'”' : order.chars[i];
    std::string text = utf8Encode(ch);
    double w = 0;
    measureText(cr, text, style, &w, nullptr);
    // Each glyph is centred by its own width; a 25-pixel glyph starts 3.5 pixels into its cell.
    double x = double(i % size_t(order.columns)) * kCell + (kCell - w) / 2;
    double y = double(i / size_t(order.columns)) * kCell + (kCell - lineHeight) / 2;
    TextStyle shadow = style;
    shadow.color = {0.36, 0.36, 0.36};
    shadow.outline = 0.7;
    shadow.outlineColor = shadow.color;
    // The grey shadow is drawn first, 1.5 pixels down and right, and the face is drawn over it.
    drawText(cr, text, x + 1.5, y + 1.5, shadow);
    TextStyle face = style;
    face.color = {1, 1, 1};
    face.color2 = {0.74, 0.74, 0.74};
    face.gradient = true;
    face.outline = 0.5;
    face.outlineColor = {0.92, 0.92, 0.92};
    drawText(cr, text, x, y, face);
  }
  GreyImage out;
  out.width = canvas.width();
  out.height = canvas.height();
  out.grey.resize(size_t(out.width) * size_t(out.height));
  // Flushed before the pixel data is read directly.
  cairo_surface_flush(canvas.surface());
  const unsigned char* data = cairo_image_surface_get_data(canvas.surface());
  int stride = cairo_image_surface_get_stride(canvas.surface());
  for (int y = 0; y < out.height; ++y) {
    // Takes the green byte of each 32-bit pixel; everything drawn is grey on black, so one channel
    // gives the grey level.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
    for (int x = 0; x < out.width; ++x)
      out.grey[size_t(y) * size_t(out.width) + size_t(x)] = uint8_t((row[x] >> 8) & 255);
  }
  return out;
}

}  // namespace sample
