/*
 * Provides colour mixing, a canvas that owns its cairo image surface and context, path helpers,
 * and text drawing through pango. The canvas creates the surface and then a context on it, and
 * destroys them in the reverse order. All text goes through makeLayout, which fixes antialiasing,
 * hinting and a 96 dpi resolution, so the pictures do not depend on desktop settings. Because
 * measureText and drawText build the same layout, a measured width matches the drawn width.
 * requireFace lets a caller fail early when a face would otherwise be silently swapped for
 * another.
 */
#include "canvas.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <stdexcept>

namespace sample {

// Linear interpolation per channel: t = 0 gives a, 1 gives b, and 0.5 the midpoint. t is not
// clamped, so values outside 0..1 extrapolate.
Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
  // cairo returns a surface in an error state rather than null when it cannot allocate one, so the
  // status has to be checked.
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot create a " + std::to_string(width) + "x" +
                             std::to_string(height) + " canvas");
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
}

Canvas::~Canvas() {
  // The context is destroyed before the surface it draws on.
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

uint32_t Canvas::pixel(int x, int y) const {
  // Flushing moves pending drawing into memory before it is read.
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  // Rows are `stride` bytes apart, which may be more than width × 4. A native-endian 32-bit read
  // gives 0xAARRGGBB. x and y must lie inside the image, as there is no bounds check.
  return reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride))[x];
}

void Canvas::fill(Rgb c) {
  cairo_save(cr_);
  // SOURCE replaces each pixel, alpha included, instead of blending, so translucent earlier
  // content ends up as the opaque colour. Save and restore keep the operator and source from
  // leaking.
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  setColor(cr_, c);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void setColor(cairo_t* cr, Rgb c, double alpha) {
  // An alpha of 1 or more is set as an opaque rgb source.
  if (alpha >= 1.0)
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
  else
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

namespace {

// Fills the current path with the source already set, then strokes it round-joined in `line`
// unless the width is 0.
void fillAndOutline(cairo_t* cr, Rgb line, double lineWidth) {
  if (lineWidth <= 0) {
    cairo_fill(cr);
    return;
  }
  // The path is kept for the stroke that follows, which consumes it.
  cairo_fill_preserve(cr);
  setColor(cr, line);
  cairo_set_line_width(cr, lineWidth);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

}  // namespace

void fillOutlined(cairo_t* cr, Rgb fill, Rgb line, double lineWidth) {
  setColor(cr, fill);
  fillAndOutline(cr, line, lineWidth);
}

void fillGradientOutlined(cairo_t* cr, Rgb top, Rgb bottom, double y0, double y1, Rgb line,
                          double lineWidth) {
  // The gradient runs from y0 to y1 regardless of the path's bounds; cairo's default padding
  // continues the end colours above y0 and below y1.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, p);
  // The context holds its own reference to the source, so the pattern can be released before the
  // fill.
  cairo_pattern_destroy(p);
  fillAndOutline(cr, line, lineWidth);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Four quarter arcs, clockwise from the top right. Starting a new sub-path avoids a line from
  // the previous point. r should not exceed half of w or of h.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void starPath(cairo_t* cr, double x, double y, double outer, double inner, int points,
              double rotation) {
  for (int i = 0; i < points * 2; ++i) {
    // There are 2 × points vertices, alternating between the outer and inner radius, π/points
    // apart, with the first one straight up when rotation is 0. Five points give ten vertices, 36°
    // apart.
    double a = rotation - M_PI / 2 + i * M_PI / points;
    double r = (i % 2 == 0) ? outer : inner;
    if (i == 0)
      cairo_move_to(cr, x + r * std::cos(a), y + r * std::sin(a));
    else
      cairo_line_to(cr, x + r * std::cos(a), y + r * std::sin(a));
  }
  cairo_close_path(cr);
}

namespace {

// Every layout gets the same font options, whatever the desktop's settings say, so the
// pictures come out the same on every run.
PangoLayout* makeLayout(cairo_t* cr, const std::string& utf8, const TextStyle& style) {
  // The caller owns the returned layout and must unref it.
  PangoLayout* layout = pango_cairo_create_layout(cr);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
  PangoContext* context = pango_layout_get_context(layout);
  pango_cairo_context_set_font_options(context, options);
  // A resolution of 96 together with an absolute size makes style.size a size in device pixels.
  pango_cairo_context_set_resolution(context, 96);
  cairo_font_options_destroy(options);
  // The layout must be told that its context changed, or it keeps the metrics it had before the
  // options were set.
  pango_layout_context_changed(layout);

  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, style.family.c_str());
  // Pango takes sizes and spacing in its own units, hence the multiplication by PANGO_SCALE.
  pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
  pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);

  if (style.letterSpacing != 0) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs,
                           pango_attr_letter_spacing_new(int(style.letterSpacing * PANGO_SCALE)));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  pango_layout_set_alignment(layout, style.align == Align::Centre  ? PANGO_ALIGN_CENTER
                                     : style.align == Align::Right ? PANGO_ALIGN_RIGHT
                                                                   : PANGO_ALIGN_LEFT);
  pango_layout_set_text(layout, utf8.c_str(), -1);
  return layout;
}

}  // namespace

