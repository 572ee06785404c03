#include "app/glyph_file.h"

#include <cstdint>
#include <string_view>

#include "platform/files.h"
#include "store/fields.h"

namespace zel {

namespace {

size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Appends the number fields of one line to `numbers`, up to two in all.
void takeNumbers(std::string_view line, std::vector<int>& numbers) {
  size_t i = 0;
  while (i < line.size() && numbers.size() < 2) {
    if (line[i] == ',' || line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    size_t end = line.find_first_of(", \t", i);
    if (end == std::string_view::npos) end = line.size();
    numbers.push_back(fieldNumber(line.substr(i, end - i)));
    i = end;
  }
}

}  // namespace

GlyphFile readGlyphFile(const std::filesystem::path& file) {
  GlyphFile out;
  TextReader reader;
  FileStatus status = reader.open(file);
  if (!status.ok()) {
    out.problems.push_back("glyph file not read: " + status.message);
    return out;
  }

  std::vector<int> numbers;
  std::string line;
  while (numbers.size() < 2 && reader.readLine(line)) takeNumbers(line, numbers);
  if (numbers.size() < 2) {
    out.problems.push_back("glyph file " + file.string() + " does not give its rows and columns");
    return out;
  }
  if (numbers[0] <= 0 || numbers[1] <= 0) {
    out.problems.push_back("glyph file " + file.string() + " gives no glyphs (" +
                           std::to_string(numbers[0]) + " x " + std::to_string(numbers[1]) + ")");
    return out;
  }
  out.rows = numbers[0];
  out.columns = numbers[1];
  int64_t wanted = int64_t(out.rows) * out.columns;
  if (wanted > kGlyphCapacity) {
    out.problems.push_back("glyph file " + file.string() + " describes " + std::to_string(wanted) +
                           " glyphs; only the first " + std::to_string(kGlyphCapacity) +
                           " are used");
    wanted = kGlyphCapacity;
  }
  out.glyphs.assign(size_t(wanted), std::string());

  // Row r fills entries r * columns .. r * columns + columns - 1, whatever the length of the
  // lines before it.
  bool shortFile = false;
  for (int64_t first = 0; first < wanted; first += out.columns) {
    if (!reader.readLine(line)) {
      shortFile = true;
      break;
    }
    size_t pos = 0;
    for (int64_t entry = first; entry < first + out.columns && entry < wanted; ++entry) {
      if (pos >= line.size()) break;
      size_t length = sequenceLength(static_cast<unsigned char>(line[pos]));
      out.glyphs[size_t(entry)] = line.substr(pos, length);
      pos += length;
    }
  }
  if (shortFile)
    out.problems.push_back("glyph file " + file.string() + " has fewer rows than it says");
  return out;
}

}  // namespace zel
