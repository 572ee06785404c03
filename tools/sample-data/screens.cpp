// The menu artwork: the main-menu and sub-menu panels, the main-menu title, the advance
// button, the key-help bars, the collection banners and the copyright notice. All BMP.
#include <cmath>

#include "art.h"
#include "cast.h"
#include "game.h"

namespace sample {

namespace {

// Flattens the canvas with black passed as the colour, then hands writePicture both the 24-bit BMP
// bytes and the image. Every asset below is saved through here.
void writeBmp(GameFolder& game, const std::string& path, const Canvas& canvas) {
  RgbImage image = flatten(canvas, {0, 0, 0});
  game.writePicture(path, encodeBmp24(image), image);
}

// The base label look: bold white centred text with a 2.5-wide dark outline. Callers copy it and
// switch off bold or the outline for secondary lines.
TextStyle labelStyle(double size) {
  TextStyle s;
  s.family = "MotoyaLMaru";
  s.size = size;
  s.bold = true;
  s.color = {1, 1, 1};
  s.outline = 2.5;
  s.outlineColor = hex(0x2A1038);
  s.align = Align::Centre;
  return s;
}

// A panel's ground, gold border and label band.
void panel(cairo_t* cr, double x, Rgb top, Rgb bottom, const std::string& label,
           const std::string& sub, double labelSize = 19) {
  // Each panel is a 128×192 column starting at x. The clip keeps the gradient and border from
  // spilling into a neighbouring panel, and the final restore drops it.
  cairo_save(cr);
  cairo_rectangle(cr, x, 0, 128, 192);
  cairo_clip(cr);
  verticalGradient(cr, x, 0, 128, 192, {{0, top}, {1, bottom}});
  roundedRect(cr, x + 6, 132, 116, 54, 8);
  setColor(cr, hex(0x1A0A24), 0.72);
  cairo_fill(cr);
  // With no sub-line the label moves down from 135 to 145 so it sits nearer the middle of the
  // band, which spans 132–186.
  drawText(cr, label, x + 64, sub.empty() ? 145 : 135, labelStyle(labelSize));
  if (!sub.empty()) {
    TextStyle s = labelStyle(13);
    s.bold = false;
    s.outline = 0;
    s.color = hex(0xF2D27A);
    drawText(cr, sub, x + 64, 162, s);
  }
  // The 2.5 inset keeps the 3-wide gold stroke (covering 1–4) inside the clip. The second, 1-wide
  // line at 6.5 falls exactly on one pixel column.
  roundedRect(cr, x + 2.5, 2.5, 123, 187, 9);
  setColor(cr, hex(0xE8C060));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  roundedRect(cr, x + 6.5, 6.5, 115, 179, 6);
  setColor(cr, hex(0xFFF0C0), 0.6);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// A gilded picture frame holding a character's head and shoulders.
void portraitFrame(cairo_t* cr, double cx, double cy, const Look& look, Rgb backdrop) {
  // An 84×100 frame centred on (cx, cy). The rounded path is built before the save so it can serve
  // as both the clip and the outline.
  double w = 84, h = 100;
  roundedRect(cr, cx - w / 2, cy - h / 2, w, h, 10);
  cairo_save(cr);
  // clip_preserve keeps the path current through the restore, so the gold stroke below follows the
  // same shape. Because the clip is undone by then, the stroke's outer half is not cut off.
  cairo_clip_preserve(cr);
  verticalGradient(cr, cx - w / 2, cy - h / 2, w, h, {{0, lighter(backdrop, 0.3)}, {1, backdrop}});
  drawBust(cr, look, cx, cy - 2, 27);
  cairo_restore(cr);
  setColor(cr, hex(0xD8A840));
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  // This dark rim sits 2.5 outside the frame, on the outer edge of the 5-wide gold stroke.
  roundedRect(cr, cx - w / 2 - 2.5, cy - h / 2 - 2.5, w + 5, h + 5, 12);
  setColor(cr, hex(0x7A5018));
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
}

// Draws a glow, then the box body, then a lid 12 wider than the body, then a ribbon strip running
// from the lid top (cy-26) to the body bottom (cy+40). Two bow loops go on top.
void giftBox(cairo_t* cr, double cx, double cy) {
  Rgb box = hex(0x8A3AC8), ribbon = hex(0xF2D27A);
  radialGlow(cr, cx, cy, 70, hex(0xFFF0B0), 0.6);
  cairo_rectangle(cr, cx - 34, cy - 10, 68, 50);
  fillGradientOutlined(cr, lighter(box, 0.2), darker(box, 0.2), cy - 10, cy + 40, darker(box, 0.5),
                       2);
  cairo_rectangle(cr, cx - 40, cy - 26, 80, 18);
  fillGradientOutlined(cr, lighter(box, 0.35), box, cy - 26, cy - 8, darker(box, 0.5), 2);
  cairo_rectangle(cr, cx - 7, cy - 26, 14, 66);
  fillOutlined(cr, ribbon, darker(ribbon, 0.4), 1.5);
  // s = -1 and 1 mirror each bow loop about cx. Each loop starts at the ribbon's top centre and
  // closes back to it.
  for (double s : {-1.0, 1.0}) {
    cairo_move_to(cr, cx, cy - 26);
    cairo_curve_to(cr, cx + s * 10, cy - 52, cx + s * 36, cy - 48, cx + s * 22, cy - 28);
    cairo_close_path(cr);
    fillOutlined(cr, ribbon, darker(ribbon, 0.4), 1.5);
  }
  sparkle(cr, cx - 40, cy - 40, 8, hex(0xFFFFFF));
  sparkle(cr, cx + 42, cy - 20, 6, hex(0xFFFFFF));
  sparkle(cr, cx + 30, cy + 44, 5, hex(0xFFFFFF));
}

// Both rollers at cy±44 straddle the paper's top and bottom edges at cy±40, so they hide the
// sheet's ends.
void scroll(cairo_t* cr, double cx, double cy) {
  Rgb paper = hex(0xF4E6C0);
  cairo_rectangle(cr, cx - 30, cy - 40, 60, 80);
  fillGradientOutlined(cr, lighter(paper, 0.3), paper, cy - 40, cy + 40, hex(0x8A6A3A), 1.5);
  for (double y : {cy - 44.0, cy + 44.0}) {
    roundedRect(cr, cx - 38, y - 6, 76, 12, 6);
    fillGradientOutlined(cr, hex(0xC89A50), hex(0x8A5A20), y - 6, y + 6, hex(0x5A3A10), 1.5);
  }
  setColor(cr, hex(0x6A5A4A));
  cairo_set_line_width(cr, 2);
  for (int i = 0; i < 6; ++i) {
    double y = cy - 28 + i * 11, half = i % 3 == 0 ? 12 : 20;
    cairo_move_to(cr, cx - half, y);
    cairo_line_to(cr, cx + half, y);
  }
  cairo_stroke(cr);
  starPath(cr, cx + 26, cy - 40, 12, 5, 5);
  fillOutlined(cr, hex(0xFFE070), hex(0xA07010), 1.2);
}

void easel(cairo_t* cr, double cx, double cy) {
  Rgb wood = hex(0x9A6A3A);
  setColor(cr, darker(wood, 0.3));
  cairo_set_line_width(cr, 5);
  cairo_move_to(cr, cx - 30, cy + 50);
  cairo_line_to(cr, cx - 8, cy - 48);
  cairo_move_to(cr, cx + 30, cy + 50);
  cairo_line_to(cr, cx + 8, cy - 48);
  cairo_move_to(cr, cx, cy - 40);
  cairo_line_to(cr, cx, cy + 54);
  cairo_stroke(cr);
  cairo_rectangle(cr, cx - 34, cy - 40, 68, 54);
  fillOutlined(cr, hex(0xFFFDF6), hex(0x5A4A3A), 2);
  // The clip is 1 inside the canvas rectangle, so the gradient and doodle leave the outline drawn
  // above visible. The ledge comes after the restore so it overlaps the canvas's bottom edge at
  // cy+14.
  cairo_save(cr);
  cairo_rectangle(cr, cx - 33, cy - 39, 66, 52);
  cairo_clip(cr);
  verticalGradient(cr, cx - 33, cy - 39, 66, 52, {{0, hex(0xCDE6FF)}, {1, hex(0xFFE2F0)}});
  Look doodle = storyGirlLook();
  doodle.expression = Expression::Happy;
  drawBust(cr, doodle, cx, cy - 8, 14);
  cairo_restore(cr);
  cairo_rectangle(cr, cx - 40, cy + 14, 80, 6);
  fillOutlined(cr, wood, darker(wood, 0.5), 1);
  // A copy of the label style recoloured cyan on a dark blue outline.
  TextStyle ai = labelStyle(22);
  ai.color = hex(0x7AF0FF);
  ai.outlineColor = hex(0x103050);
  drawText(cr, "AI", cx + 34, cy - 62, ai);
  // brush
  cairo_move_to(cr, cx - 52, cy + 44);
  cairo_line_to(cr, cx - 24, cy + 4);
  setColor(cr, hex(0x6A3A1A));
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  cairo_arc(cr, cx - 22, cy + 1, 4, 0, 2 * M_PI);
  setColor(cr, hex(0xE8487A));
  cairo_fill(cr);
}

// Three cards, each drawn in its own translated and rotated space. For i = 0, 1, 2 the offsets are
// -12, 0, +12 and the angles -0.22, 0, +0.22 radians, fanning them out. Later cards cover earlier
// ones.
void cardStack(cairo_t* cr, double cx, double cy) {
  const Look looks[] = {storyGirlLook(), hostLook(), devilLadyLook()};
  const Rgb grounds[] = {hex(0xFFC8E0), hex(0xC8D8FF), hex(0xF0C0C8)};
  for (int i = 0; i < 3; ++i) {
    cairo_save(cr);
    cairo_translate(cr, cx - 12 + i * 12, cy + 4);
    cairo_rotate(cr, (i - 1) * 0.22);
    roundedRect(cr, -24, -34, 48, 64, 4);
    // This inner save/clip limits the gradient and bust to the card. Its restore leaves the card
    // path current for the 3-wide white edge and the 1-wide grey line drawn over it.
    cairo_save(cr);
    cairo_clip_preserve(cr);
    verticalGradient(cr, -24, -34, 48, 64, {{0, lighter(grounds[i], 0.4)}, {1, grounds[i]}});
    Look l = looks[i];
    l.expression = Expression::Happy;
    // Looks flagged mature are drawn at bust size 13, the others at 12.
    drawBust(cr, l, 0, -8, l.mature ? 13 : 12);
    cairo_restore(cr);
    setColor(cr, hex(0xFFFFFF));
    cairo_set_line_width(cr, 3);
    cairo_stroke_preserve(cr);
    setColor(cr, hex(0x8A7A9A));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  // a memory stick the cards go to
  roundedRect(cr, cx + 22, cy + 26, 28, 15, 4);
  // The stick is drawn after the loop, so it lies on top of the cards at the lower right.
  fillOutlined(cr, hex(0x3A7AE0), hex(0x1A3A70), 1.5);
  cairo_rectangle(cr, cx + 50, cy + 29, 7, 9);
  fillOutlined(cr, hex(0xD0D0D8), hex(0x6A6A7A), 1);
}

// A 512-wide strip of four 128-wide panels at x = 0, 128, 256 and 384. Each picture is centred at
// 64 + 128·k. A single seeded Random is passed to hearts, bats and stars in turn, so adding or
// reordering those calls changes the later scatterings.
void modePanels(GameFolder& game) {
  Canvas c(512, 192);
  cairo_t* cr = c.cr();
  Random rnd(0x30DE);
  panel(cr, 0, hex(0xFBD6EA), hex(0xB27AD0), "コレクション", "通常版", 17);
  hearts(cr, rnd, 8, 6, 112, 40, 5, hex(0xFF6FA8), 0.7);
  Look girl = storyGirlLook();
  girl.expression = Expression::Happy;
  portraitFrame(cr, 64, 72, girl, hex(0xFFB8D8));

  panel(cr, 128, hex(0x7A1430), hex(0x1E0410), "コレクション", "大人版", 17);
  bats(cr, rnd, 136, 8, 110, 30, 3, hex(0x12040A));
  portraitFrame(cr, 192, 72, devilLadyLook(), hex(0x5A0A20));

  panel(cr, 256, hex(0xFFF0B8), hex(0xD89A38), "おまけ", "ミルテのお部屋");
  giftBox(cr, 320, 80);

  panel(cr, 384, hex(0x34469A), hex(0x0E1232), "スタッフ", "クレジット");
  stars(cr, rnd, 390, 8, 116, 110, 30, hex(0xFFF4D0));
  scroll(cr, 448, 72);
  writeBmp(game, "charact/mode.dsg", c);
}

// The same layout as modePanels, with three panels on a 384-wide canvas and its own seeded Random.
void subModePanels(GameFolder& game) {
  Canvas c(384, 192);
  cairo_t* cr = c.cr();
  Random rnd(0x5B0D);
  panel(cr, 0, hex(0xE4D4FF), hex(0x8A60C8), "ミルテの挨拶", "", 17);
  Look host = hostLook();
  host.expression = Expression::Wink;
  portraitFrame(cr, 64, 72, host, hex(0xB8A0E8));

  panel(cr, 128, hex(0xD6F2FF), hex(0x4A90C8), "AI画像生成", "講座", 17);
  easel(cr, 192, 78);

  panel(cr, 256, hex(0xFFE0EC), hex(0xD0609A), "ブロマイド", "コピー", 17);
  hearts(cr, rnd, 262, 8, 116, 30, 4, hex(0xFFFFFF), 0.6);
  cardStack(cr, 314, 70);
  writeBmp(game, "charact/submode.dsg", c);
}

// A 256×96 title plate: a gradient ground, stars, a gold border, mirrored wings, a gradient-filled
// name and a plain subtitle.
void menuTitle(GameFolder& game) {
  Canvas c(256, 96);
  cairo_t* cr = c.cr();
  verticalGradient(cr, 0, 0, 256, 96, {{0, hex(0x3E1E64)}, {1, hex(0x140828)}});
  Random rnd(0x7171);
  stars(cr, rnd, 0, 0, 256, 96, 30, hex(0xFFF0D0));
  roundedRect(cr, 2.5, 2.5, 251, 91, 10);
  setColor(cr, hex(0xE8C060));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  for (double s : {-1.0, 1.0}) {  // little wings either side of the name
    // Wings are anchored at x = 28 and 228 (128 ± 100). s mirrors every control point, so the
    // right wing is the left one flipped.
    double x = 128 + s * 100, y = 38;
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x + s * 10, y - 14, x + s * 20, y - 10, x + s * 22, y - 16);
    cairo_curve_to(cr, x + s * 18, y, x + s * 12, y + 4, x + s * 8, y + 10);
    cairo_curve_to(cr, x + s * 6, y + 4, x + s * 3, y + 4, x, y);
    fillOutlined(cr, hex(0x6A3A9A), hex(0x2A1040), 1.2);
  }
  TextStyle name;
  name.family = "IPAPMincho";
  name.size = 48;
  name.bold = true;
  name.gradient = true;
  name.color = hex(0xFFF6C0);
  name.color2 = hex(0xE09A2A);
  name.outline = 3;
  name.outlineColor = hex(0x2A0A30);
  name.align = Align::Centre;
  name.letterSpacing = 3;
  drawText(cr, "ゼルマナ", 128, 4, name);
  TextStyle sub = labelStyle(16);
  sub.bold = false;
  sub.outline = 0;
  sub.color = hex(0xE8DAFF);
  drawText(cr, "― メインメニュー ―", 128, 68, sub);
  writeBmp(game, "charact/menu.dsg", c);
}

// A 32×32 icon on a black fill: a glow, then a downward triangle (6,9)–(26,9)–(16,25). Its
// gradient runs over the triangle's own height, 9 to 25.
void advanceButton(GameFolder& game) {
  Canvas c(32, 32);
  cairo_t* cr = c.cr();
  c.fill({0, 0, 0});
  radialGlow(cr, 16, 16, 16, hex(0xFFC860), 0.5);
  cairo_move_to(cr, 6, 9);
  cairo_line_to(cr, 26, 9);
  cairo_line_to(cr, 16, 25);
  cairo_close_path(cr);
  // Setting a round join before the outlined fill rounds the outline's three corners.
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  fillGradientOutlined(cr, hex(0xFFF4C0), hex(0xE08A20), 9, 25, hex(0x8A4A10), 1.5);
  sparkle(cr, 24, 8, 4, hex(0xFFFFFF));
  writeBmp(game, "charact/button.dsg", c);
}

// A key-help bar: key caps, each followed by what the key does here.
void helpBar(GameFolder& game, const std::string& path,
             const std::vector<std::pair<std::vector<std::string>, std::string>>& entries) {
  Canvas c(600, 48);
  cairo_t* cr = c.cr();
  verticalGradient(cr, 0, 0, 600, 48, {{0, hex(0x3A2060)}, {1, hex(0x1A0C30)}});
  roundedRect(cr, 1.5, 1.5, 597, 45, 8);
  setColor(cr, hex(0xE8C060));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  TextStyle key;
  key.family = "IPAPGothic";
  key.size = 14;
  key.bold = true;
  key.color = hex(0x2A1A3A);
  key.align = Align::Centre;
  TextStyle what = labelStyle(17);
  what.bold = false;
  what.outline = 0;
  what.align = Align::Left;
  // Space left after each action label, before the next entry's first key cap.
  const double gap = 28;
  // measure, then centre the whole line
  double total = 0;
  for (const auto& [keys, action] : entries) {
    for (const auto& k : keys) {
      double w = 0;
      measureText(cr, k, key, &w, nullptr);
      // Must match the cap width and the 4 spacing used in the drawing loop below. Otherwise the
      // line ends up off-centre.
      total += std::max(24.0, w + 12) + 4;
    }
    double w = 0;
    measureText(cr, action, what, &w, nullptr);
    total += 4 + w + gap;
  }
  // The last entry has no following gap. For example, a 10-wide key text gives a cap of max(24,
  // 22) = 24, while a 40-wide one gives 52. If total exceeds 600, x starts negative and both ends
  // are cut.
  total -= gap;
  double x = (600 - total) / 2;
  for (const auto& [keys, action] : entries) {
    for (const auto& k : keys) {
      double w = 0;
      measureText(cr, k, key, &w, nullptr);
      double capW = std::max(24.0, w + 12);
      roundedRect(cr, x, 11, capW, 26, 5);
      fillGradientOutlined(cr, hex(0xFFFFFF), hex(0xD6CCE4), 11, 37, hex(0x8A7AA0), 1.5);
      drawText(cr, k, x + capW / 2, 15, key);
      x += capW + 4;
    }
    x += 4;
    // drawText's return value is taken as the drawn width of the action, and the cursor advances
    // by it plus the gap.
    x += drawText(cr, action, x, 13, what) + gap;
  }
  writeBmp(game, path, c);
}

void banner(GameFolder& game, const std::string& path, Rgb ribbon, Rgb edge, const std::string& sub,
            uint64_t seed) {
  // A 240×64 ribbon banner. seed lets each banner scatter its stars differently.
  Canvas c(240, 64);
  cairo_t* cr = c.cr();
  verticalGradient(cr, 0, 0, 240, 64, {{0, hex(0x1A1238)}, {1, hex(0x2E1A4A)}});
  Random rnd(seed);
  stars(cr, rnd, 0, 0, 240, 64, 24, hex(0xFFF0D0));
  // a ribbon with folded, notched ends
  for (double s : {-1.0, 1.0}) {
    // Tails are anchored at 16 and 224. The left tail spans x 0–40 with its notch at 10, and the
    // right tail spans 200–240 with its notch at 230. They are drawn before the main band, which
    // starts at 22 and ends at 218, so the band covers their inner ends.
    double x = 120 + s * 104;
    cairo_move_to(cr, x - s * 24, 14);
    cairo_line_to(cr, x + s * 16, 14);
    cairo_line_to(cr, x + s * 6, 34);
    cairo_line_to(cr, x + s * 16, 54);
    cairo_line_to(cr, x - s * 24, 54);
    cairo_close_path(cr);
    fillOutlined(cr, darker(ribbon, 0.3), edge, 2);
  }
  cairo_move_to(cr, 22, 6);
  cairo_curve_to(cr, 80, 12, 160, 12, 218, 6);
  cairo_line_to(cr, 218, 50);
  cairo_curve_to(cr, 160, 56, 80, 56, 22, 50);
  cairo_close_path(cr);
  fillGradientOutlined(cr, lighter(ribbon, 0.25), darker(ribbon, 0.15), 6, 56, edge, 2.5);
  TextStyle t;
  t.family = "IPAPMincho";
  t.size = 26;
  t.bold = true;
  t.color = hex(0xFFF6D8);
  t.outline = 2.5;
  t.outlineColor = darker(edge, 0.3);
  t.align = Align::Centre;
  t.letterSpacing = 2;
  drawText(cr, "ギャラリー", 104, 10, t);
  TextStyle s = labelStyle(13);
  s.color = hex(0xF2D27A);
  s.outline = 1.5;
  s.outlineColor = darker(edge, 0.3);
  drawText(cr, sub, 186, 30, s);
  writeBmp(game, path, c);
}

void copyrightNotice(GameFolder& game) {
  Canvas c(736, 544);
  cairo_t* cr = c.cr();
  c.fill({0, 0, 0});
  // the maker's mark: a crescent moon with a devil's tail curling round it
  double cx = 368, cy = 150;
  radialGlow(cr, cx, cy, 120, hex(0x8050C0), 0.35);
  // The crescent is built in a group so that the CLEAR disc erases only the gold disc and not the
  // glow beneath. pop_group restores the state, so the operator is back to its earlier setting
  // before the paint.
  cairo_push_group(cr);
  cairo_arc(cr, cx, cy, 54, 0, 2 * M_PI);
  setColor(cr, hex(0xF2D27A));
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_arc(cr, cx + 22, cy - 14, 48, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
  cairo_move_to(cr, cx - 66, cy + 40);
  cairo_curve_to(cr, cx - 30, cy + 86, cx + 56, cy + 80, cx + 72, cy + 6);
  setColor(cr, hex(0xC81E3A));
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  // A spade-shaped tip closing at (cx+73, cy+4), just beyond where the tail stroke ends.
  cairo_move_to(cr, cx + 73, cy + 4);
  cairo_curve_to(cr, cx + 58, cy - 6, cx + 66, cy - 22, cx + 76, cy - 30);
  cairo_curve_to(cr, cx + 84, cy - 20, cx + 88, cy - 4, cx + 73, cy + 4);
  setColor(cr, hex(0xC81E3A));
  cairo_fill(cr);
  TextStyle brand;
  brand.family = "IPAPMincho";
  brand.size = 44;
  brand.bold = true;
  brand.color = hex(0xFFFFFF);
  brand.align = Align::Centre;
  brand.letterSpacing = 8;
  drawText(cr, "ケスラン", cx, 236, brand);
  TextStyle line;
  line.family = "IPAPGothic";
  line.size = 17;
  line.color = hex(0xC8C0D0);
  line.align = Align::Centre;
  const char* notes[] = {
      "この作品はフィクションです。",
      "登場する人物・団体・名称等は架空のものであり、実在のものとは関係ありません。",
      "本作品の画像・音楽・文章の無断転載を禁じます。"};
  double y = 330;
  for (const char* n : notes) {
    drawText(cr, n, cx, y, line);
    y += 30;
  }
  TextStyle copy = line;
  copy.size = 19;
  copy.color = hex(0xFFFFFF);
  drawText(cr, std::string(kCopyrightLine) + "  All Rights Reserved.", cx, 460, copy);
  writeBmp(game, "graphic/event/author.dsg", c);
}

}  // namespace

// Each generator runs once. A helpBar entry pairs a list of key-cap labels with the text for their
// action, and each banner gets its own colours, sub-label and star seed.
void writeScreens(GameFolder& game) {
  modePanels(game);
  subModePanels(game);
  menuTitle(game);
  advanceButton(game);
  helpBar(game, "charact/Choice.dsg",
          {{{"↑", "↓", "←", "→"}, "選択"}, {{"Enter"}, "決定"}, {{"Shift"}, "メニューへ戻る"}});
  helpBar(game, "charact/Choice2.dsg",
          {{{"←", "→"}, "選択"}, {{"Enter"}, "決定"}, {{"Shift"}, "メインメニューへ"}});
  banner(game, "charact/gararry1.dsg", hex(0xD0609A), hex(0x6A1A40), "通常版", 0x6A1);
  banner(game, "charact/gararry2.dsg", hex(0x8A1028), hex(0x2A0408), "大人版", 0x6A2);
  copyrightNotice(game);
}

}  // namespace sample