void requireFace(const std::string& family, const std::string& package) {
  // fontconfig always hands back its best match, so the family of the face actually loaded has to
  // be compared with the one asked for.
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoContext* context = pango_font_map_create_context(map);
  PangoFontDescription* wanted = pango_font_description_from_string(family.c_str());
  PangoFont* font = pango_font_map_load_font(map, context, wanted);
  std::string found;
  if (font) {
    PangoFontDescription* got = pango_font_describe(font);
    // The loaded face may report no family at all, which is kept as an empty name.
    found = pango_font_description_get_family(got) ? pango_font_description_get_family(got) : "";
    pango_font_description_free(got);
    g_object_unref(font);
  }
  pango_font_description_free(wanted);
  g_object_unref(context);
  // Everything is released before any throw, and the comparison is exact, so a face with any other
  // family name is rejected.
  if (found != family)
    throw std::runtime_error("the face " + family + " is not installed (Debian package " + package +
                             "); found " + (found.empty() ? "nothing" : found) + " instead");
}

void measureText(cairo_t* cr, const std::string& utf8, const TextStyle& style, double* width,
                 double* height) {
  // Logical extents include line spacing, not just the ink. Either out-pointer may be null.
  PangoLayout* layout = makeLayout(cr, utf8, style);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  if (width) *width = double(logical.width) / PANGO_SCALE;
  if (height) *height = double(logical.height) / PANGO_SCALE;
  g_object_unref(layout);
}

double drawText(cairo_t* cr, const std::string& utf8, double x, double y, const TextStyle& style) {
  PangoLayout* layout = makeLayout(cr, utf8, style);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  double w = double(logical.width) / PANGO_SCALE;
  double h = double(logical.height) / PANGO_SCALE;
  // For centred text at x = 100 with a width of 60, left is 70.
  double left = style.align == Align::Centre ? x - w / 2 : style.align == Align::Right ? x - w : x;
  // The layout aligns its lines inside its own width; move it so that width sits at `left`.
  left -= double(logical.x) / PANGO_SCALE;

  cairo_save(cr);
  // The shadow is offset by the same amount on both axes, drawn in 55% black and thickened like
  // the outline, and painted before the letters so they cover it.
  if (style.shadow > 0) {
    cairo_move_to(cr, left + style.shadow, y + style.shadow);
    pango_cairo_layout_path(cr, layout);
    setColor(cr, {0, 0, 0}, 0.55);
    if (style.outline > 0) {
      // Double width because the fill that follows covers the inner half of the stroke, leaving
      // `outline` showing outside the letters.
      cairo_set_line_width(cr, style.outline * 2);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke_preserve(cr);
    }
    cairo_fill(cr);
  }
  cairo_move_to(cr, left, y);
  pango_cairo_layout_path(cr, layout);
  if (style.outline > 0) {
    setColor(cr, style.outlineColor);
    cairo_set_line_width(cr, style.outline * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
  }
  if (style.gradient) {
    // The colour is solid for the top 15% and the bottom 15% of the line height and blends between
    // them.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(p, 0.15, style.color.r, style.color.g, style.color.b);
    cairo_pattern_add_color_stop_rgb(p, 0.85, style.color2.r, style.color2.g, style.color2.b);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
  } else {
    setColor(cr, style.color);
  }
  cairo_fill(cr);
  // Restoring drops the line width, join and source set here.
  cairo_restore(cr);
  g_object_unref(layout);
  return w;
}

}  // namespace sample
