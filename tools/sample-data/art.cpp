/*
 * Draws reusable pieces of scenery onto a cairo context: gradients, glows, stars and sparkles, a
 * moon, towers, hills, bats, a magic circle, brick walls, bookshelves, candles, a vignette and
 * hearts. Each drawing function builds its path and fills or strokes it at once, so it starts from
 * and leaves behind an empty path; heartPath alone only builds a path for its caller to fill. The
 * functions that take a Random draw from it in a fixed order per item, so adding or removing one
 * draw shifts everything drawn later from the same generator. Except magicCircle, which saves and
 * restores, they leave their last source and line width set on the context.
 */
#include "art.h"

#include <cmath>

namespace sample {

// The linear pattern runs from y to y + h and ignores x, so each stop offset is a fraction of the
// rectangle's height: 0 at its top and 1 at its foot. The colours change only vertically.
void verticalGradient(cairo_t* cr, double x, double y, double w, double h, const Stops& stops) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
  for (const auto& [at, c] : stops) cairo_pattern_add_color_stop_rgb(p, at, c.r, c.g, c.b);
  cairo_rectangle(cr, x, y, w, h);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  // The context keeps its own reference to the source, so the pattern can be released once the
  // fill is done.
  cairo_pattern_destroy(p);
}

// A disc of `radius` whose alpha falls off from the centre. With alpha 0.35 it is 0.35 at the
// centre, 0.1575 at 0.4 of the radius and 0 at the rim.
void radialGlow(cairo_t* cr, double x, double y, double radius, Rgb c, double alpha) {
  cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, radius);
  cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, alpha);
  cairo_pattern_add_color_stop_rgba(p, 0.4, c.r, c.g, c.b, alpha * 0.45);
  cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
  cairo_set_source(cr, p);
  cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void sparkle(cairo_t* cr, double x, double y, double radius, Rgb c, double alpha) {
  // A halo 1.4 times the star's radius at half the alpha sits under a four-pointed star whose
  // inner radius is 0.18 of the outer one, tinted halfway to white.
  radialGlow(cr, x, y, radius * 1.4, c, alpha * 0.5);
  starPath(cr, x, y, radius, radius * 0.18, 4);
  setColor(cr, lighter(c, 0.5), alpha);
  cairo_fill(cr);
}

// Each star takes four draws: x, y and size, then one more for either the sparkle's radius or the
// dot's alpha.
void stars(cairo_t* cr, Random& rnd, double x, double y, double w, double h, int count, Rgb c) {
  for (int i = 0; i < count; ++i) {
    double sx = x + rnd.uniform() * w, sy = y + rnd.uniform() * h;
    double size = rnd.uniform();
    // About 7% of the stars become sparkles of radius 4 to 9. The rest are dots with a radius from
    // 0.5 up to 0.5 + 0.93 × 1.3 ≈ 1.71 and an alpha from 0.35 to 0.95.
    if (size > 0.93) {
      sparkle(cr, sx, sy, 4 + 5 * rnd.uniform(), c, 0.9);
    } else {
      cairo_arc(cr, sx, sy, 0.5 + size * 1.3, 0, 2 * M_PI);
      setColor(cr, c, 0.35 + 0.6 * rnd.uniform());
      cairo_fill(cr);
    }
  }
}

