// The glyph order of the font sheet, "font\word_t.": which character each 32 x 32 cell holds.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"

namespace zel {

inline constexpr int kGlyphCapacity = 5001;  // entries 0..5000

struct GlyphFile {
  int rows = 0, columns = 0;
  // Entry r * columns + c is the character of row r, column c; "" where a row line is short.
  // Never more than kGlyphCapacity entries.
  std::vector<std::string> glyphs;
  // What was wrong with the file, one line each; empty when it was sound.
  std::vector<std::string> problems;
};

// Reads the glyph file: two numbers, rows then columns, as fields separated by commas, blanks
// or line ends; then one line per row whose first `columns` characters name that row's cells.
// A missing or damaged file gives an empty table and says why.
GlyphFile readGlyphFile(const std::filesystem::path& file);
// The same from an open reader; `name` names the file in the problems.
GlyphFile readGlyphText(TextReader& reader, const std::string& name);

}  // namespace zel
