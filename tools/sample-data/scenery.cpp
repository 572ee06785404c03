// The stage pictures, 736 x 544 JPEG: the menu background, the host's room by lamplight and
// by night, the title, and the three event pictures of the stories.
#include <cmath>

#include "art.h"
#include "cast.h"
#include "game.h"

namespace sample {

namespace {

// Every picture is drawn on a canvas of this size, and the scene code below uses fixed pixel
// coordinates that assume it; the floor, vignette and full-frame fills use kW and kH directly.
constexpr int kW = 736, kH = 544;
constexpr int kJpegQuality = 90;

// Flattens the canvas onto a black backdrop. It then hands writePicture both the encoded JPEG
// bytes and the flat image they came from.
void writeStage(GameFolder& game, const std::string& path, const Canvas& canvas) {
  RgbImage image = flatten(canvas, {0, 0, 0});
  game.writePicture(path, encodeJpeg(image, kJpegQuality), image);
}

// Fills one trapezoid along the segment from (x0,y0) to (x1,y1), w0 wide at the start and w1 wide
// at the end. The fill fades from alpha to fully transparent along the segment. (nx,ny) is the
// unit normal, and each corner is shifted half a width along it. For example, from (0,0) to
// (0,100): len=100, nx=-1, ny=0, so w0=10 puts the start corners at (-5,0) and (5,0). The two
// points must differ, because len is a divisor.
void beamLayer(cairo_t* cr, double x0, double y0, double x1, double y1, double w0, double w1, Rgb c,
               double alpha) {
  double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
  double nx = -dy / len, ny = dx / len;
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
  cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, alpha);
  cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
  cairo_move_to(cr, x0 + nx * w0 / 2, y0 + ny * w0 / 2);
  cairo_line_to(cr, x1 + nx * w1 / 2, y1 + ny * w1 / 2);
  cairo_line_to(cr, x1 - nx * w1 / 2, y1 - ny * w1 / 2);
  cairo_line_to(cr, x0 - nx * w0 / 2, y0 - ny * w0 / 2);
  cairo_close_path(cr);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  // The source keeps its own reference to the pattern, so it can be released right after the fill.
  cairo_pattern_destroy(p);
}

// Light falling in a widening beam with soft edges (layers of growing width).
void beam(cairo_t* cr, double x0, double y0, double x1, double y1, double w0, double w1, Rgb c,
          double alpha) {
  // Stacks five trapezoids, from half width to 1.15 times width, each at a quarter of alpha. The
  // core is covered by all five layers and the rim by only the widest. With alpha 0.16, each layer
  // adds 0.04, so the centre ends up much brighter than the fringe. The outermost layer also makes
  // the beam a little wider than w0 and w1.
  for (double k : {0.5, 0.7, 0.85, 1.0, 1.15})
    beamLayer(cr, x0, y0, x1, y1, w0 * k, w1 * k, c, alpha / 4);
}

// Stars fill only the top 80% of the rectangle, and their number grows with its area. A 220 x 320
// window gives 70400/900, which truncates to 78 stars.
void nightSky(cairo_t* cr, Random& rnd, double x, double y, double w, double h) {
  verticalGradient(cr, x, y, w, h, {{0, hex(0x0A0822)}, {0.6, hex(0x1E1650)}, {1, hex(0x4A2A6A)}});
  stars(cr, rnd, x, y, w, h * 0.8, int(w * h / 900), hex(0xFFF6E0));
}

// Builds the path but does not paint it. The top of a w x h rectangle is replaced by a half circle
// of radius w/2. Because y grows downward, sweeping from π to 2π passes over the top. This needs h
// of at least w/2.
void archPath(cairo_t* cr, double x, double y, double w, double h) {
  cairo_move_to(cr, x, y + h);
  cairo_line_to(cr, x, y + w / 2);
  cairo_arc(cr, x + w / 2, y + w / 2, w / 2, M_PI, 2 * M_PI);
  cairo_line_to(cr, x + w, y + h);
  cairo_close_path(cr);
}

// Draws 25 board lines, i from -12 to 12. They are 30 px apart at the top edge and 110 px apart at
// the bottom, so they fan out from above the centre. All of them go into one path and are stroked
// once.
void floorBoards(cairo_t* cr, double top, Rgb wood) {
  verticalGradient(cr, 0, top, kW, kH - top, {{0, darker(wood, 0.3)}, {1, wood}});
  setColor(cr, darker(wood, 0.5));
  cairo_set_line_width(cr, 2);
  for (int i = -12; i <= 12; ++i) {
    cairo_move_to(cr, kW / 2.0 + i * 30, top);
    cairo_line_to(cr, kW / 2.0 + i * 110, kH);
  }
  cairo_stroke(cr);
}

void hostRoom(Canvas& c, bool night) {
  cairo_t* cr = c.cr();
  // The day and night variants use different seeds. Their bricks, stars and shelves therefore
  // differ in detail even though the layout is the same.
  Random rnd(night ? 0x5702 : 0x5701);
  brickWall(cr, 0, 0, kW, 440, hex(0x3A2430), hex(0x7A4650), rnd);
  // the big window behind the host
  archPath(cr, 258, 30, 220, 320);
  // The clip keeps the sky, moon and tower inside the arch. Restoring lifts the clip before the
  // frame and mullions are drawn.
  cairo_save(cr);
  cairo_clip_preserve(cr);
  nightSky(cr, rnd, 258, 30, 220, 320);
  moon(cr, 400, 110, 34, hex(0xFFF0C0));
  tower(cr, 300, 350, 26, 150, hex(0x1A1030), true);
  cairo_restore(cr);
  setColor(cr, hex(0x5A3620));
  cairo_set_line_width(cr, 14);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 6);
  // The mullions cross at the window's centre line, x = 258 + 220/2 = 368, and span the full width
  // from 258 to 478.
  cairo_move_to(cr, 368, 30);
  cairo_line_to(cr, 368, 350);
  cairo_move_to(cr, 258, 180);
  cairo_line_to(cr, 478, 180);
  cairo_stroke(cr);
  // The sill overhangs the window by 18 px on each side: 258 - 18 = 240 and 478 + 18 = 496. The
  // window's bottom edge, at 30 + 320 = 350, lies on it.
  cairo_rectangle(cr, 240, 346, 256, 18);
  setColor(cr, hex(0x6B4226));
  cairo_fill(cr);
  // The shelves mirror each other: the left one starts 14 px from the left edge, and the right one
  // ends at 512 + 210 = 722, also 14 px from the right edge.
  bookshelf(cr, 14, 40, 210, 420, rnd);
  bookshelf(cr, 512, 40, 210, 420, rnd);
  // The floor starts at y = 440, where the 440-tall brick wall ends.
  floorBoards(cr, 440, hex(0x6A4428));
  // rug
  cairo_save(cr);
  cairo_translate(cr, kW / 2.0, 500);
  // Scaling a circle of radius 250 gives a 500 x 110 ellipse. The stroke happens under the same
  // scale, so the 12 px border thins to about 2.6 px at the top and bottom.
  cairo_scale(cr, 1, 0.22);
  cairo_arc(cr, 0, 0, 250, 0, 2 * M_PI);
  setColor(cr, hex(0x6A2050));
  cairo_fill_preserve(cr);
  setColor(cr, hex(0xE0B050));
  cairo_set_line_width(cr, 12);
  cairo_stroke(cr);
  cairo_restore(cr);
  candle(cr, 270, 346, 0.9);
  candle(cr, 466, 346, 0.9);
  candle(cr, 120, 125, 0.7);
  candle(cr, 620, 212, 0.7);
  // a hanging lantern
  for (double lx : {150.0, 586.0}) {
    setColor(cr, hex(0x2A1A10));
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, lx, 0);
    cairo_line_to(cr, lx, 30);
    cairo_stroke(cr);
    radialGlow(cr, lx, 46, night ? 70 : 110, hex(0xFFC060), night ? 0.35 : 0.55);
    roundedRect(cr, lx - 12, 30, 24, 32, 6);
    setColor(cr, hex(0xFFD98A));
    cairo_fill(cr);
  }
  if (night) {
    // moonlight and a darker room, so white credits read well
    cairo_rectangle(cr, 0, 0, kW, kH);
    setColor(cr, hex(0x0A0820), 0.55);
    cairo_fill(cr);
    beam(cr, 400, 110, 368, 544, 60, 460, hex(0xA0B8FF), 0.16);
    vignette(cr, kW, kH, 0.75);
  } else {
    radialGlow(cr, kW / 2.0, 250, 420, hex(0xFFB070), 0.18);
    vignette(cr, kW, kH, 0.55);
  }
}

