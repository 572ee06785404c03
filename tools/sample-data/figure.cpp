/*
 * Paints a stylised character described by a Look onto a cairo context, in figure units where 1000
 * spans from the soles to the top of the head. drawFigure sets up that coordinate frame, and
 * drawBust sizes it so the head reaches a given radius. Both hand the work to Painter, which picks
 * little or grown Body proportions from look.mature and paints the parts back to front, so each
 * later part covers the earlier ones. Most parts build a path and pass it to shade or
 * fillOutlined. cubic and taperedPath turn four control points into a sampled line, and then into
 * a band of varying width, for tails, locks, arms and horns.
 */
#include "figure.h"

#include <cmath>
#include <vector>

namespace sample {

namespace {

struct P {
  double x, y;
};

// Proportions in figure units: 1000 from the soles to the top of the head, x = 0 the
// centre line, y = 0 the ground, up negative.
struct Body {
  double headY, R;  // centre of the head; half the face's width
  // shoulderW, waistW and hemW are half-widths mirrored about x = 0. legW is a full leg width,
  // centred on ±legX.
  double neckTop, shoulderY, shoulderW, waistY, waistW, hemY, hemW, legX, legW;
  double upperArm, armW, handR;
  double lw;          // outline width
  double hairLength;  // long hair reaches headY + hairLength * R
  double eyeW, eyeH;  // in R
  double armScale;    // pose offsets are written for the little figure
};

// The values fill the fields in declaration order, so a new Body field must be added at the same
// position here and in grownBody. The head is big for this body: R is 150 at headY -760, so long
// hair ends at -760 + 2.7 * 150 = -355, below the waist at -440.
Body littleBody() {
  return {-760, 150, -626, -572, 94,  -440, 64,   -238, 176, 44,
          50,   140, 46,   30,   5.5, 2.7,  0.42, 0.56, 1.0};
}
// Grown proportions: a small head (R 68) and hemY 0, so the gown reaches the ground. legX and legW
// are 0 because legs() draws only shoe tips for mature looks. Long hair ends at -872 + 6.2 * 68 ≈
// -450, and armScale 1.3 stretches every arm offset in arm().
Body grownBody() {
  return {-872, 68,  -808, -770, 100, -600, 54,   0,    230, 0,
          0,    185, 34,   20,   4.0, 6.2,  0.36, 0.25, 1.3};
}

// Samples the cubic Bézier with control points a, b, c, d at n + 1 evenly spaced parameter values.
// The first point is exactly a and the last exactly d, and the default gives 25 points. n must be
// positive.
std::vector<P> cubic(P a, P b, P c, P d, int n = 24) {
  std::vector<P> out;
  for (int i = 0; i <= n; ++i) {
    double t = double(i) / n, u = 1 - t;
    out.push_back({u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
                   u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y});
  }
  return out;
}

// A band along a centre line whose width goes from w0 to w1, with a round start.
void taperedPath(cairo_t* cr, const std::vector<P>& line, double w0, double w1) {
  // Each sample is pushed sideways along a unit normal built from its two neighbours (one-sided at
  // the ends), by half the width interpolated by index. With w0 18, w1 9 and 25 samples, sample 12
  // sits 6.75 units to each side. The line needs at least two points, since n - 1 divides.
  size_t n = line.size();
  std::vector<P> left, right;
  for (size_t i = 0; i < n; ++i) {
    P a = line[i == 0 ? 0 : i - 1], b = line[i + 1 < n ? i + 1 : n - 1];
    double tx = b.x - a.x, ty = b.y - a.y, len = std::hypot(tx, ty);
    // Coincident neighbours would divide by zero. With len set to 1 the normal comes out near zero
    // instead, so that sample collapses onto the centre line rather than producing NaN.
    if (len < 1e-9) len = 1;
    double nx = -ty / len, ny = tx / len;
    double w = (w0 + (w1 - w0) * double(i) / double(n - 1)) / 2;
    left.push_back({line[i].x + nx * w, line[i].y + ny * w});
    right.push_back({line[i].x - nx * w, line[i].y - ny * w});
  }
  // A new sub-path keeps the band from being joined by a line to whatever point the current path
  // ended on.
  cairo_new_sub_path(cr);
  cairo_move_to(cr, left[0].x, left[0].y);
  for (const P& p : left) cairo_line_to(cr, p.x, p.y);
  // The right side is walked backwards so the outline runs round the band instead of crossing it.
  // The unsigned counter stops after index 0.
  for (size_t i = n; i-- > 0;) cairo_line_to(cr, right[i].x, right[i].y);
  // round the thick end
  double a0 = std::atan2(left[0].y - line[0].y, left[0].x - line[0].x);
  // The arc starts at right[0], directly opposite left[0] across line[0], and sweeps half a circle
  // of diameter w0 to left[0], so close_path meets the start without a gap.
  cairo_arc(cr, line[0].x, line[0].y, w0 / 2, a0 + M_PI, a0 + 2 * M_PI);
  cairo_close_path(cr);
}

// Each part's outline is the fill colour passed through darker(c, 0.6), so every edge follows its
// own hue.
Rgb lineOf(Rgb c) {
  return darker(c, 0.6);
}

// Fills the current path with a soft top-to-bottom shade of `base` and outlines it.
void shade(cairo_t* cr, Rgb base, double y0, double y1, double lw) {
  // y0 and y1 bound the gradient, and callers pass the top of the part as y0.
  fillGradientOutlined(cr, lighter(base, 0.16), darker(base, 0.14), y0, y1, lineOf(base), lw);
}

// The translate and scale only shape the unit circle into the ellipse. cairo keeps a path in
// device space, so after restore the ellipse stays where it was drawn, while later strokes use
// unscaled line widths. The new sub-path stops a connecting line from any current point.
void ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

// Holds the cairo context, the Look and the chosen Body for one figure. figure() is the only entry
// point, and every private part draws in figure units.
class Painter {
 public:
  // The Body is picked once, here, from look.mature. look_ is kept by reference, so the Look must
  // outlive the Painter, as it does for the temporary in drawFigure.
  Painter(cairo_t* cr, const Look& look)
      : cr_(cr), look_(look), b_(look.mature ? grownBody() : littleBody()) {}

  // The call order is the painting order, and each part covers what came before. So wings, cape
  // and back hair sit behind the body, the dress overlaps the collar's base, and the head goes
  // last so the face hides the top of the neck.
  void figure() {
    if (look_.wings) wings();
    if (look_.cape) capeBack();
    if (look_.tail) tail();
    backHair();
    if (look_.cape) collar();
    legs();
    if (look_.dressStyle == Outfit::Gown)
      gown();
    else
      dress();
    neck();
    arms();
    head();
  }

 private:
  cairo_t* cr_;
  const Look& look_;
  Body b_;

  double R() const { return b_.R; }
  double hy() const { return b_.headY; }

  // --- behind the body ---------------------------------------------------------------------

