// The glyph-file reader on any bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/glyph_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zel::TextReader reader;
  reader.openBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  zel::GlyphFile glyphs = zel::readGlyphText(reader, "word_t");
  // Never more entries than the table holds, as many as the shape gives, each at most one
  // character.
  if (glyphs.glyphs.size() > size_t(zel::kGlyphCapacity)) std::abort();
  if (!glyphs.glyphs.empty() &&
      int64_t(glyphs.glyphs.size()) !=
          std::min<int64_t>(int64_t(glyphs.rows) * glyphs.columns, zel::kGlyphCapacity))
    std::abort();
  for (const std::string& g : glyphs.glyphs)
    if (g.size() > 4) std::abort();
  return 0;
}