void titleScene(Canvas& c) {
  cairo_t* cr = c.cr();
  Random rnd(0x717E);
  verticalGradient(
      cr, 0, 0, kW, 460,
      {{0, hex(0x0A0620)}, {0.45, hex(0x26134E)}, {0.78, hex(0x6C2A6C)}, {1, hex(0xD8687A)}});
  stars(cr, rnd, 0, 0, kW, 330, 260, hex(0xFFF4E0));
  moon(cr, 560, 140, 72, hex(0xFFEFC4));
  for (int i = 0; i < 4; ++i) {  // thin clouds across the moon
    cairo_save(cr);
    // The cloud paths are built under a flattening scale. They are filled only after restore: the
    // path keeps its flattened shape, but the fill uses the normal matrix. The same pattern is
    // used for every flattened ellipse in the file.
    cairo_translate(cr, 420 + i * 90 - rnd.uniform() * 40, 170 + i * 34);
    cairo_scale(cr, 1, 0.16);
    cairo_arc(cr, 0, 0, 130 + rnd.uniform() * 60, 0, 2 * M_PI);
    cairo_restore(cr);
    setColor(cr, hex(0x3A2050), 0.45);
    cairo_fill(cr);
  }
  hills(cr, 420, kW, 70, hex(0x2A1640), rnd);
  hills(cr, 470, kW, 40, hex(0x150A22), rnd);
  // the tower on its crag
  cairo_move_to(cr, 520, 470);
  cairo_curve_to(cr, 560, 400, 640, 400, 690, 470);
  setColor(cr, hex(0x0E0616));
  cairo_fill(cr);
  tower(cr, 605, 430, 74, 320, hex(0x0E0616), true);
  bats(cr, rnd, 470, 60, 240, 140, 9, hex(0x120818));
  cairo_rectangle(cr, 0, 500, kW, 44);
  setColor(cr, hex(0x0E0616));
  cairo_fill(cr);

  // the title
  radialGlow(cr, 270, 150, 230, hex(0xFF70C0), 0.3);
  TextStyle logo;
  logo.family = "IPAPMincho";
  logo.size = 104;
  logo.bold = true;
  logo.color = hex(0xFFF6C0);
  logo.color2 = hex(0xE09A2A);
  logo.gradient = true;
  logo.outline = 6;
  logo.outlineColor = hex(0x2A0A30);
  logo.shadow = 5;
  logo.align = Align::Centre;
  logo.letterSpacing = 6;
  drawText(cr, "ゼルマナ", 270, 70, logo);
  // Copies the logo style, so only the size, outline, shadow and spacing differ.
  TextStyle vol = logo;
  vol.size = 30;
  vol.outline = 3;
  vol.shadow = 2;
  vol.letterSpacing = 2;
  drawText(cr, "Vol.1", 440, 44, vol);
  TextStyle sub;
  sub.family = "IPAPMincho";
  sub.size = 30;
  sub.bold = true;
  sub.color = hex(0xF4E6FF);
  sub.outline = 3;
  sub.outlineColor = hex(0x2A0A30);
  sub.align = Align::Centre;
  drawText(cr, "～塔の上の小悪魔～", 270, 206, sub);
  sparkle(cr, 92, 88, 16, hex(0xFFE0A0));
  sparkle(cr, 458, 196, 12, hex(0xFFE0A0));

  TextStyle press;
  press.family = "MotoyaLMaru";
  press.size = 22;
  press.color = hex(0xFFFFFF);
  press.outline = 2;
  press.outlineColor = hex(0x3A1050);
  press.align = Align::Centre;
  drawText(cr, "キーを押してください", kW / 2.0, 470, press);
  TextStyle small = press;
  small.size = 14;
  small.outline = 0;
  small.color = hex(0xC8B8D8);
  drawText(cr, kCopyrightLine, kW / 2.0, 514, small);
}