  void wings() {
    // Mature figures get wings 1.35 times larger, and every offset below is multiplied by k.
    double k = look_.mature ? 1.35 : 1.0;
    double sy = b_.shoulderY + 20;
    Rgb membrane = look_.wingColor, bone = darker(look_.wingColor, 0.55);
    for (double s : {-1.0, 1.0}) {
      // root sits near the spine, elbow is the raised bend and tip the outer point. f1 to f3 are
      // finger ends along the lower edge, and s mirrors all of them for the two sides.
      P root{s * 30.0, sy}, elbow{s * 175 * k, sy - 140 * k}, tip{s * 330 * k, sy - 70 * k};
      P f1{s * 305 * k, sy + 80 * k}, f2{s * 220 * k, sy + 130 * k}, f3{s * 120 * k, sy + 110 * k};
      cairo_move_to(cr_, root.x, root.y);
      cairo_curve_to(cr_, root.x + s * 40 * k, sy - 90 * k, elbow.x, elbow.y, tip.x, tip.y);
      // Walking tip, f1, f2, f3 and back to root gives four scalloped edges. Both control points
      // of each edge are the chord's midpoint pulled toward the body and upward, so each edge sags
      // inward. With s 1 and k 1, the edge from tip (330, sy - 70) to f1 (305, sy + 80) bends
      // toward (287.5, sy - 35).
      P tips[] = {tip, f1, f2, f3, root};
      for (int i = 0; i < 4; ++i) {
        P a = tips[i], c = tips[i + 1];
        double mx = (a.x + c.x) / 2 - s * 30 * k, my = (a.y + c.y) / 2 - 40 * k;
        cairo_curve_to(cr_, mx, my, mx, my, c.x, c.y);
      }
      cairo_close_path(cr_);
      fillGradientOutlined(cr_, lighter(membrane, 0.2), darker(membrane, 0.25), sy - 140 * k,
                           sy + 130 * k, bone, b_.lw);
      // The bones are stroked after the fill, from the elbow to each finger end, in the outline
      // colour.
      cairo_set_line_width(cr_, b_.lw * 0.9);
      setColor(cr_, bone);
      for (P f : {f1, f2, f3}) {
        cairo_move_to(cr_, elbow.x, elbow.y);
        cairo_line_to(cr_, f.x, f.y);
      }
      cairo_stroke(cr_);
    }
  }

  void capeBack() {
    // The cape's hem sits at a fixed y: -70 for the little body and -30 for the grown one. It does
    // not follow Body, while its top does follow the shoulders.
    double top = b_.shoulderY - 10, bottom = look_.mature ? -30 : -70;
    double w = b_.shoulderW;
    Rgb outer = darker(look_.outfit, 0.45), lining = look_.accent;
    cairo_move_to(cr_, -w + 10, top);
    cairo_curve_to(cr_, -w - 60, top + 150, -w - 150, bottom - 200, -w - 170, bottom);
    // The hem from -w - 170 to w + 170 is split into six equal scallops. For the little body (w
    // 94) each one is 528 / 6 = 88 units wide.
    for (int i = 0; i < 6; ++i) {
      double x0 = -w - 170 + (2 * w + 340) * i / 6.0, x1 = -w - 170 + (2 * w + 340) * (i + 1) / 6.0;
      cairo_curve_to(cr_, x0 + 20, bottom + 22, x1 - 20, bottom + 22, x1, bottom);
    }
    cairo_curve_to(cr_, w + 150, bottom - 200, w + 60, top + 150, w - 10, top);
    cairo_close_path(cr_);
    // The whole outline is filled with the lining colour first. The folded-back outer cloth is
    // then painted over both edges.
    shade(cr_, lining, top, bottom, b_.lw);
    for (double s : {-1.0, 1.0}) {  // the outer cloth folded back at each side
      cairo_move_to(cr_, s * (w - 10), top);
      cairo_curve_to(cr_, s * (w + 60), top + 150, s * (w + 150), bottom - 200, s * (w + 170),
                     bottom);
      cairo_curve_to(cr_, s * (w + 120), bottom + 14, s * (w + 60), bottom + 14, s * (w + 30),
                     bottom - 6);
      cairo_curve_to(cr_, s * (w + 60), bottom - 220, s * (w + 10), top + 160, s * (w - 40),
                     top + 30);
      cairo_close_path(cr_);
      shade(cr_, outer, top, bottom, b_.lw);
    }
  }

  // Each side is a standing collar rising from the shoulder to about head-centre height. It has an
  // outlined outer layer in the darkened outfit colour, then a smaller accent layer with no
  // outline inside it. It is drawn after backHair so it covers the hair behind the neck.
  void collar() {
    Rgb outer = darker(look_.outfit, 0.45);
    for (double s : {-1.0, 1.0}) {
      cairo_move_to(cr_, s * 20, b_.shoulderY + 8);
      cairo_curve_to(cr_, s * 1.1 * R(), b_.shoulderY - 10, s * 1.55 * R(), hy() + 0.6 * R(),
                     s * 1.45 * R(), hy() - 0.15 * R());
      cairo_curve_to(cr_, s * 1.2 * R(), hy() + 0.5 * R(), s * 0.7 * R(), b_.neckTop, s * 10,
                     b_.neckTop + 20);
      cairo_close_path(cr_);
      shade(cr_, outer, hy(), b_.shoulderY, b_.lw);
      cairo_move_to(cr_, s * 40, b_.shoulderY - 6);
      cairo_curve_to(cr_, s * 1.05 * R(), b_.shoulderY - 20, s * 1.35 * R(), hy() + 0.55 * R(),
                     s * 1.32 * R(), hy() + 0.1 * R());
      cairo_curve_to(cr_, s * 1.1 * R(), hy() + 0.6 * R(), s * 0.65 * R(), b_.neckTop + 20, s * 30,
                     b_.neckTop + 30);
      cairo_close_path(cr_);
      setColor(cr_, look_.accent);
      cairo_fill(cr_);
    }
  }

  void tail() {
    // flipTail mirrors the tail to the other side. The mature tail is 1.3 times larger, and every
    // tail starts 30 units below the waist.
    double s = look_.flipTail ? -1 : 1;
    double k = look_.mature ? 1.3 : 1.0;
    double y0 = b_.waistY + 30;
    auto line = cubic({0, y0}, {s * 160 * k, y0 + 120 * k}, {s * 260 * k, y0 + 10 * k},
                      {s * 235 * k, y0 - 120 * k});
    // The band thins from 18k at the body to 9k at the tip.
    taperedPath(cr_, line, 18 * k, 9 * k);
    fillOutlined(cr_, look_.hornColor, darker(look_.hornColor, 0.5), b_.lw * 0.8);
    // the spade at its end, pointing along the last stretch
    P end = line.back(), before = line[line.size() - 3];
    // The direction is taken from the third-last sample to the last one; cubic's 25 default
    // samples guarantee that index exists. The spade is built with +x along that direction, its
    // point 44 units out, then scaled by k.
    double a = std::atan2(end.y - before.y, end.x - before.x);
    cairo_save(cr_);
    cairo_translate(cr_, end.x, end.y);
    cairo_rotate(cr_, a);
    cairo_scale(cr_, k, k);
    cairo_move_to(cr_, -6, 0);
    cairo_curve_to(cr_, -16, -30, 10, -30, 44, 0);
    cairo_curve_to(cr_, 10, 30, -16, 30, -6, 0);
    cairo_close_path(cr_);
    cairo_restore(cr_);
    fillOutlined(cr_, look_.hornColor, darker(look_.hornColor, 0.5), b_.lw * 0.8);
  }

