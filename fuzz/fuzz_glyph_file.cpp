// The glyph-file reader on any bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "app/glyph_file.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::filesystem::path file = zel::fuzz::folder() / "word_t";
  zel::fuzz::writeFile(file, data, size);
  zel::GlyphFile glyphs = zel::readGlyphFile(file);
  // Never more entries than the table holds, and each at most one character.
  if (glyphs.glyphs.size() > size_t(zel::kGlyphCapacity)) std::abort();
  for (const std::string& g : glyphs.glyphs)
    if (g.size() > 4) std::abort();
  if (!glyphs.glyphs.empty() &&
      int64_t(glyphs.glyphs.size()) !=
          std::min<int64_t>(int64_t(glyphs.rows) * glyphs.columns, zel::kGlyphCapacity))
    std::abort();
  return 0;
}