void menuBackground(Canvas& c) {
  cairo_t* cr = c.cr();
  Random rnd(0x3E20);
  verticalGradient(cr, 0, 0, kW, kH,
                   {{0, hex(0x120A2A)}, {0.5, hex(0x3A1C5E)}, {1, hex(0x1C0E30)}});
  stars(cr, rnd, 0, 0, kW, 420, 180, hex(0xF0E6FF));
  radialGlow(cr, kW / 2.0, 280, 380, hex(0x8A60E0), 0.28);
  magicCircle(cr, kW / 2.0, 290, 250, hex(0xC8B0FF), 0.22);
  cairo_save(cr);
  cairo_translate(cr, kW / 2.0, 290);
  // The second circle turns about the same centre as the first. Because of the translate, it is
  // drawn at the origin.
  cairo_rotate(cr, 0.3);
  magicCircle(cr, 0, 0, 150, hex(0xC8B0FF), 0.16);
  cairo_restore(cr);
  // a crescent moon
  cairo_arc(cr, 660, 72, 34, 0, 2 * M_PI);
  setColor(cr, hex(0xFFF0C8));
  cairo_fill(cr);
  cairo_arc(cr, 674, 62, 30, 0, 2 * M_PI);
  setColor(cr, hex(0x160C30));
  cairo_fill(cr);
  // the spires of the demon town along the bottom
  Rgb town = hex(0x0E0818);
  // Fourteen spires placed 56 px apart span 0 to 728, plus up to 10 px of jitter. Each spire draws
  // four values from rnd, and every scene's rnd is shared across its calls. Adding or reordering
  // any draw therefore changes every random detail that follows it, such as the bats.
  for (int i = 0; i < 14; ++i) {
    double x = i * 56 + rnd.range(-10, 10), h = rnd.range(50, 130);
    tower(cr, x, kH, rnd.range(26, 44), h, town, rnd.uniform() < 0.6);
  }
  // This strip hides the spire bases where they meet the bottom edge.
  cairo_rectangle(cr, 0, 520, kW, 24);
  setColor(cr, town);
  cairo_fill(cr);
  bats(cr, rnd, 40, 330, 660, 80, 6, hex(0x0E0818));
}