  // crown() opens each outline at the left temple and arches over the top of the head to the right
  // temple, so every case continues the path from the right side.
  void backHair() {
    Rgb hair = look_.hair;
    double r = R(), y = hy();
    auto crown = [&]() {
      cairo_move_to(cr_, -1.08 * r, y - 0.1 * r);
      cairo_curve_to(cr_, -1.15 * r, y - 1.45 * r, 1.15 * r, y - 1.45 * r, 1.08 * r, y - 0.1 * r);
    };
    switch (look_.hairStyle) {
      case HairStyle::Long:
      case HairStyle::Wavy: {
        // For the little body with Long hair, bottom = -760 + 2.7 * 150 = -355 and wide = 1.3 *
        // 150 = 195.
        double bottom = y + b_.hairLength * r;
        double wide = look_.mature ? 1.7 * r : 1.3 * r;
        crown();
        cairo_curve_to(cr_, 1.2 * r, y + 0.8 * r, wide, bottom - 1.0 * r, wide, bottom);
        int n = 7;
        // Seven scallops run from +wide to -wide along the hem, and their end points alternate
        // slightly below and above bottom. Wavy dips deeper between them.
        for (int i = 0; i < n; ++i) {
          double x0 = wide - 2 * wide * i / n, x1 = wide - 2 * wide * (i + 1) / n;
          double dip = look_.hairStyle == HairStyle::Wavy ? 0.35 * r : 0.28 * r;
          cairo_curve_to(cr_, x0 - 0.05 * r, bottom - dip, x1 + 0.1 * r, bottom - dip * 0.2, x1,
                         bottom + (i % 2 ? 0.05 * r : -0.12 * r));
        }
        cairo_curve_to(cr_, -wide, bottom - 1.0 * r, -1.2 * r, y + 0.8 * r, -1.08 * r, y - 0.1 * r);
        cairo_close_path(cr_);
        // The back hair is darkened a little so the front hair drawn in head() stands out against
        // it.
        shade(cr_, darker(hair, 0.1), y, bottom, b_.lw);
        break;
      }
      // Twin tails are drawn first so the crown and short back hair painted by the Bob case cover
      // their roots. The fall-through is what adds that short hair.
      case HairStyle::TwinTails:
        for (double s : {-1.0, 1.0}) {
          auto line = cubic({s * 0.95 * r, y - 0.55 * r}, {s * 2.1 * r, y + 0.1 * r},
                            {s * 1.5 * r, y + 2.0 * r}, {s * 2.05 * r, y + 3.3 * r});
          taperedPath(cr_, line, 0.62 * r, 0.06 * r);
          shade(cr_, hair, y - 0.5 * r, y + 3.3 * r, b_.lw);
        }
        [[fallthrough]];
      case HairStyle::Bob:
      case HairStyle::Ponytail:
        // The ponytail also goes before the crown, so its root is hidden.
        if (look_.hairStyle == HairStyle::Ponytail) {
          auto line = cubic({0.5 * r, y - 1.0 * r}, {2.0 * r, y - 0.9 * r}, {1.1 * r, y + 1.2 * r},
                            {1.6 * r, y + 2.5 * r});
          taperedPath(cr_, line, 0.7 * r, 0.08 * r);
          shade(cr_, hair, y - r, y + 2.5 * r, b_.lw);
        }
        crown();
        cairo_curve_to(cr_, 1.2 * r, y + 0.4 * r, 1.2 * r, y + 0.9 * r, 0.9 * r, y + 1.0 * r);
        cairo_curve_to(cr_, 0.3 * r, y + 1.1 * r, -0.3 * r, y + 1.1 * r, -0.9 * r, y + 1.0 * r);
        cairo_curve_to(cr_, -1.2 * r, y + 0.9 * r, -1.2 * r, y + 0.4 * r, -1.08 * r, y - 0.1 * r);
        cairo_close_path(cr_);
        shade(cr_, darker(hair, 0.1), y - r, y + r, b_.lw);
        break;
    }
  }

  // --- the body ----------------------------------------------------------------------------

  void legs() {
    // Mature looks wear a floor-length gown, so only two shoe tips at the ground are drawn.
    if (look_.mature) {
      for (double s : {-1.0, 1.0}) {  // shoe tips under the gown
        ellipse(cr_, s * 48, -12, 40, 16);
        shade(cr_, darker(look_.outfit, 0.5), -28, 4, b_.lw);
      }
      return;
    }
    for (double s : {-1.0, 1.0}) {
      double x = s * b_.legX;
      // The leg starts 20 units above the hem so the skirt hides its top, and it ends at y -34.
      // For the little body the rectangle starts at -258 with height 238 - 14 = 224. The shoe
      // ellipse centred at -20 covers that end.
      roundedRect(cr_, x - b_.legW / 2, b_.hemY - 20, b_.legW, -b_.hemY - 14, 14);
      shade(cr_, look_.legs, b_.hemY, 0, b_.lw);
      ellipse(cr_, x + s * 8, -20, 34, 20);
      shade(cr_, darker(look_.outfit, 0.35), -40, 0, b_.lw);
      // A translucent white oval gives the shoe a highlight.
      ellipse(cr_, x + s * 2, -28, 12, 5);
      setColor(cr_, {1, 1, 1}, 0.35);
      cairo_fill(cr_);
    }
  }

  // The bodice's sides curve in from the shoulders to the waist half-width, and its top edge bows
  // upward by 12 units between the shoulders. dress and gown both use it.
  void torsoPath() {
    double sy = b_.shoulderY, w = b_.shoulderW;
    cairo_move_to(cr_, -w + 16, sy);
    cairo_curve_to(cr_, -w - 6, sy + 20, -b_.waistW - 10, b_.waistY - 60, -b_.waistW, b_.waistY);
    cairo_line_to(cr_, b_.waistW, b_.waistY);
    cairo_curve_to(cr_, b_.waistW + 10, b_.waistY - 60, w + 6, sy + 20, w - 16, sy);
    cairo_curve_to(cr_, w * 0.4, sy - 12, -w * 0.4, sy - 12, -w + 16, sy);
    cairo_close_path(cr_);
  }

  // A flared skirt from half-width topW at the top to bottomW at the bottom. The hem is split into
  // `scallops` equal bumps, each bulging 16 units down.
  void skirtPath(double top, double bottom, double topW, double bottomW, int scallops) {
    cairo_move_to(cr_, -topW, top);
    cairo_curve_to(cr_, -topW - 20, top + 60, -bottomW + 30, bottom - 60, -bottomW, bottom);
    for (int i = 0; i < scallops; ++i) {
      double x0 = -bottomW + 2 * bottomW * i / scallops,
             x1 = -bottomW + 2 * bottomW * (i + 1) / scallops;
      cairo_curve_to(cr_, x0 + 10, bottom + 16, x1 - 10, bottom + 16, x1, bottom);
    }
    cairo_curve_to(cr_, bottomW - 30, bottom - 60, topW + 20, top + 60, topW, top);
    cairo_close_path(cr_);
  }

  // The skirt starts 6 units above the waist so the bodice and sash overlap it. Skirt and pleats
  // come before the bodice, which is painted over the skirt's top.
  void dress() {
    Rgb cloth = look_.outfit;
    // skirt with pleats and a trimmed hem
    skirtPath(b_.waistY - 6, b_.hemY, b_.waistW + 4, b_.hemW, 6);
    // The outline is copied before shade so it can be reused as the clip for the hem trim and
    // pleats, keeping them inside the skirt. The copy is destroyed once the clip has been
    // restored.
    cairo_path_t* skirt = cairo_copy_path(cr_);
    shade(cr_, cloth, b_.waistY, b_.hemY, b_.lw);
    cairo_save(cr_);
    cairo_append_path(cr_, skirt);
    cairo_clip(cr_);
    setColor(cr_, look_.trim);
    // An 18-wide stroke along the hem, once clipped, shows only as a band just inside the skirt's
    // edge.
    cairo_set_line_width(cr_, 18);
    cairo_move_to(cr_, -b_.hemW - 20, b_.hemY - 4);
    cairo_curve_to(cr_, -b_.hemW / 2, b_.hemY + 6, b_.hemW / 2, b_.hemY + 6, b_.hemW + 20,
                   b_.hemY - 4);
    cairo_stroke(cr_);
    setColor(cr_, darker(cloth, 0.35));
    cairo_set_line_width(cr_, b_.lw * 0.7);
    // Five pleat lines fan out from steps of 0.45 waist half-width at the waist to steps of 0.42
    // hem half-width at the hem.
    for (int i = -2; i <= 2; ++i) {
      cairo_move_to(cr_, i * b_.waistW * 0.45, b_.waistY + 10);
      cairo_line_to(cr_, i * b_.hemW * 0.42, b_.hemY - 12);
    }
    cairo_stroke(cr_);
    cairo_restore(cr_);
    cairo_path_destroy(skirt);
    // bodice
    torsoPath();
    shade(cr_, cloth, b_.shoulderY, b_.waistY, b_.lw);
    // sash
    roundedRect(cr_, -b_.waistW - 8, b_.waistY - 22, 2 * b_.waistW + 16, 30, 10);
    // The sash straddles the waist line, covering the join between bodice and skirt.
    shade(cr_, look_.accent, b_.waistY - 22, b_.waistY + 8, b_.lw);
    // collar and bow
    double sy = b_.shoulderY;
    cairo_move_to(cr_, -64, sy - 8);
    cairo_curve_to(cr_, -70, sy + 30, -30, sy + 48, 0, sy + 26);
    cairo_curve_to(cr_, 30, sy + 48, 70, sy + 30, 64, sy - 8);
    cairo_curve_to(cr_, 30, sy + 4, -30, sy + 4, -64, sy - 8);
    cairo_close_path(cr_);
    shade(cr_, look_.trim, sy - 8, sy + 48, b_.lw);
    // The bow sits at the collar's lower point, at full size.
    bow(0, sy + 36, 1.0);
  }

