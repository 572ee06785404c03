// Drawing helpers on top of cairo and pango: colours, a canvas that owns its surface, paths
// filled with an outline, and Japanese lettering with fixed rendering options so that every
// run draws the same pixels.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace sample {

struct Rgb {
  double r = 0, g = 0, b = 0;
};

// 0xRRGGBB.
constexpr Rgb hex(uint32_t v) {
  return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}
Rgb mix(Rgb a, Rgb b, double t);
inline Rgb darker(Rgb c, double amount) {
  return mix(c, {0, 0, 0}, amount);
}
inline Rgb lighter(Rgb c, double amount) {
  return mix(c, {1, 1, 1}, amount);
}

// An ARGB image (premultiplied, as cairo keeps it) with a drawing context.
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }

  // Pixel as 0xAARRGGBB, premultiplied; flushes pending drawing first.
  uint32_t pixel(int x, int y) const;
  void fill(Rgb c);

 private:
  int width_, height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

void setColor(cairo_t* cr, Rgb c, double alpha = 1.0);
// Fills the current path and strokes it with an outline; the path is consumed.
void fillOutlined(cairo_t* cr, Rgb fill, Rgb line, double lineWidth);
// Fills the current path with a vertical gradient from `top` at y0 to `bottom` at y1 and
// strokes it; the path is consumed.
void fillGradientOutlined(cairo_t* cr, Rgb top, Rgb bottom, double y0, double y1, Rgb line,
                          double lineWidth);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A five- or four-pointed star or sparkle centred at (x, y).
void starPath(cairo_t* cr, double x, double y, double outer, double inner, int points,
              double rotation = 0);

enum class Align { Left, Centre, Right };

struct TextStyle {
  std::string family = "IPAPGothic";
  double size = 24;  // pixels per em
  bool bold = false;
  Rgb color{1, 1, 1};
  double outline = 0;  // width of an outline drawn under the letters, 0 for none
  Rgb outlineColor{0, 0, 0};
  double shadow = 0;  // offset of a soft drop shadow, 0 for none
  Align align = Align::Left;
  double letterSpacing = 0;  // extra pixels between letters
  bool gradient = false;     // letters shade from `color` at the top to `color2` at the foot
  Rgb color2{1, 1, 1};
};

// Draws one line (or several, split at '\n') of text with its top edge at y; x is the left
// edge, the centre or the right edge by the style's alignment. Returns the text's width.
double drawText(cairo_t* cr, const std::string& utf8, double x, double y, const TextStyle& style);
// Throws unless fontconfig has the face (a missing face would silently be replaced by
// another, and the pictures would change).
void requireFace(const std::string& family, const std::string& package);

// Width and height of a text in a style, without drawing.
void measureText(cairo_t* cr, const std::string& utf8, const TextStyle& style, double* width,
                 double* height);

}  // namespace sample