void lockedRoom(Canvas& c) {
  cairo_t* cr = c.cr();
  Random rnd(0xD511);
  brickWall(cr, 0, 0, kW, 430, hex(0x202030), hex(0x4A4A60), rnd);
  floorBoards(cr, 430, hex(0x4A3424));
  // a small barred window, high up, with moonlight falling in
  roundedRect(cr, 90, 50, 110, 90, 8);
  cairo_save(cr);
  cairo_clip_preserve(cr);
  nightSky(cr, rnd, 90, 50, 110, 90);
  moon(cr, 170, 80, 16, hex(0xFFF0C0));
  cairo_restore(cr);
  setColor(cr, hex(0x2A2020));
  cairo_set_line_width(cr, 8);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 5);
  // The bars divide the 110-wide window: the middle bar is at its centre, 145, and the others are
  // 28 px to either side.
  for (double bx : {117.0, 145.0, 173.0}) {
    cairo_move_to(cr, bx, 50);
    cairo_line_to(cr, bx, 140);
  }
  cairo_stroke(cr);
  // The moonbeam starts at the window's centre point, (145,95).
  beam(cr, 145, 95, 360, 520, 90, 300, hex(0xC0D0FF), 0.22);
  // the door, just opened: warm light spills in from the stairs
  cairo_rectangle(cr, 600, 150, 136, 290);
  setColor(cr, hex(0xFFC070));
  cairo_fill(cr);
  radialGlow(cr, 680, 300, 260, hex(0xFFB050), 0.45);
  // The open door leaf is a trapezoid hinged on the frame's left edge at x = 600. Its far edge, at
  // x = 540, is taller (120 to 470), which suggests it has swung toward the viewer.
  cairo_move_to(cr, 600, 150);
  cairo_line_to(cr, 540, 120);
  cairo_line_to(cr, 540, 470);
  cairo_line_to(cr, 600, 440);
  cairo_close_path(cr);
  setColor(cr, hex(0x5A3A22));
  cairo_fill_preserve(cr);
  setColor(cr, hex(0x2A1A10));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  setColor(cr, hex(0x2A1A10));
  cairo_set_line_width(cr, 6);
  cairo_rectangle(cr, 600, 150, 136, 290);
  cairo_stroke(cr);
  beam(cr, 640, 440, 420, 544, 120, 340, hex(0xFFC070), 0.3);
  // a little bed and a candle stub
  roundedRect(cr, 40, 380, 180, 70, 10);
  setColor(cr, hex(0x6A4A32));
  cairo_fill(cr);
  roundedRect(cr, 46, 360, 168, 34, 14);
  setColor(cr, hex(0xD8C8E8));
  cairo_fill(cr);
  candle(cr, 470, 470, 0.8);
  // The vignette is applied before the chain, figure and bottle, so those are drawn over it and
  // not darkened.
  vignette(cr, kW, kH, 0.6);
  Look girl = storyGirlLook();
  girl.expression = Expression::Surprised;
  girl.pose = Pose::HandsTogether;
  // the chain of her ankle fetter, running to a ring in the wall
  cairo_arc(cr, 250, 425, 12, 0, 2 * M_PI);
  setColor(cr, hex(0x6A6A78));
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  for (int i = 0; i < 9; ++i) {
    // Nine links run from the ring's bottom point, (250, 425+12), to (335,518) at the fetter. The
    // sin term sags the middle: at t = 0.5 the link sits at x = 292.5, y = 477.5 + 22 = 499.5.
    double t = i / 8.0;
    double x = 250 + (335 - 250) * t, y = 437 + (518 - 437) * t + 22 * std::sin(t * M_PI);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // Links alternate between two tilts and are flattened to 0.55, so neighbouring links look
    // interlocked.
    cairo_rotate(cr, i % 2 ? 0.9 : -0.3);
    cairo_scale(cr, 1, 0.55);
    cairo_arc(cr, 0, 0, 7, 0, 2 * M_PI);
    cairo_restore(cr);
    setColor(cr, hex(0x7A7A88));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  }
  drawFigure(cr, girl, 360, 536, 440);
  // the fetter itself, and the potion bottle broken at her feet
  roundedRect(cr, 320, 506, 32, 12, 4);
  fillOutlined(cr, hex(0x8A8A98), hex(0x3A3A48), 2);
  cairo_save(cr);
  cairo_translate(cr, 440, 520);
  cairo_scale(cr, 1, 0.3);
  cairo_arc(cr, 0, 0, 44, 0, 2 * M_PI);
  cairo_restore(cr);
  setColor(cr, hex(0x60E0C0), 0.6);
  cairo_fill(cr);
  radialGlow(cr, 440, 516, 50, hex(0x80FFE0), 0.5);
  cairo_move_to(cr, 420, 520);
  cairo_line_to(cr, 428, 500);
  cairo_line_to(cr, 440, 508);
  cairo_line_to(cr, 446, 496);
  cairo_line_to(cr, 456, 520);
  cairo_close_path(cr);
  fillOutlined(cr, hex(0xB0E8F0), hex(0x4A8A9A), 1.5);
}