  // A bow centred at (x, y) and scaled by k. For each side it draws a loop and a tail, then a knot
  // last, over the point where they meet.
  void bow(double x, double y, double k) {
    for (double s : {-1.0, 1.0}) {
      cairo_move_to(cr_, x, y);
      cairo_curve_to(cr_, x + s * 30 * k, y - 34 * k, x + s * 52 * k, y - 10 * k, x + s * 44 * k,
                     y + 8 * k);
      cairo_curve_to(cr_, x + s * 36 * k, y + 26 * k, x + s * 14 * k, y + 10 * k, x, y);
      cairo_close_path(cr_);
      shade(cr_, look_.accent, y - 30 * k, y + 24 * k, b_.lw * 0.9);
      cairo_move_to(cr_, x + s * 4 * k, y + 4 * k);
      cairo_line_to(cr_, x + s * 26 * k, y + 46 * k);
      cairo_line_to(cr_, x + s * 10 * k, y + 40 * k);
      cairo_close_path(cr_);
      shade(cr_, look_.accent, y, y + 46 * k, b_.lw * 0.9);
    }
    ellipse(cr_, x, y + 2 * k, 11 * k, 10 * k);
    shade(cr_, lighter(look_.accent, 0.1), y - 8 * k, y + 12 * k, b_.lw * 0.9);
  }

  void gown() {
    Rgb cloth = look_.outfit;
    // The gown's skirt reaches y -8, just above the ground, with seven scallops. legs() has
    // already drawn the shoe tips, which reach below it.
    skirtPath(b_.waistY - 6, -8, b_.waistW + 4, b_.hemW, 7);
    cairo_path_t* skirt = cairo_copy_path(cr_);
    shade(cr_, cloth, b_.waistY, 0, b_.lw);
    cairo_save(cr_);
    cairo_append_path(cr_, skirt);
    cairo_clip(cr_);
    setColor(cr_, darker(cloth, 0.35));
    cairo_set_line_width(cr_, b_.lw * 0.8);
    // Seven folds curve out from the waist and spread toward the hem, and the clip keeps them
    // inside the skirt.
    for (int i = -3; i <= 3; ++i) {
      cairo_move_to(cr_, i * b_.waistW * 0.3, b_.waistY + 20);
      cairo_curve_to(cr_, i * b_.waistW * 0.5, -300, i * b_.hemW * 0.3, -150, i * b_.hemW * 0.3,
                     -10);
    }
    cairo_stroke(cr_);
    // a panel of the trim colour down the front
    cairo_move_to(cr_, -14, b_.waistY);
    // The front panel is filled in accent at 85 percent opacity. It widens from 28 units at the
    // waist to 140 at the ground and is clipped like the folds.
    cairo_line_to(cr_, 14, b_.waistY);
    cairo_line_to(cr_, 70, 0);
    cairo_line_to(cr_, -70, 0);
    cairo_close_path(cr_);
    setColor(cr_, look_.accent, 0.85);
    cairo_fill(cr_);
    cairo_restore(cr_);
    cairo_path_destroy(skirt);
    torsoPath();
    shade(cr_, cloth, b_.shoulderY, b_.waistY, b_.lw);
    // A neckline stroked in the trim colour, then a pendant below it and a belt at the waist.
    cairo_move_to(cr_, -0.9 * b_.shoulderW, b_.shoulderY + 6);
    cairo_curve_to(cr_, -40, b_.shoulderY + 60, 40, b_.shoulderY + 60, 0.9 * b_.shoulderW,
                   b_.shoulderY + 6);
    setColor(cr_, look_.trim);
    cairo_set_line_width(cr_, 7);
    cairo_stroke(cr_);
    ellipse(cr_, 0, b_.shoulderY + 44, 12, 15);
    shade(cr_, look_.accent, b_.shoulderY + 30, b_.shoulderY + 60, b_.lw * 0.8);
    roundedRect(cr_, -b_.waistW - 6, b_.waistY - 14, 2 * b_.waistW + 12, 20, 6);
    shade(cr_, look_.trim, b_.waistY - 14, b_.waistY + 6, b_.lw * 0.8);
  }

  void neck() {
    double w = 0.17 * R();
    // The neck runs from 20 units above neckTop, under the face, to 2 units above shoulderY. For
    // the little body that is -646 to -574, with w = 0.17 * 150 = 25.5.
    cairo_rectangle(cr_, -w, b_.neckTop - 20, 2 * w, b_.shoulderY - b_.neckTop + 18);
    setColor(cr_, darker(look_.skin, 0.1));
    cairo_fill(cr_);
    // Only the two sides are outlined, so no line shows where the neck meets the face or the
    // bodice.
    cairo_move_to(cr_, -w, b_.neckTop - 20);
    cairo_line_to(cr_, -w, b_.shoulderY - 2);
    cairo_move_to(cr_, w, b_.neckTop - 20);
    cairo_line_to(cr_, w, b_.shoulderY - 2);
    setColor(cr_, lineOf(look_.skin));
    cairo_set_line_width(cr_, b_.lw * 0.8);
    cairo_stroke(cr_);
    if (look_.dressStyle == Outfit::Gown) {  // a choker with a jewel
      // The choker sits halfway between neckTop and shoulderY and is 2 units wider than the neck.
      double y = (b_.neckTop + b_.shoulderY) / 2;
      cairo_rectangle(cr_, -w - 1, y - 6, 2 * w + 2, 12);
      shade(cr_, look_.accent, y - 6, y + 6, b_.lw * 0.6);
      ellipse(cr_, 0, y + 8, 6, 8);
      shade(cr_, look_.trim, y, y + 16, b_.lw * 0.6);
    }
  }

  // --- arms --------------------------------------------------------------------------------

  enum class Arm { Down, Hip, Raised, Wave, Together, Cheer };

  // Maps the pose to one Arm per side. Wave moves only the right arm and leaves the left one Down.
  // arm(-1, left) draws the arm on the negative-x side.
  void arms() {
    Arm left = Arm::Down, right = Arm::Down;
    switch (look_.pose) {
      case Pose::ArmsDown:
        break;
      case Pose::HandsOnHips:
        left = right = Arm::Hip;
        break;
      case Pose::Lecture:
        left = Arm::Hip;
        right = Arm::Raised;
        break;
      case Pose::Wave:
        right = Arm::Wave;
        break;
      case Pose::HandsTogether:
        left = right = Arm::Together;
        break;
      case Pose::Cheer:
        left = right = Arm::Cheer;
        break;
    }
    arm(-1, left);
    arm(1, right);
  }