void moon(cairo_t* cr, double x, double y, double radius, Rgb c) {
  // The halo reaches 3.2 radii and is drawn first, so the disc covers its bright centre.
  radialGlow(cr, x, y, radius * 3.2, c, 0.35);
  // The inner circle of the highlight is small and sits 0.3 radius up and left of the centre, so
  // the disc shades from light at the top left to the base colour at its rim.
  cairo_pattern_t* p =
      cairo_pattern_create_radial(x - radius * 0.3, y - radius * 0.3, radius * 0.1, x, y, radius);
  Rgb light = lighter(c, 0.6);
  cairo_pattern_add_color_stop_rgb(p, 0, light.r, light.g, light.b);
  cairo_pattern_add_color_stop_rgb(p, 1, c.r, c.g, c.b);
  cairo_set_source(cr, p);
  cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // Each row is an x offset, a y offset and a radius, all as fractions of the moon's radius. Each
  // crater is filled 15% darker at half alpha.
  const double craters[][3] = {
      {0.3, -0.2, 0.18}, {-0.35, 0.25, 0.12}, {0.1, 0.45, 0.1}, {-0.1, -0.45, 0.08}};
  for (const auto& k : craters) {
    cairo_arc(cr, x + k[0] * radius, y + k[1] * radius, k[2] * radius, 0, 2 * M_PI);
    setColor(cr, darker(c, 0.15), 0.5);
    cairo_fill(cr);
  }
}

void tower(cairo_t* cr, double x, double groundY, double w, double h, Rgb c, bool litWindows) {
  // The outline narrows from w at the ground to 0.84 w at 0.18 h below the top. It juts out to a
  // 1.1 w crown between 0.16 h and 0.12 h, then peaks 0.1 h above `top`, so the whole shape is 1.1
  // h tall.
  double top = groundY - h;
  // body, slightly narrowing upwards, with a wider crown and a pointed roof
  cairo_move_to(cr, x - w / 2, groundY);
  cairo_line_to(cr, x - w * 0.42, top + h * 0.18);
  cairo_line_to(cr, x - w * 0.55, top + h * 0.16);
  cairo_line_to(cr, x - w * 0.55, top + h * 0.12);
  cairo_line_to(cr, x, top - h * 0.1);
  cairo_line_to(cr, x + w * 0.55, top + h * 0.12);
  cairo_line_to(cr, x + w * 0.55, top + h * 0.16);
  cairo_line_to(cr, x + w * 0.42, top + h * 0.18);
  cairo_line_to(cr, x + w / 2, groundY);
  cairo_close_path(cr);
  setColor(cr, c);
  cairo_fill(cr);
  // the flag on the spire
  cairo_move_to(cr, x, top - h * 0.1);
  cairo_line_to(cr, x, top - h * 0.17);
  cairo_line_to(cr, x + w * 0.3, top - h * 0.15);
  cairo_line_to(cr, x, top - h * 0.13);
  setColor(cr, c);
  cairo_set_line_width(cr, 1.5);
  // Stroking before filling keeps the thin pennant at least 1.5 wide.
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
  if (!litWindows) return;
  Rgb lamp = hex(0xFFD27A);
  for (int i = 0; i < 5; ++i) {
    // Five windows run from 0.26 h to 0.82 h below the top (0.26 + 4 × 0.14). They alternate sides
    // by 0.12 w, with the first one on the left.
    double wy = top + h * (0.26 + i * 0.14);
    double wx = x + (i % 2 ? w * 0.12 : -w * 0.12);
    radialGlow(cr, wx, wy, w * 0.3, lamp, 0.35);
    // The corner radius is half the window's width, so each window ends in round caps at top and
    // bottom.
    roundedRect(cr, wx - w * 0.05, wy - w * 0.08, w * 0.1, w * 0.16, w * 0.05);
    setColor(cr, lamp);
    cairo_fill(cr);
  }
}

void hills(cairo_t* cr, double y, double w, double amplitude, Rgb c, Random& rnd) {
  // The shape starts 400 below the ridge line so that the fill reaches well under the hills.
  cairo_move_to(cr, 0, y + 400);
  cairo_line_to(cr, 0, y);
  double x = 0;
  while (x < w) {
    // Each segment is 80 to 200 wide and takes three draws. Its crest lies between 0.3 and 1.0 of
    // the amplitude above y, and its end point is at most 0.2 of the amplitude above y.
    double step = 80 + rnd.uniform() * 120;
    double peak = y - amplitude * (0.3 + 0.7 * rnd.uniform());
    cairo_curve_to(cr, x + step * 0.3, peak, x + step * 0.7, peak, x + step,
                   y - amplitude * 0.2 * rnd.uniform());
    x += step;
  }
  // The last segment may run past w; this line drops straight down from wherever it ended.
  cairo_line_to(cr, w, y + 400);
  cairo_close_path(cr);
  setColor(cr, c);
  cairo_fill(cr);
}

