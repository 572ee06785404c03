#include "game.h"

#include <algorithm>
#include <cstdio>

#include "glyphs.h"
#include "text.h"

namespace sample {

void GameFolder::write(const std::string& gamePath, const std::string& bytes) {
  writeFile(root_ / gamePath, bytes);
  bytes_ += bytes.size();
}

void GameFolder::writePicture(const std::string& gamePath, const std::string& bytes,
                              const RgbImage& image) {
  write(gamePath, bytes);
  show(gamePath, image);
}

namespace {

// The characters of the texts of the screens that the program builds from pieces or that
// are not in its sources yet: the settings prompts and options, the collection captions and
// the staff-roll headings. All of them are in the base set today; the list keeps them there
// whatever the base set becomes.
constexpr char32_t kScreenTextCharacters[] = U"↑↓★。！．～・”Ｃ＠（）";

}  // namespace

void writeFont(GameFolder& game, const std::filesystem::path& sourceDir) {
  std::set<char32_t> program = literalCharactersOfTree(sourceDir);
  for (const char32_t* c = kScreenTextCharacters; *c; ++c) program.insert(*c);
  std::vector<char32_t> unencodable;
  GlyphOrder order = makeGlyphOrder(program, &unencodable);
  for (char32_t c : unencodable)
    std::fprintf(stderr, "zelmana_sample_data: U+%04X in a source text has no CP932 code\n",
                 unsigned(c));
  game.write("font/word_t", encodeGlyphOrder(order));
  GreyImage sheet = renderFontSheet(order);
  // The contact sheet shows the top-left corner of the sheet.
  RgbImage corner;
  corner.width = std::min(sheet.width, 768);
  corner.height = std::min(sheet.height, 384);
  corner.rgb.resize(size_t(corner.width) * size_t(corner.height) * 3);
  for (int y = 0; y < corner.height; ++y)
    for (int x = 0; x < corner.width; ++x) {
      uint8_t g = sheet.grey[size_t(y) * size_t(sheet.width) + size_t(x)];
      uint8_t* p = corner.at(x, y);
      p[0] = p[1] = p[2] = g;
    }
  game.write("font/font", encodeBmpGrey8(sheet.width, sheet.height, sheet.grey));
  game.show("font/font (top-left corner)", corner);
}

}  // namespace sample