  // Elbow and hand offsets are written relative to the shoulder in little-figure units and
  // multiplied by armScale, so the grown body's longer arms reuse the same poses. For a little
  // right arm hanging Down, the shoulder is (78, -552), the elbow (98, -417) and the hand (106,
  // -290).
  void arm(double s, Arm kind) {
    double k = b_.armScale;
    P sh{s * (b_.shoulderW - 16), b_.shoulderY + 20};
    P e{}, h{};
    switch (kind) {
      case Arm::Down:
        e = {s * 20, 135};
        h = {s * 28, 262};
        break;
      case Arm::Hip:
        e = {s * 96, 70};
        h = {s * 4, 126};
        break;
      case Arm::Raised:
        e = {s * 86, 46};
        h = {s * 112, -84};
        break;
      case Arm::Wave:
        e = {s * 70, -56};
        h = {s * 124, -176};
        break;
      case Arm::Together:
        e = {s * 34, 118};
        // Together cancels the shoulder offset after scaling: h.x ends at s * 10 * k, so both
        // hands meet 10k either side of the centre line.
        h = {-s * (b_.shoulderW - 16) / k + s * 10, 112};
        break;
      case Arm::Cheer:
        e = {s * 92, -62};
        h = {s * 120, -186};
        break;
    }
    e = {sh.x + e.x * k, sh.y + e.y * k};
    h = {sh.x + h.x * k, sh.y + h.y * k};
    bool sleeves = look_.mature;  // the gown has long sleeves; dresses have puffed short ones
    Rgb upper = look_.outfit, lower = sleeves ? look_.outfit : look_.skin;
    // forearm first, so the elbow joint is covered by the sleeve
    auto fore = cubic(e, {(e.x * 2 + h.x) / 3, (e.y * 2 + h.y) / 3},
                      {(e.x + h.x * 2) / 3, (e.y + h.y * 2) / 3}, h, 8);
    // With control points at the thirds, both cubics are straight segments sampled at 9 points
    // each. The forearm band narrows from 0.82 to 0.66 of armW.
    taperedPath(cr_, fore, b_.armW * 0.82, b_.armW * 0.66);
    // min and max give the gradient a top-to-bottom range even when the hand is above the elbow.
    shade(cr_, lower, std::min(e.y, h.y), std::max(e.y, h.y), b_.lw);
    // The hand covers the end of the forearm before the upper arm is laid over the elbow.
    hand(h, kind, e);
    auto up = cubic(sh, {(sh.x * 2 + e.x) / 3, (sh.y * 2 + e.y) / 3},
                    {(sh.x + e.x * 2) / 3, (sh.y + e.y * 2) / 3}, e, 8);
    taperedPath(cr_, up, b_.armW * 1.05, b_.armW * 0.86);
    shade(cr_, sleeves ? upper : look_.skin, std::min(sh.y, e.y), std::max(sh.y, e.y), b_.lw);
    if (sleeves) {
      // a flared cuff at the wrist
      double a = std::atan2(h.y - e.y, h.x - e.x);
      // The cuff is a flared quad placed 80 percent of the way from elbow to hand. It is rotated
      // to the forearm's direction, so it opens toward the hand.
      cairo_save(cr_);
      cairo_translate(cr_, e.x + (h.x - e.x) * 0.8, e.y + (h.y - e.y) * 0.8);
      cairo_rotate(cr_, a);
      cairo_move_to(cr_, 0, -b_.armW * 0.4);
      cairo_line_to(cr_, b_.armW * 0.7, -b_.armW * 0.75);
      cairo_line_to(cr_, b_.armW * 0.7, b_.armW * 0.75);
      cairo_line_to(cr_, 0, b_.armW * 0.4);
      cairo_close_path(cr_);
      cairo_restore(cr_);
      shade(cr_, look_.trim, h.y - 20, h.y + 20, b_.lw * 0.8);
    } else {
      // puffed sleeve over the shoulder
      cairo_save(cr_);
      cairo_translate(cr_, sh.x + s * 4, sh.y + 8);
      // Subtracting a quarter turn aligns the ellipse's vertical axis with the upper arm.
      cairo_rotate(cr_, std::atan2(e.y - sh.y, e.x - sh.x) - M_PI / 2);
      ellipse(cr_, 0, 10, b_.armW * 0.95, b_.armW * 1.05);
      cairo_restore(cr_);
      shade(cr_, upper, sh.y - 30, sh.y + 40, b_.lw);
    }
  }

  void hand(P h, Arm kind, P e) {
    double r = b_.handR;
    if (kind == Arm::Raised) {  // one finger up, as a teacher makes a point
      roundedRect(cr_, h.x - r * 0.28, h.y - r * 2.0, r * 0.56, r * 1.6, r * 0.28);
      shade(cr_, look_.skin, h.y - 2 * r, h.y, b_.lw * 0.8);
    }
    if (kind == Arm::Wave || kind == Arm::Cheer) {  // an open hand
      // Four fingertip circles are spread at 0.32-radian steps around the elbow-to-hand direction,
      // 1.1 r from the palm centre. The palm drawn afterwards covers their bases.
      double a = std::atan2(h.y - e.y, h.x - e.x);
      for (int f = -2; f <= 1; ++f) {
        double fa = a + f * 0.32;
        ellipse(cr_, h.x + std::cos(fa) * r * 1.1, h.y + std::sin(fa) * r * 1.1, r * 0.3, r * 0.3);
        shade(cr_, look_.skin, h.y - r * 2, h.y + r, b_.lw * 0.7);
      }
    }
    ellipse(cr_, h.x, h.y, r, r * 0.95);
    shade(cr_, look_.skin, h.y - r, h.y + r, b_.lw * 0.9);
  }

  // --- the head ----------------------------------------------------------------------------

  void facePath() {
    // The top of the face stays under the hair: it only needs to reach the fringe.
    double r = R(), y = hy();
    // Mature faces get a longer chin: the jaw reaches 1.18 R below the centre instead of R.
    double chin = look_.mature ? 1.18 : 1.0;
    cairo_move_to(cr_, -r, y - 0.3 * r);
    cairo_curve_to(cr_, -1.03 * r, y, -1.0 * r, y + 0.25 * r, -0.9 * r, y + 0.45 * r);
    cairo_curve_to(cr_, -0.7 * r, y + 0.85 * r, -0.3 * r, y + chin * r, 0, y + chin * r);
    cairo_curve_to(cr_, 0.3 * r, y + chin * r, 0.7 * r, y + 0.85 * r, 0.9 * r, y + 0.45 * r);
    cairo_curve_to(cr_, 1.0 * r, y + 0.25 * r, 1.03 * r, y, r, y - 0.3 * r);
    cairo_curve_to(cr_, 0.9 * r, y - 0.95 * r, -0.9 * r, y - 0.95 * r, -r, y - 0.3 * r);
    cairo_close_path(cr_);
  }

  // The crown of the hair with its fringe of pointed locks; dy moves it down (for the shadow
  // the fringe casts on the forehead).
  void fringePath(double dy) {
    double r = R(), y = hy() + dy;
    cairo_move_to(cr_, -1.12 * r, y + 0.2 * r);
    cairo_curve_to(cr_, -1.25 * r, y - 1.5 * r, 1.25 * r, y - 1.5 * r, 1.12 * r, y + 0.2 * r);
    // Seven locks are drawn from right to left, each a curve down to a pointed tip and then back
    // up to a root at y - 0.5 r. The two outer tips hang lowest, at y + 0.15 r, and the inner ones
    // alternate between y - 0.02 r and y + 0.06 r.
    const int n = 7;
    double prevX = 1.12 * r, prevY = y + 0.2 * r;
    for (int i = 0; i < n; ++i) {
      double x0 = 1.0 * r - 2.0 * r * i / n, x1 = 1.0 * r - 2.0 * r * (i + 1) / n;
      double tipX = (x0 + x1) / 2 + 0.06 * r,
             tipY = y + (i == 0 || i == n - 1 ? 0.15 : (i % 2 ? -0.02 : 0.06)) * r;
      double rootY = y - 0.5 * r;
      cairo_curve_to(cr_, prevX - 0.02 * r, (prevY + tipY) / 2, tipX + 0.04 * r, tipY - 0.2 * r,
                     tipX, tipY);
      // The last root is lowered by 0.7 r to y + 0.2 r at x -r, so the closing curve to the left
      // temple stays on the hairline.
      cairo_curve_to(cr_, tipX - 0.02 * r, tipY - 0.25 * r, x1 + 0.05 * r, rootY + 0.1 * r, x1,
                     rootY + (i == n - 1 ? 0.7 * r : 0));
      prevX = x1;
      prevY = rootY;
    }
    cairo_curve_to(cr_, -1.05 * r, y - 0.3 * r, -1.1 * r, y, -1.12 * r, y + 0.2 * r);
    cairo_close_path(cr_);
  }

