// The bitmap font: the glyph order "font\word_t." and the font sheet "font\font.".
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sample {

// The characters of the string literals of one C++ source (comments are skipped; escapes
// \u and \U are decoded, other escapes give nothing).
std::set<char32_t> literalCharacters(std::string_view source);
// The same for every .cpp and .h file under a folder.
std::set<char32_t> literalCharactersOfTree(const std::filesystem::path& dir);

struct GlyphOrder {
  int rows = 0, columns = 0;
  std::vector<char32_t> chars;  // sheet order; rows * columns >= chars.size()
};

// Kana, JIS level-1 kanji, ASCII, full-width letters, digits and punctuation, then every
// further character of `programText` that CP932 can hold. Characters it cannot hold are
// returned in `unencodable`.
GlyphOrder makeGlyphOrder(const std::set<char32_t>& programText,
                          std::vector<char32_t>* unencodable);

// "R,C" then R lines of C characters, CP932 with CR LF.
std::string encodeGlyphOrder(const GlyphOrder& order);

struct GreyImage {
  int width = 0, height = 0;
  std::vector<uint8_t> grey;
};

// The sheet: 32 x 32 cells, light glyphs on black, in the order's layout. The cell of '＠'
// holds the closing quotation mark, as the texts use '＠' for it.
GreyImage renderFontSheet(const GlyphOrder& order);

}  // namespace sample
