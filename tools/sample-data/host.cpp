// The host character's portraits: two expressions and the one mask they share. Both are the
// same figure in the same pose, so the mask fits both; the mask is the figure's coverage cut
// hard at one half, and the portraits are black outside it, so that the program's AND-then-XOR
// composition leaves no fringe.
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "cast.h"
#include "game.h"

namespace sample {

namespace {

// The figure on a transparent canvas, standing on its bottom edge.
std::unique_ptr<Canvas> renderFigure(const Look& look, int width, int height, double figureHeight) {
  auto canvas = std::make_unique<Canvas>(width, height);
  drawFigure(canvas->cr(), look, width / 2.0, height - 2, figureHeight);
  return canvas;
}

}  // namespace

void writeHost(GameFolder& game) {
  constexpr int kWidth = 420, kHeight = 544;
  constexpr double kFigure = 452;
  Look smug = hostLook();
  smug.expression = Expression::Smug;
  Look cheerful = hostLook();
  cheerful.expression = Expression::Wink;
  auto a = renderFigure(smug, kWidth, kHeight, kFigure);
  auto b = renderFigure(cheerful, kWidth, kHeight, kFigure);

  // The figure's box, over both expressions.
  int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if ((a->pixel(x, y) >> 24) >= 128 || (b->pixel(x, y) >> 24) >= 128) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  if (x0 == 0 || y0 == 0 || x1 == kWidth - 1)
    throw std::runtime_error("the host's figure does not fit its canvas");
  int w = x1 - x0 + 1, h = y1 - y0 + 1;
  std::vector<bool> white(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      white[size_t(y) * size_t(w) + size_t(x)] =
          (a->pixel(x + x0, y + y0) >> 24) < 128 && (b->pixel(x + x0, y + y0) >> 24) < 128;

  auto cut = [&](const Canvas& c) {
    RgbImage out;
    out.width = w;
    out.height = h;
    out.rgb.assign(size_t(w) * size_t(h) * 3, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (white[size_t(y) * size_t(w) + size_t(x)]) continue;
        uint32_t p = c.pixel(x + x0, y + y0);
        int alpha = std::max(1, int(p >> 24));
        uint8_t* o = out.at(x, y);
        // Unpremultiplied colour: the edge keeps the outline's colour, not a mix with black.
        o[0] = uint8_t(std::min(255, int(((p >> 16) & 255) * 255 / alpha)));
        o[1] = uint8_t(std::min(255, int(((p >> 8) & 255) * 255 / alpha)));
        o[2] = uint8_t(std::min(255, int((p & 255) * 255 / alpha)));
      }
    return out;
  };
  RgbImage second = cut(*a), third = cut(*b);
  RgbImage mask;
  mask.width = w;
  mask.height = h;
  mask.rgb.resize(size_t(w) * size_t(h) * 3);
  for (size_t i = 0; i < white.size(); ++i)
    mask.rgb[i * 3] = mask.rgb[i * 3 + 1] = mask.rgb[i * 3 + 2] = white[i] ? 255 : 0;
  game.writePicture("charact/Myrte_2.dsg", encodeBmp24(second), second);
  game.writePicture("charact/Myrte_3.dsg", encodeBmp24(third), third);
  game.writePicture("charact/Myrte_1m.dsg", encodeBmp1(w, h, white), mask);
}

}  // namespace sample