  // Paints the head in this order: ears, face, the fringe's shadow, eyes, mouth, blush, side
  // locks, the fringe and its shine, then the optional strand, bows, hat, horns and tiara. The
  // ears come before the face so it covers their roots.
  void head() {
    double r = R(), y = hy();
    Rgb skin = look_.skin;
    // pointed ears
    for (double s : {-1.0, 1.0}) {
      cairo_move_to(cr_, s * 0.9 * r, y - 0.05 * r);
      cairo_curve_to(cr_, s * 1.25 * r, y - 0.2 * r, s * 1.5 * r, y - 0.35 * r, s * 1.55 * r,
                     y - 0.42 * r);
      cairo_curve_to(cr_, s * 1.4 * r, y + 0.05 * r, s * 1.2 * r, y + 0.3 * r, s * 0.9 * r,
                     y + 0.35 * r);
      cairo_close_path(cr_);
      shade(cr_, skin, y - 0.4 * r, y + 0.35 * r, b_.lw);
    }
    facePath();
    // The face outline is copied to clip the fringe's shadow, a fringe shape moved 0.16 r down and
    // filled a little darker than the skin, so the shadow never spills past the cheeks.
    cairo_path_t* face = cairo_copy_path(cr_);
    shade(cr_, skin, y - r, y + r, b_.lw);
    // the fringe's shadow on the forehead
    cairo_save(cr_);
    cairo_append_path(cr_, face);
    cairo_clip(cr_);
    fringePath(0.16 * r);
    setColor(cr_, darker(skin, 0.13));
    cairo_fill(cr_);
    cairo_restore(cr_);
    cairo_path_destroy(face);

    eyes();
    mouth();
    blush();

    // side locks in front of the ears
    for (double s : {-1.0, 1.0}) {
      auto line =
          cubic({s * 0.98 * r, y - 0.45 * r}, {s * 1.18 * r, y + 0.2 * r},
                {s * 1.0 * r, y + 0.75 * r}, {s * 0.92 * r, y + (look_.mature ? 1.6 : 1.25) * r});
      // Side locks are drawn after the face details so they lie over the face's edges. They reach
      // further down on mature faces.
      taperedPath(cr_, line, 0.34 * r, 0.05 * r);
      shade(cr_, look_.hair, y - 0.4 * r, y + 1.3 * r, b_.lw);
    }
    fringePath(0);
    // The fringe is copied for the shine: a dashed, translucent arc clipped to the fringe so the
    // dashes stop at its edge.
    cairo_path_t* fringe = cairo_copy_path(cr_);
    shade(cr_, look_.hair, y - 1.3 * r, y + 0.2 * r, b_.lw);
    // the shine of the hair
    cairo_save(cr_);
    cairo_append_path(cr_, fringe);
    cairo_clip(cr_);
    setColor(cr_, lighter(look_.hair, 0.25), 0.45);
    cairo_set_line_width(cr_, 0.1 * r);
    cairo_move_to(cr_, -0.85 * r, y - 0.55 * r);
    cairo_curve_to(cr_, -0.4 * r, y - 0.85 * r, 0.4 * r, y - 0.85 * r, 0.85 * r, y - 0.55 * r);
    cairo_set_dash(cr_, std::vector<double>{0.22 * r, 0.08 * r}.data(), 2, 0);
    cairo_stroke(cr_);
    // Dashing is reset so later strokes on this context are solid.
    cairo_set_dash(cr_, nullptr, 0, 0);
    cairo_restore(cr_);
    cairo_path_destroy(fringe);
    if (!look_.mature && !look_.hat) {  // a stray strand on top
      auto strand = cubic({0.05 * r, y - 1.0 * r}, {0.1 * r, y - 1.4 * r}, {0.45 * r, y - 1.5 * r},
                          {0.35 * r, y - 1.25 * r}, 12);
      taperedPath(cr_, strand, 0.12 * r, 0.02 * r);
      shade(cr_, look_.hair, y - 1.5 * r, y - r, b_.lw * 0.8);
    }
    // Bow scale is R / 150 times a factor. On the little body (R 150) the twin-tail bows are 0.8
    // of the dress bow; on the grown one they are 68 / 150 * 0.8 ≈ 0.36.
    if (look_.hairStyle == HairStyle::TwinTails)
      for (double s : {-1.0, 1.0}) bow(s * 0.98 * r, y - 0.62 * r, r / 150.0 * 0.8);
    if (look_.hairStyle == HairStyle::Ponytail) bow(0.55 * r, y - 1.02 * r, r / 150.0 * 0.7);
    if (look_.hat) hat();
    // Horns come after the hat so they sit in front of its brim.
    horns();
    if (look_.tiara) tiara();
  }

  // One eye at (cx, cy). side is -1 or 1 and mirrors the iris offset and the lash flick toward the
  // outer corner.
  void eye(double cx, double cy, double side, bool closed) {
    double r = R();
    double w = b_.eyeW * r, h = b_.eyeH * r;
    Rgb lash = hex(0x2A1824);
    if (closed) {  // a happy closed eye: an arch
      cairo_move_to(cr_, cx - 0.55 * w, cy + 0.15 * h);
      cairo_curve_to(cr_, cx - 0.3 * w, cy - 0.35 * h, cx + 0.3 * w, cy - 0.35 * h, cx + 0.55 * w,
                     cy + 0.15 * h);
      setColor(cr_, lash);
      cairo_set_line_width(cr_, 0.13 * w);
      cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
      cairo_stroke(cr_);
      return;
    }
    Expression ex = look_.expression;
    bool wide = ex == Expression::Surprised;
    // Smug and Calm lower the lid to just above the eye's middle. Every other open expression
    // places it at cy - 0.6 h, above the white's top at cy - 0.5 h, so the lid test below fails
    // and no lid is drawn.
    double lid = (ex == Expression::Smug || ex == Expression::Calm) ? cy - 0.08 * h : cy - 0.6 * h;
    ellipse(cr_, cx, cy, w / 2, h / 2);
    // The white's outline is kept to clip the iris, pupil, highlights and lid, so none of them
    // leave the eye.
    cairo_path_t* white = cairo_copy_path(cr_);
    setColor(cr_, {1, 1, 1});
    cairo_fill(cr_);
    cairo_save(cr_);
    cairo_append_path(cr_, white);
    cairo_clip(cr_);
    // Surprised shrinks the iris inside the same white, so more white shows.
    double irisW = (wide ? 0.62 : 0.82) * w, irisH = (wide ? 0.7 : 0.94) * h;
    double ix = cx + side * 0.05 * w, iy = cy + 0.04 * h;
    ellipse(cr_, ix, iy, irisW / 2, irisH / 2);
    fillGradientOutlined(cr_, darker(look_.eyes, 0.55), lighter(look_.eyes, 0.35), iy - irisH / 2,
                         iy + irisH / 2, darker(look_.eyes, 0.6), 0.05 * w);
    ellipse(cr_, ix, iy - 0.04 * h, irisW * 0.22, irisH * 0.26);
    setColor(cr_, darker(look_.eyes, 0.75));
    cairo_fill(cr_);
    ellipse(cr_, ix - 0.16 * w, iy - 0.2 * h, 0.15 * w, 0.15 * w);
    setColor(cr_, {1, 1, 1});
    cairo_fill(cr_);
    ellipse(cr_, ix + 0.18 * w, iy + 0.22 * h, 0.07 * w, 0.07 * w);
    cairo_fill(cr_);
    // a half-closed lid covers the top of the eye
    if (lid > cy - 0.5 * h) {
      // The lid is a skin-coloured rectangle from above the eye down to lid.
      cairo_rectangle(cr_, cx - w, cy - h, 2 * w, lid - (cy - h));
      setColor(cr_, look_.skin);
      cairo_fill(cr_);
    }
    cairo_restore(cr_);
    cairo_path_destroy(white);
    // lashes: a thick upper line with a flick at the outer corner, a thin lower one
    setColor(cr_, lash);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr_, 0.13 * w);
    // The upper lash follows the lid when there is one, and otherwise sits on the eye's top. For
    // the little body w is 0.42 * 150 = 63 and h is 0.56 * 150 = 84.
    double top = std::max(lid, cy - 0.52 * h);
    cairo_move_to(cr_, cx - side * 0.58 * w, top + 0.25 * h);
    cairo_curve_to(cr_, cx - side * 0.35 * w, top - 0.08 * h, cx + side * 0.3 * w, top - 0.1 * h,
                   cx + side * 0.6 * w, top + 0.18 * h);
    cairo_line_to(cr_, cx + side * 0.74 * w, top + 0.02 * h);
    cairo_stroke(cr_);
    cairo_set_line_width(cr_, 0.045 * w);
    // The lower lash starts left of centre on both eyes and ends toward the outer corner.
    cairo_move_to(cr_, cx - 0.22 * w, cy + 0.52 * h);
    cairo_curve_to(cr_, cx - 0.05 * w, cy + 0.56 * h, cx + 0.1 * w, cy + 0.56 * h,
                   cx + side * 0.35 * w, cy + 0.44 * h);
    cairo_stroke(cr_);
  }