void happyEnding(Canvas& c) {
  cairo_t* cr = c.cr();
  Random rnd(0x4A99);
  verticalGradient(
      cr, 0, 0, kW, 440,
      {{0, hex(0x5AA8E8)}, {0.55, hex(0xA8D4F0)}, {0.85, hex(0xFFD8B0)}, {1, hex(0xFFB090)}});
  radialGlow(cr, 130, 360, 260, hex(0xFFF0B0), 0.8);
  cairo_arc(cr, 130, 360, 46, 0, 2 * M_PI);
  setColor(cr, hex(0xFFF8D8));
  cairo_fill(cr);
  // Twelve rays are spaced π/6 (30°) apart and offset by 0.2 rad. At 700 px long they run past
  // every edge of the frame from the sun at (130,360).
  for (int i = 0; i < 12; ++i)  // the sun's rays
    beam(cr, 130, 360, 130 + 700 * std::cos(i * M_PI / 6 + 0.2),
         360 + 700 * std::sin(i * M_PI / 6 + 0.2), 4, 90, hex(0xFFF4C0), 0.18);
  for (int i = 0; i < 6; ++i) {  // clouds
    double cx = rnd.range(200, 720), cy = rnd.range(60, 300);
    for (int k = 0; k < 4; ++k) {
      // Each cloud is four overlapping puffs 28 px apart, with every second puff raised 14 px.
      cairo_arc(cr, cx + k * 28, cy - (k % 2) * 14, 26 + rnd.uniform() * 12, 0, 2 * M_PI);
      setColor(cr, hex(0xFFF2F0), 0.8);
      cairo_fill(cr);
    }
  }
  hills(cr, 430, kW, 50, hex(0x7AA870), rnd);
  // the parapet of the tower's top
  cairo_rectangle(cr, 0, 420, kW, 124);
  setColor(cr, hex(0x8A8090));
  cairo_fill(cr);
  for (int i = 0; i < 9; ++i) {
    // The nine merlons repeat every 92 px. The last one, at 726, runs past the right edge, and
    // each reaches 10 px down into the wall top at y = 420.
    cairo_rectangle(cr, i * 92 - 10, 380, 56, 50);
    setColor(cr, hex(0x9A90A0));
    cairo_fill_preserve(cr);
    setColor(cr, hex(0x5A5060));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  }
  setColor(cr, hex(0x5A5060));
  cairo_set_line_width(cr, 2);
  // The mortar lines fall at 440, 466, 492 and 518. The next step, 544, equals kH and is excluded.
  for (double y = 440; y < kH; y += 26) {
    cairo_move_to(cr, 0, y);
    cairo_line_to(cr, kW, y);
  }
  cairo_stroke(cr);
  Look girl = storyGirlLook();
  girl.expression = Expression::Happy;
  girl.pose = Pose::Cheer;
  drawFigure(cr, girl, 380, 536, 440);
  for (int i = 0; i < 18; ++i)
    sparkle(cr, rnd.range(40, 700), rnd.range(30, 380), rnd.range(5, 12), hex(0xFFF0A0), 0.9);
  hearts(cr, rnd, 60, 40, 620, 320, 10, hex(0xFF7AA8), 0.8);
}