void bats(cairo_t* cr, Random& rnd, double x, double y, double w, double h, int count, Rgb c) {
  for (int i = 0; i < count; ++i) {
    // Each bat takes four draws. Its size s is 6 to 14, its wing tips lie 1.6 s either side, so a
    // bat spans 3.2 s, and flap lifts the tips by up to 0.6 s.
    double bx = x + rnd.uniform() * w, by = y + rnd.uniform() * h, s = 6 + rnd.uniform() * 8;
    double flap = rnd.uniform() * 0.6;
    cairo_move_to(cr, bx, by);
    // The six curves form one outline that is mirrored about bx: the left wing from its upper edge
    // to its tip, then scalloped lower edges, the body, and back along the right wing.
    cairo_curve_to(cr, bx - s * 0.5, by - s * (0.6 + flap), bx - s, by - s * 0.4, bx - s * 1.6,
                   by - s * (0.2 + flap));
    cairo_curve_to(cr, bx - s * 1.2, by + s * 0.1, bx - s * 0.8, by, bx - s * 0.6, by + s * 0.3);
    cairo_curve_to(cr, bx - s * 0.3, by + s * 0.1, bx - s * 0.2, by + s * 0.3, bx, by + s * 0.2);
    cairo_curve_to(cr, bx + s * 0.2, by + s * 0.3, bx + s * 0.3, by + s * 0.1, bx + s * 0.6,
                   by + s * 0.3);
    cairo_curve_to(cr, bx + s * 0.8, by, bx + s * 1.2, by + s * 0.1, bx + s * 1.6,
                   by - s * (0.2 + flap));
    cairo_curve_to(cr, bx + s, by - s * 0.4, bx + s * 0.5, by - s * (0.6 + flap), bx, by);
    setColor(cr, c);
    cairo_fill(cr);
  }
}