  // Happy closes both eyes; Wink closes only the eye at positive x.
  void eyes() {
    double r = R(), y = hy() + (look_.mature ? 0.15 : 0.12) * r;
    double ex = (look_.mature ? 0.4 : 0.42) * r;
    Expression e = look_.expression;
    eye(-ex, y, -1, e == Expression::Happy);
    eye(ex, y, 1, e == Expression::Happy || e == Expression::Wink);
    // brows
    setColor(cr_, darker(look_.hair, 0.45));
    cairo_set_line_width(cr_, 0.045 * r);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    for (double s : {-1.0, 1.0}) {
      double by = hy() - (look_.mature ? 0.22 : 0.3) * r;
      double inner = 0, outer = 0;
      // Brow offsets are negative upward. Smug raises only the positive-x brow and Surprised
      // raises both. Worried lifts the inner end and drops the outer one, and Calm lowers the
      // inner end slightly.
      if (e == Expression::Smug && s == 1) inner = outer = -0.1 * r;
      if (e == Expression::Surprised) inner = outer = -0.12 * r;
      if (e == Expression::Worried) inner = -0.12 * r, outer = 0.04 * r;
      if (e == Expression::Calm) inner = 0.03 * r;
      cairo_move_to(cr_, s * 0.22 * r, by + inner);
      cairo_curve_to(cr_, s * 0.35 * r, by - 0.05 * r + inner, s * 0.5 * r, by - 0.06 * r + outer,
                     s * 0.62 * r, by + 0.02 * r + outer);
      cairo_stroke(cr_);
    }
    // nose
    setColor(cr_, darker(look_.skin, 0.3));
    cairo_set_line_width(cr_, 0.03 * r);
    cairo_move_to(cr_, 0.02 * r, hy() + 0.42 * r);
    cairo_line_to(cr_, -0.02 * r, hy() + 0.47 * r);
    cairo_stroke(cr_);
  }

  void mouth() {
    // The mouth sits 0.66 R below the head centre, or 0.72 R on mature faces, to match their
    // longer chin.
    double r = R(), m = hy() + (look_.mature ? 0.72 : 0.66) * r;
    Rgb lip = hex(0x8A3040), inside = hex(0x8C2A3A);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr_, 0.035 * r);
    // fang draws a small white triangle hanging 0.07 r below top, outlined in the lip colour.
    auto fang = [&](double x, double top) {
      cairo_move_to(cr_, x - 0.035 * r, top);
      cairo_line_to(cr_, x + 0.035 * r, top);
      cairo_line_to(cr_, x, top + 0.07 * r);
      cairo_close_path(cr_);
      fillOutlined(cr_, {1, 1, 1}, lip, 0.012 * r);
    };
    switch (look_.expression) {
      case Expression::Smile:
      case Expression::Calm:
        cairo_move_to(cr_, -0.1 * r, m);
        cairo_curve_to(cr_, -0.04 * r, m + 0.06 * r, 0.04 * r, m + 0.06 * r, 0.1 * r, m);
        setColor(cr_, lip);
        cairo_stroke(cr_);
        break;
      case Expression::Happy:
      case Expression::Wink:
        cairo_move_to(cr_, -0.15 * r, m - 0.03 * r);
        cairo_curve_to(cr_, -0.05 * r, m, 0.05 * r, m, 0.15 * r, m - 0.03 * r);
        cairo_curve_to(cr_, 0.12 * r, m + 0.2 * r, -0.12 * r, m + 0.2 * r, -0.15 * r, m - 0.03 * r);
        cairo_close_path(cr_);
        fillOutlined(cr_, inside, lip, 0.025 * r);
        ellipse(cr_, 0, m + 0.12 * r, 0.07 * r, 0.04 * r);
        setColor(cr_, hex(0xE87C8C));
        cairo_fill(cr_);
        // Happy and Wink show a fang only on little faces, while Smug always shows one.
        if (!look_.mature) fang(0.07 * r, m - 0.015 * r);
        break;
      case Expression::Smug:
        cairo_move_to(cr_, -0.12 * r, m + 0.01 * r);
        cairo_curve_to(cr_, -0.02 * r, m + 0.05 * r, 0.08 * r, m + 0.03 * r, 0.15 * r,
                       m - 0.05 * r);
        setColor(cr_, lip);
        cairo_stroke(cr_);
        fang(0.05 * r, m + 0.025 * r);
        break;
      case Expression::Surprised:
        ellipse(cr_, 0, m + 0.04 * r, 0.07 * r, 0.1 * r);
        fillOutlined(cr_, inside, lip, 0.025 * r);
        break;
      case Expression::Worried:
        cairo_move_to(cr_, -0.1 * r, m + 0.03 * r);
        cairo_curve_to(cr_, -0.04 * r, m - 0.02 * r, 0.02 * r, m + 0.05 * r, 0.1 * r, m);
        setColor(cr_, lip);
        cairo_stroke(cr_);
        break;
    }
  }

  void blush() {
    double r = R(), y = hy() + 0.48 * r;
    for (double s : {-1.0, 1.0}) {
      ellipse(cr_, s * 0.58 * r, y, 0.17 * r, 0.08 * r);
      // Mature faces get a fainter blush and skip the three hatch strokes through it.
      setColor(cr_, hex(0xF07A8A), look_.mature ? 0.22 : 0.35);
      cairo_fill(cr_);
      if (look_.mature) continue;
      setColor(cr_, hex(0xE0566A), 0.6);
      cairo_set_line_width(cr_, 0.018 * r);
      for (int i = -1; i <= 1; ++i) {
        cairo_move_to(cr_, s * 0.58 * r + i * 0.06 * r + 0.02 * r, y - 0.04 * r);
        cairo_line_to(cr_, s * 0.58 * r + i * 0.06 * r - 0.02 * r, y + 0.04 * r);
      }
      cairo_stroke(cr_);
    }
  }

