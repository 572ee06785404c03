// Pieces of scenery shared by the pictures: skies, moons, stars, towers, walls, shelves,
// magic circles, glows.
#pragma once

#include <utility>
#include <vector>

#include "canvas.h"
#include "random.h"

namespace sample {

using Stops = std::vector<std::pair<double, Rgb>>;

// The stops are (offset, colour) pairs, with offset 0 at y and 1 at y + h.
void verticalGradient(cairo_t* cr, double x, double y, double w, double h, const Stops& stops);
void radialGlow(cairo_t* cr, double x, double y, double radius, Rgb color, double alpha);
void stars(cairo_t* cr, Random& rnd, double x, double y, double w, double h, int count, Rgb color);
// With alpha 1 the glyph is opaque; its halo still uses half of it.
void sparkle(cairo_t* cr, double x, double y, double radius, Rgb color, double alpha = 1.0);
void moon(cairo_t* cr, double x, double y, double radius, Rgb color);
// groundY is the foot of the tower; the spire tip rises a further tenth of the height above
// groundY − height.
void tower(cairo_t* cr, double x, double groundY, double width, double height, Rgb color,
           bool litWindows);
// Fills from x = 0 across to w, with the ridge around y and the rest reaching 400 below it.
void hills(cairo_t* cr, double y, double w, double amplitude, Rgb color, Random& rnd);
void bats(cairo_t* cr, Random& rnd, double x, double y, double w, double h, int count, Rgb color);
void magicCircle(cairo_t* cr, double x, double y, double radius, Rgb color, double alpha);
void brickWall(cairo_t* cr, double x, double y, double w, double h, Rgb mortar, Rgb brick,
               Random& rnd);
void bookshelf(cairo_t* cr, double x, double y, double w, double h, Random& rnd);
// (x, y) is the candle's foot, and scale multiplies every size.
void candle(cairo_t* cr, double x, double y, double scale);
void vignette(cairo_t* cr, double w, double h, double strength);
void hearts(cairo_t* cr, Random& rnd, double x, double y, double w, double h, int count, Rgb color,
            double alpha);
// Only adds a path; unlike hearts, it does not fill it.
void heartPath(cairo_t* cr, double x, double y, double size);

}  // namespace sample
