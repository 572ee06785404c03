/*
 * Turns the glyph file into a table of characters. readGlyphFile opens the file and passes the
 * reader to readGlyphText. That function reads the row and column counts, caps their product at
 * kGlyphCapacity, then gives each row's entries one UTF-8 character apiece from successive lines.
 * Problems are collected as text rather than thrown.
 */
#include "app/glyph_file.h"

#include <cstdint>

#include "store/fields.h"

namespace zel {

GlyphFile readGlyphFile(const std::filesystem::path& file) {
  TextReader reader;
  FileStatus status = reader.open(file);
  if (!status.ok()) {
    GlyphFile out;
    out.problems.push_back("glyph file not read: " + status.message);
    return out;
  }
  return readGlyphText(reader, utf8FromPath(file));
}

GlyphFile readGlyphText(TextReader& reader, const std::string& name) {
  GlyphFile out;
  std::string field;
  int numbers[2] = {0, 0};
  for (int& n : numbers) {
    if (!reader.readNumberField(field)) {
      out.problems.push_back("glyph file " + name + " does not give its rows and columns");
      return out;
    }
    n = fieldNumber(field);
  }
  if (numbers[0] <= 0 || numbers[1] <= 0) {
    out.problems.push_back("glyph file " + name + " gives no glyphs (" +
                           std::to_string(numbers[0]) + " x " + std::to_string(numbers[1]) + ")");
    return out;
  }
  out.rows = numbers[0];
  out.columns = numbers[1];
  // Multiplied in 64 bits so two large counts cannot overflow; 100 x 100 gives 10000, cut to 5001.
  int64_t wanted = int64_t(out.rows) * out.columns;
  if (wanted > kGlyphCapacity) {
    out.problems.push_back("glyph file " + name + " describes " + std::to_string(wanted) +
                           " glyphs; only the first " + std::to_string(kGlyphCapacity) +
                           " are used");
    wanted = kGlyphCapacity;
  }
  // Every entry starts empty, so the cells of short or missing rows stay "".
  out.glyphs.assign(size_t(wanted), std::string());

  // Row r fills entries r * columns .. r * columns + columns - 1, whatever the length of the
  // lines before it.
  std::string line;
  // With the cap, the last row read may be partial: 5001 entries at 100 columns stop one cell into
  // row 50.
  for (int64_t first = 0; first < wanted; first += out.columns) {
    if (!reader.readLine(line)) {
      out.problems.push_back("glyph file " + name + " has fewer rows than it says");
      break;
    }
    size_t pos = 0;
    for (int64_t entry = first; entry < first + out.columns && entry < wanted; ++entry) {
      if (pos >= line.size()) break;
      // The length comes from the lead byte alone; substr clips it at the line's end.
      size_t length = utf8LeadLength(static_cast<unsigned char>(line[pos]));
      out.glyphs[size_t(entry)] = line.substr(pos, length);
      pos += length;
    }
  }
  return out;
}

}  // namespace zel