void devilHall(Canvas& c) {
  cairo_t* cr = c.cr();
  Random rnd(0xDE71);
  verticalGradient(cr, 0, 0, kW, kH,
                   {{0, hex(0x12040C)}, {0.6, hex(0x3A0A1E)}, {1, hex(0x1A0410)}});
  // the red moon in a rose window
  radialGlow(cr, kW / 2.0, 170, 300, hex(0xFF3040), 0.35);
  cairo_arc(cr, kW / 2.0, 170, 130, 0, 2 * M_PI);
  setColor(cr, hex(0x7A0E1E));
  cairo_fill(cr);
  moon(cr, kW / 2.0, 170, 100, hex(0xE8403A));
  setColor(cr, hex(0x14040A));
  cairo_set_line_width(cr, 8);
  cairo_arc(cr, kW / 2.0, 170, 130, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 5);
  // Twelve spokes are spaced 30° apart, running from the hub circle (r 40) to the rim (r 130).
  // They share one stroke.
  for (int i = 0; i < 12; ++i) {
    double a = i * M_PI / 6;
    cairo_move_to(cr, kW / 2.0 + 40 * std::cos(a), 170 + 40 * std::sin(a));
    cairo_line_to(cr, kW / 2.0 + 130 * std::cos(a), 170 + 130 * std::sin(a));
  }
  cairo_stroke(cr);
  cairo_arc(cr, kW / 2.0, 170, 40, 0, 2 * M_PI);
  cairo_stroke(cr);
  // pillars
  for (double px : {40.0, 160.0, 576.0, 696.0}) {
    cairo_rectangle(cr, px - 34, 0, 68, kH);
    cairo_pattern_t* p = cairo_pattern_create_linear(px - 34, 0, px + 34, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.05, 0.01, 0.03);
    cairo_pattern_add_color_stop_rgb(p, 0.4, 0.32, 0.08, 0.14);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.06, 0.01, 0.03);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  }
  // floor, carpet and a glowing circle
  verticalGradient(cr, 0, 440, kW, 104, {{0, hex(0x200610)}, {1, hex(0x40101E)}});
  cairo_move_to(cr, kW / 2.0 - 60, 440);
  cairo_line_to(cr, kW / 2.0 + 60, 440);
  cairo_line_to(cr, kW / 2.0 + 180, kH);
  cairo_line_to(cr, kW / 2.0 - 180, kH);
  cairo_close_path(cr);
  setColor(cr, hex(0x8A1026));
  cairo_fill(cr);
  cairo_save(cr);
  // Flattening by 0.25 turns the 300-radius circle into a 600 x 150 ellipse lying on the floor.
  cairo_translate(cr, kW / 2.0, 500);
  cairo_scale(cr, 1, 0.25);
  magicCircle(cr, 0, 0, 300, hex(0xFF5060), 0.6);
  cairo_restore(cr);
  for (int i = 0; i < 40; ++i) {  // embers
    double ex = rnd.range(0, kW), ey = rnd.range(0, kH);
    radialGlow(cr, ex, ey, rnd.range(3, 8), hex(0xFF8040), 0.8);
  }
  Look lady = devilLadyLook();
  drawFigure(cr, lady, kW / 2.0, 760, 700);
  // a spell gathering over her raised hand
  radialGlow(cr, 540, 58, 90, hex(0xFF4080), 0.6);
  radialGlow(cr, 540, 58, 30, hex(0xFFE0F0), 0.9);
  // The angle step of 1.05 rad times six is about 6.3, just over a full turn. This puts six
  // sparkles around an ellipse 40 by 34 px about the spell.
  for (int i = 0; i < 6; ++i)
    sparkle(cr, 540 + 40 * std::cos(i * 1.05), 58 + 34 * std::sin(i * 1.05), 6, hex(0xFFB0D0));
  vignette(cr, kW, kH, 0.6);
}

}  // namespace

void writeScenery(GameFolder& game) {
  // Each background and event picture: its game path and the scene drawn on it.
  struct Stage {
    const char* path;
    void (*draw)(Canvas&);
  };
  // Lambdas without captures convert to plain function pointers, which lets the two room variants
  // share hostRoom with the night flag fixed.
  static const Stage stages[] = {
      {"graphic/background/menu.dsj", menuBackground},
      {"graphic/background/S_Storage1.dsj", [](Canvas& c) { hostRoom(c, false); }},
      {"graphic/background/S_Storage2.dsj", [](Canvas& c) { hostRoom(c, true); }},
      {"graphic/event/title.dsj", titleScene},
      {"graphic/event/Devil1.dsj", devilHall},
      {"graphic/event/Devil_S_1_1.dsj", lockedRoom},
      {"graphic/event/Devil_S_1_2.dsj", happyEnding},
  };
  for (const Stage& stage : stages) {
    // A new canvas is made for every stage, so no drawing state or path carries over from one
    // picture to the next.
    Canvas c(kW, kH);
    stage.draw(c);
    writeStage(game, stage.path, c);
  }
}

}  // namespace sample