  // A small crown 0.82 R above the head centre, with an accent jewel. It uses a fixed colour
  // rather than look_.trim.
  void tiara() {
    double r = R(), y = hy() - 0.82 * r;
    cairo_move_to(cr_, -0.6 * r, y + 0.1 * r);
    cairo_line_to(cr_, -0.45 * r, y - 0.15 * r);
    cairo_line_to(cr_, -0.25 * r, y);
    cairo_line_to(cr_, 0, y - 0.35 * r);
    cairo_line_to(cr_, 0.25 * r, y);
    cairo_line_to(cr_, 0.45 * r, y - 0.15 * r);
    cairo_line_to(cr_, 0.6 * r, y + 0.1 * r);
    cairo_curve_to(cr_, 0.2 * r, y - 0.02 * r, -0.2 * r, y - 0.02 * r, -0.6 * r, y + 0.1 * r);
    cairo_close_path(cr_);
    shade(cr_, hex(0xF2D27A), y - 0.35 * r, y + 0.1 * r, b_.lw * 0.7);
    ellipse(cr_, 0, y - 0.08 * r, 0.06 * r, 0.08 * r);
    shade(cr_, look_.accent, y - 0.16 * r, y, b_.lw * 0.5);
  }

  // Drawn in a frame moved 0.85 R above the head centre and tilted 0.12 radians, so every
  // coordinate below is relative to the brim's centre. The restore at the end drops both.
  void hat() {
    double r = R(), y = hy();
    Rgb felt = darker(look_.outfit, 0.25);
    cairo_save(cr_);
    cairo_translate(cr_, 0, y - 0.85 * r);
    cairo_rotate(cr_, -0.12);
    // cone with a bent tip
    cairo_move_to(cr_, -0.78 * r, 0);
    cairo_curve_to(cr_, -0.6 * r, -0.9 * r, -0.2 * r, -1.5 * r, 0.2 * r, -1.9 * r);
    cairo_curve_to(cr_, 0.5 * r, -2.1 * r, 0.9 * r, -1.9 * r, 1.15 * r, -1.6 * r);
    cairo_curve_to(cr_, 0.8 * r, -1.7 * r, 0.45 * r, -1.55 * r, 0.42 * r, -1.2 * r);
    cairo_curve_to(cr_, 0.5 * r, -0.8 * r, 0.7 * r, -0.4 * r, 0.8 * r, 0);
    cairo_close_path(cr_);
    // The cone is drawn first, then the band and star, then the brim over the cone's base.
    shade(cr_, felt, -2 * r, 0, b_.lw);
    // band with a star, above the brim
    cairo_move_to(cr_, -0.72 * r, -0.2 * r);
    cairo_curve_to(cr_, -0.3 * r, -0.1 * r, 0.3 * r, -0.1 * r, 0.75 * r, -0.2 * r);
    cairo_line_to(cr_, 0.68 * r, -0.48 * r);
    cairo_curve_to(cr_, 0.3 * r, -0.4 * r, -0.3 * r, -0.4 * r, -0.64 * r, -0.48 * r);
    cairo_close_path(cr_);
    shade(cr_, look_.accent, -0.48 * r, -0.1 * r, b_.lw);
    starPath(cr_, 0.12 * r, -0.3 * r, 0.2 * r, 0.08 * r, 5);
    shade(cr_, look_.trim, -0.5 * r, -0.1 * r, b_.lw * 0.7);
    // brim, seen from a little below
    ellipse(cr_, 0, 0.02 * r, 1.6 * r, 0.3 * r);
    shade(cr_, felt, -0.3 * r, 0.3 * r, b_.lw);
    cairo_move_to(cr_, -1.35 * r, 0.08 * r);
    cairo_curve_to(cr_, -0.6 * r, 0.3 * r, 0.6 * r, 0.3 * r, 1.35 * r, 0.08 * r);
    setColor(cr_, lighter(felt, 0.25));
    cairo_set_line_width(cr_, b_.lw * 0.8);
    cairo_stroke(cr_);
    cairo_restore(cr_);
  }

  // For HornStyle::None, the return leaves the whole method on the first side, so no horns are
  // drawn. The other styles build a centre line per side and taper it from w0 to 0.02 R.
  void horns() {
    double r = R(), y = hy();
    Rgb c = look_.hornColor;
    for (double s : {-1.0, 1.0}) {
      std::vector<P> line;
      double w0 = 0.22 * r;
      switch (look_.horns) {
        case HornStyle::None:
          return;
        case HornStyle::Small:
          // The hat covers the usual root, so Small horns move outward to start beside it.
          if (look_.hat)
            line = cubic({s * 1.05 * r, y - 0.72 * r}, {s * 1.35 * r, y - 0.9 * r},
                         {s * 1.5 * r, y - 1.1 * r}, {s * 1.45 * r, y - 1.4 * r});
          else
            line = cubic({s * 0.5 * r, y - 0.95 * r}, {s * 0.62 * r, y - 1.2 * r},
                         {s * 0.85 * r, y - 1.35 * r}, {s * 0.8 * r, y - 1.6 * r});
          break;
        case HornStyle::Curled:
          w0 = 0.3 * r;
          line = cubic({s * 0.7 * r, y - 0.85 * r}, {s * 1.5 * r, y - 1.25 * r},
                       {s * 1.75 * r, y - 0.2 * r}, {s * 1.2 * r, y - 0.28 * r});
          break;
        case HornStyle::Long:
          line = cubic({s * 0.45 * r, y - 0.95 * r}, {s * 0.55 * r, y - 1.5 * r},
                       {s * 0.9 * r, y - 1.9 * r}, {s * 1.25 * r, y - 2.2 * r});
          break;
      }
      taperedPath(cr_, line, w0, 0.02 * r);
      // The gradient runs from just above the higher end of the horn down to its root.
      double top = std::min(line.front().y, line.back().y) - 0.1 * r;
      fillGradientOutlined(cr_, lighter(c, 0.35), c, top, line.front().y, darker(c, 0.6),
                           b_.lw * 0.9);
      // ridges
      setColor(cr_, darker(c, 0.5));
      cairo_set_line_width(cr_, b_.lw * 0.5);
      // Ridges cross the horn every fifth sample from index 4, while six more samples remain. With
      // 25 samples that gives i = 4, 9 and 14, and each ridge narrows with i as the horn does.
      for (size_t i = 4; i + 6 < line.size(); i += 5) {
        P a = line[i], bpt = line[i + 1];
        double tx = bpt.x - a.x, ty = bpt.y - a.y, len = std::hypot(tx, ty);
        double nx = -ty / len, ny = tx / len;
        double w = w0 * (1 - double(i) / double(line.size())) * 0.45;
        cairo_move_to(cr_, a.x + nx * w, a.y + ny * w);
        cairo_line_to(cr_, a.x - nx * w, a.y - ny * w);
      }
      cairo_stroke(cr_);
    }
  }
};

}  // namespace

// 1000 figure units become height, with the origin at (x, groundY), so the soles touch groundY.
// The round line join is set inside save and undone by restore.
void drawFigure(cairo_t* cr, const Look& look, double x, double groundY, double height) {
  cairo_save(cr);
  cairo_translate(cr, x, groundY);
  cairo_scale(cr, height / 1000, height / 1000);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The Painter is a temporary, so its reference to look ends with this statement.
  Painter(cr, look).figure();
  cairo_restore(cr);
}

// Picks the height that makes the face half-width R equal radius, then places the ground so the
// head centre lands at y. For a little look with radius 75, height = 75 / 150 * 1000 = 500 and
// groundY = y + 760 * 0.5 = y + 380.
void drawBust(cairo_t* cr, const Look& look, double x, double y, double radius) {
  Body b = look.mature ? grownBody() : littleBody();
  double height = radius / b.R * 1000;
  drawFigure(cr, look, x, y - b.headY * height / 1000, height);
}

}  // namespace sample