void magicCircle(cairo_t* cr, double x, double y, double r, Rgb c, double alpha) {
  // Save and restore keep the line widths and colour from leaking to later drawing.
  cairo_save(cr);
  setColor(cr, c, alpha);
  cairo_set_line_width(cr, 2.5);
  for (double k : {1.0, 0.93, 0.62, 0.56}) {
    // A fresh sub-path for each ring keeps the arcs from being joined by straight lines; all four
    // rings are stroked at once.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r * k, 0, 2 * M_PI);
  }
  cairo_stroke(cr);
  // a six-pointed star between the rings
  for (int t = 0; t < 2; ++t) {
    for (int i = 0; i < 3; ++i) {
      // Two triangles on the 0.93 ring: the first points straight up, and the second is turned by
      // 60°, which together make a six-pointed star.
      double a = -M_PI / 2 + t * M_PI / 3 + i * 2 * M_PI / 3;
      double px = x + r * 0.93 * std::cos(a), py = y + r * 0.93 * std::sin(a);
      if (i == 0)
        cairo_move_to(cr, px, py);
      else
        cairo_line_to(cr, px, py);
    }
    cairo_close_path(cr);
  }
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // rune marks around the ring
  cairo_set_line_width(cr, 1.8);
  // There are 36 marks, 10° apart, in the band from 0.945 r to 0.985 r. Their kinds repeat every
  // four: tick, dot, chevron, gap, so nine of each.
  for (int i = 0; i < 36; ++i) {
    double a = i * 2 * M_PI / 36;
    double r0 = r * 0.945, r1 = r * 0.985;
    double ca = std::cos(a), sa = std::sin(a);
    switch (i % 4) {
      case 0:
        cairo_move_to(cr, x + r0 * ca, y + r0 * sa);
        cairo_line_to(cr, x + r1 * ca, y + r1 * sa);
        break;
      case 1:
        // Without a new sub-path, the dot would be joined to where the previous mark ended.
        cairo_new_sub_path(cr);
        // The dot's radius is (r1 − r0) / 2.5 = 0.016 r. It is stroked with the other marks, not
        // filled.
        cairo_arc(cr, x + (r0 + r1) / 2 * ca, y + (r0 + r1) / 2 * sa, (r1 - r0) / 2.5, 0, 2 * M_PI);
        break;
      case 2: {
        double b = a + 0.03;
        cairo_move_to(cr, x + r0 * ca, y + r0 * sa);
        cairo_line_to(cr, x + r1 * std::cos(b), y + r1 * std::sin(b));
        cairo_line_to(cr, x + r0 * std::cos(b + 0.03), y + r0 * std::sin(b + 0.03));
        break;
      }
      default:
        break;
    }
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

void brickWall(cairo_t* cr, double x, double y, double w, double h, Rgb mortar, Rgb brick,
               Random& rnd) {
  cairo_rectangle(cr, x, y, w, h);
  setColor(cr, mortar);
  cairo_fill(cr);
  double bw = 56, bh = 24;
  int row = 0;
  for (double by = y; by < y + h; by += bh, ++row) {
    // Odd rows start half a brick to the left for a running bond, so bricks can overhang the left
    // and right edges. The last row can overhang the bottom.
    for (double bx = x - (row % 2 ? bw / 2 : 0); bx < x + w; bx += bw) {
      // One draw per brick shades it by up to 0.8 × 0.35 = 28% toward black.
      Rgb c = mix(brick, darker(brick, 0.35), rnd.uniform() * 0.8);
      roundedRect(cr, bx + 2, by + 2, bw - 4, bh - 4, 3);
      setColor(cr, c);
      cairo_fill(cr);
    }
  }
}

void bookshelf(cairo_t* cr, double x, double y, double w, double h, Random& rnd) {
  Rgb wood = hex(0x6B4226);
  cairo_rectangle(cr, x, y, w, h);
  setColor(cr, darker(wood, 0.55));
  cairo_fill(cr);
  // The shelf count is truncated: for h = 400 there are 4 shelves, each 100 tall. For h under 86
  // no shelf is drawn, only the backing and the frame.
  int shelves = int(h / 86);
  double sh = h / shelves;
  const Rgb spines[] = {hex(0x8E2B3A), hex(0x2E4C7A), hex(0x3E6B3A), hex(0x7A5A2A),
                        hex(0x5A3A7A), hex(0x9A6A2A), hex(0x2A5A5A), hex(0x7A2A5A)};
  const Rgb potions[] = {hex(0x40C0A0), hex(0xE04080), hex(0x8060E0), hex(0xF0B030)};
  for (int s = 0; s < shelves; ++s) {
    // A shelf's board is 10 thick with its top at `base`, so the board of shelf s ends exactly at
    // y + (s + 1) × sh.
    double base = y + (s + 1) * sh - 10;
    double bx = x + 8;
    while (bx < x + w - 16) {
      // The first draw for each slot decides between a potion and a book. A potion then takes two
      // more draws.
      if (rnd.uniform() < 0.15) {  // a potion bottle
        Rgb p = potions[rnd.below(4)];
        double r = 10 + rnd.uniform() * 5;
        radialGlow(cr, bx + r, base - r, r * 2.2, p, 0.35);
        cairo_arc(cr, bx + r, base - r, r, 0, 2 * M_PI);
        // A neck 8 wide rises 12 above the round body, which has a radius of 10 to 15; a small
        // white glint sits on the upper left of the body.
        cairo_rectangle(cr, bx + r - 4, base - 2 * r - 12, 8, 14);
        setColor(cr, p);
        cairo_fill(cr);
        cairo_arc(cr, bx + r - r * 0.35, base - r - r * 0.35, r * 0.25, 0, 2 * M_PI);
        setColor(cr, {1, 1, 1}, 0.7);
        cairo_fill(cr);
        bx += 2 * r + 6;
        continue;
      }
      // The book's width and height are drawn before the fit test, so a book that does not fit
      // still uses up two draws. Its height is 55% to 85% of the shelf spacing.
      double bw = 10 + rnd.uniform() * 12, bh = sh * (0.55 + rnd.uniform() * 0.3);
      if (bx + bw > x + w - 8) break;
      Rgb c = spines[rnd.below(8)];
      cairo_rectangle(cr, bx, base - bh, bw, bh);
      setColor(cr, c);
      cairo_fill_preserve(cr);
      setColor(cr, darker(c, 0.5));
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      // Two gold bands cross each spine, at 80% and 25% of its height.
      cairo_rectangle(cr, bx, base - bh * 0.8, bw, 3);
      cairo_rectangle(cr, bx, base - bh * 0.25, bw, 3);
      setColor(cr, hex(0xD8B860), 0.8);
      cairo_fill(cr);
      bx += bw + 1;
    }
    cairo_rectangle(cr, x, base, w, 10);
    setColor(cr, wood);
    cairo_fill(cr);
  }
  // A 10-wide stroke centred on a rectangle inset by 5 puts the frame exactly inside x..x + w and
  // y..y + h.
  cairo_set_line_width(cr, 10);
  cairo_rectangle(cr, x + 5, y + 5, w - 10, h - 10);
  setColor(cr, wood);
  cairo_stroke(cr);
}

// Every size is scaled by k, and (x, y) is the foot of the candle. The body is 14k by 28k. The
// flame is a drop from 50k up to 30k above the foot, touching the top of the body. The glow has a
// radius of 90k and is centred at 34k above the foot.
void candle(cairo_t* cr, double x, double y, double k) {
  radialGlow(cr, x, y - 34 * k, 90 * k, hex(0xFFB050), 0.45);
  cairo_rectangle(cr, x - 7 * k, y - 28 * k, 14 * k, 28 * k);
  setColor(cr, hex(0xF3E6C8));
  cairo_fill(cr);
  cairo_move_to(cr, x, y - 50 * k);
  cairo_curve_to(cr, x + 8 * k, y - 38 * k, x + 5 * k, y - 30 * k, x, y - 30 * k);
  cairo_curve_to(cr, x - 5 * k, y - 30 * k, x - 8 * k, y - 38 * k, x, y - 50 * k);
  setColor(cr, hex(0xFFD060));
  cairo_fill(cr);
}

void vignette(cairo_t* cr, double w, double h, double strength) {
  // The picture is clear inside a circle of 0.35 of the shorter side and darkens to `strength` at
  // half the diagonal, which is the corners. For 800 × 600 that is from radius 210 to radius 500.
  cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h / 2, std::min(w, h) * 0.35, w / 2,
                                                   h / 2, std::hypot(w, h) / 2);
  cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, strength);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// Adds the heart's path without filling it. The point sits at y + 0.35 s, the notch at y − 0.45 s,
// and the lobes are pulled out by control points at ±s.
void heartPath(cairo_t* cr, double x, double y, double s) {
  cairo_move_to(cr, x, y + s * 0.35);
  cairo_curve_to(cr, x - s * 1.0, y - s * 0.3, x - s * 0.45, y - s * 0.95, x, y - s * 0.45);
  cairo_curve_to(cr, x + s * 0.45, y - s * 0.95, x + s * 1.0, y - s * 0.3, x, y + s * 0.35);
  cairo_close_path(cr);
}

void hearts(cairo_t* cr, Random& rnd, double x, double y, double w, double h, int count, Rgb c,
            double alpha) {
  for (int i = 0; i < count; ++i) {
    // Each heart takes four draws: x, y, a size of 6 to 18, and an alpha between 40% and 100% of
    // `alpha`.
    heartPath(cr, x + rnd.uniform() * w, y + rnd.uniform() * h, 6 + rnd.uniform() * 12);
    setColor(cr, c, alpha * (0.4 + 0.6 * rnd.uniform()));
    cairo_fill(cr);
  }
}

}  // namespace sample
