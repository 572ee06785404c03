// The program's icon, drawn from the game's own art: the host's head and shoulders on a
// rounded square, at the sizes a desktop's icon theme wants.
#include <cairo.h>

#include <algorithm>
#include <stdexcept>

#include "canvas.h"
#include "game.h"

namespace sample {

namespace {

// Finds a picture kept by GameFolder, taking the first one with that name, and throws if none was
// written; writeIcons must therefore run after writeHost.
const RgbImage& picture(const GameFolder& game, const std::string& name) {
  for (const auto& shown : game.pictures())
    if (shown.name == name) return shown.image;
  throw std::runtime_error("the icon needs " + name + ", which was not written");
}

}  // namespace

void writeIcons(const GameFolder& game, const std::filesystem::path& dir) {
  const RgbImage& portrait = picture(game, "charact/Myrte_2.dsg");
  const RgbImage& mask = picture(game, "charact/Myrte_1m.dsg");  // white outside the figure
  // The figure's top: from its first row, a square as wide as the figure is there.
  int top = portrait.height, left = portrait.width, right = 0;
  // top is the first row that has any figure pixel, while left and right cover the figure's full
  // width over all rows.
  for (int y = 0; y < portrait.height; ++y)
    for (int x = 0; x < portrait.width; ++x)
      if (mask.at(x, y)[0] == 0) {
        top = std::min(top, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
  if (top >= portrait.height) throw std::runtime_error("the host's portrait is empty");
  // The square is as wide as the figure but never taller than the rows from top down nor wider
  // than the portrait; a figure spanning x 40 to 339 gives a side of 300 when the portrait allows
  // it.
  const int side = std::min({right - left + 1, portrait.height - top, portrait.width});
  // Centres the square on the figure's middle and clamps it so it stays inside the portrait.
  const int cropX = std::clamp((left + right + 1) / 2 - side / 2, 0, portrait.width - side);

  // The figure over transparency, at its own size.
  cairo_surface_t* figure = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
  // The surface is flushed before its memory is written directly and marked dirty afterwards, so
  // cairo reads the new pixels.
  cairo_surface_flush(figure);
  unsigned char* data = cairo_image_surface_get_data(figure);
  const int stride = cairo_image_surface_get_stride(figure);
  for (int y = 0; y < side; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
    for (int x = 0; x < side; ++x) {
      const int sx = cropX + x, sy = top + y;
      // Pixels the mask leaves white become fully transparent (0); figure pixels are made opaque.
      if (mask.at(sx, sy)[0] != 0) {
        row[x] = 0;
        continue;
      }
      const uint8_t* p = portrait.at(sx, sy);
      row[x] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
  }
  cairo_surface_mark_dirty(figure);

  for (int size : {48, 128, 256}) {
    cairo_surface_t* icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(icon);
    const double s = size;
    // A rounded square inset by 3% of the size is filled with a gradient and outlined; the outline
    // is at least 1 pixel wide.
    roundedRect(cr, s * 0.03, s * 0.03, s * 0.94, s * 0.94, s * 0.18);
    fillGradientOutlined(cr, hex(0x5B4A8A), hex(0x2A2434), s * 0.03, s * 0.97, hex(0x1A1622),
                         std::max(1.0, s / 64));
    // The same rounded square is laid again as the clip, so the figure does not spill past the
    // tile's rounded corners.
    roundedRect(cr, s * 0.03, s * 0.03, s * 0.94, s * 0.94, s * 0.18);
    cairo_clip(cr);
    // The crop spans 86% of the icon's width and starts 7% from the left and 12% from the top, so
    // its lower part is cut off by the tile's bottom edge; a side of 300 on a 256-pixel icon gives
    // a scale of about 0.73.
    const double scale = s * 0.86 / side;
    cairo_translate(cr, s * 0.07, s * 0.12);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, figure, 0, 0);
    // BEST filtering keeps the strong downscale from the portrait smooth.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    cairo_paint(cr);
    cairo_destroy(cr);
    const std::filesystem::path file =
        dir / (std::to_string(size) + "x" + std::to_string(size)) / "apps" / "zelmana.png";
    // Creates DIR/48x48/apps and the matching folders for the other sizes.
    std::filesystem::create_directories(file.parent_path());
    const cairo_status_t status = cairo_surface_write_to_png(icon, file.c_str());
    cairo_surface_destroy(icon);
    // The status is checked only after the surface is destroyed, so the error path does not keep
    // it alive.
    if (status != CAIRO_STATUS_SUCCESS)
      throw std::runtime_error("cannot write " + file.string() + ": " +
                               cairo_status_to_string(status));
  }
  cairo_surface_destroy(figure);
}

}  // namespace sample
