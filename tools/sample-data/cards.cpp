// The 29 portrait cards of the little devils and the grown devils, PNG in ".dsz" files: each a
// character in her own colours over a patterned ground, with her name on a plate.
#include <cmath>
#include <string>
#include <vector>

#include "art.h"
#include "cast.h"
#include "game.h"

namespace sample {

namespace {

// The card size in pixels. The pattern grid and the frames below are laid out against it.
constexpr int kW = 360, kH = 480;

// file is the base name written under graphic/omake/, name is printed on the plate, and grown
// selects the dark grounds and the grown looks.
struct Card {
  const char* file;
  const char* name;
  bool grown;
};

// Order matters: a card's number is its position plus one, and every card takes draws from the
// shared generator, so reordering changes the numbers and the pictures of all later cards.
const Card kCards[] = {
    {"Devil_S_1", "ルル", false},         {"Devil_S_2", "ミント", false},
    {"Devil_S_3", "ココ", false},         {"Devil_S_4", "ベル", false},
    {"Devil1", "ヴェルダ", true},         {"Devil2_LT", "イザベラ", true},
    {"Devil3_LT", "ネフィラ", true},      {"Devil4_LT", "セレスト", true},
    {"Devil5", "アストレア", true},       {"Devil6", "モルガナ", true},
    {"Devil7_LT", "カミーユ", true},      {"Devil8_LT", "ザラ", true},
    {"Devil9_LT", "オルテンシア", true},  {"Devil10_LT", "ヴィオラ", true},
    {"Devil11_LT", "ルクレツィア", true}, {"Devil12_LT", "シェラザード", true},
    {"Devil13_LT", "ダリア", true},       {"Devil14", "ロゼッタ", true},
    {"Devil15_LT", "ミネルヴァ", true},   {"Devil_S_5", "ピコ", false},
    {"Devil_S_6", "ネネ", false},         {"Devil_S_7", "チロル", false},
    {"Devil_S_8", "モモ", false},         {"Devil_S_9_LJ", "ノノ", false},
    {"Devil_S_10", "ララ", false},        {"Devil_S_11", "ポポ", false},
    {"Devil_S_12", "キキ", false},        {"Devil_S_13", "メル", false},
    {"Devil_S_14", "ティナ", false},
};

template <typename T, size_t N>
const T& pick(Random& rnd, const T (&options)[N]) {
  return options[size_t(rnd.below(int(N)))];
}

// The draws come in a fixed order, and grown and little looks make different numbers of them, so
// the kind of one card shifts the random choices of all later cards.
Look randomLook(Random& rnd, bool grown) {
  const uint32_t hairs[] = {0xF2E6A0, 0xF29A48, 0xE85A7A, 0x6AB8E8, 0x8AD8A8, 0xC7B8EC,
                            0xF8F4F0, 0x5A3A2A, 0x2A2A3A, 0xD84050, 0xB0E0F0, 0xFFC0D8};
  const uint32_t eyes[] = {0xD0243C, 0x3FA86A, 0x3A7AD8, 0xD8A020, 0x9A4AD8, 0xE06A20};
  const uint32_t littleCloth[] = {0xE85A9A, 0x4A8AD8, 0x58B070, 0xF0A030,
                                  0x8A5AC8, 0x40B0B0, 0xE04848, 0x3A3A6A};
  const uint32_t grownCloth[] = {0x2A0E22, 0x1E1238, 0x3A0A12, 0x0E2A2A, 0x2A2A2A, 0x4A1030};
  const uint32_t trims[] = {0xFFF4E0, 0xF2D27A, 0xFFD0E8, 0xD0F0FF};
  const uint32_t accents[] = {0xE8487A, 0xC81E3A, 0x7A4AE0, 0x2A9AE0, 0xF0B030};
  const uint32_t hornColors[] = {0x2C2038, 0x4A3030, 0xE8E0D0, 0x6A1A2A, 0x1E1418};
  Look l;
  l.mature = grown;
  // The skin tone moves at most halfway from the light tone toward the darker one.
  l.skin = mix(hex(0xFDE6DA), hex(0xE8C0A8), rnd.uniform() * 0.5);
  l.hair = hex(pick(rnd, hairs));
  l.eyes = hex(pick(rnd, eyes));
  l.outfit = hex(grown ? pick(rnd, grownCloth) : pick(rnd, littleCloth));
  l.trim = hex(pick(rnd, trims));
  l.accent = hex(pick(rnd, accents));
  l.legs = rnd.uniform() < 0.5 ? hex(0x2A2135) : hex(0xF6F0F6);
  l.hornColor = hex(pick(rnd, hornColors));
  const HornStyle horns[] = {HornStyle::Small, HornStyle::Curled, HornStyle::Long};
  l.horns = pick(rnd, horns);
  // Three looks in four get wings.
  l.wings = rnd.uniform() < 0.75;
  const uint32_t wingColors[] = {0x3C2452, 0x2A2A3A, 0x6A1A2A, 0x1E3A5A, 0x4A4A6A, 0x5A2A6A};
  l.wingColor = hex(pick(rnd, wingColors));
  l.tail = true;
  l.flipTail = rnd.uniform() < 0.5;
  if (grown) {
    const HairStyle styles[] = {HairStyle::Wavy, HairStyle::Long, HairStyle::Ponytail};
    l.hairStyle = pick(rnd, styles);
    l.dressStyle = Outfit::Gown;
    l.cape = rnd.uniform() < 0.5;
    l.tiara = rnd.uniform() < 0.4;
    const Expression faces[] = {Expression::Calm, Expression::Smug, Expression::Smile,
                                Expression::Wink};
    l.expression = pick(rnd, faces);
    const Pose poses[] = {Pose::ArmsDown, Pose::HandsOnHips, Pose::Wave, Pose::HandsTogether};
    l.pose = pick(rnd, poses);
  } else {
    const HairStyle styles[] = {HairStyle::Long, HairStyle::TwinTails, HairStyle::Bob,
                                HairStyle::Ponytail};
    l.hairStyle = pick(rnd, styles);
    l.hat = rnd.uniform() < 0.15;
    const Expression faces[] = {Expression::Smile, Expression::Smug,      Expression::Wink,
                                Expression::Happy, Expression::Surprised, Expression::Worried};
    l.expression = pick(rnd, faces);
    const Pose poses[] = {Pose::ArmsDown,      Pose::HandsOnHips, Pose::Wave,
                          Pose::HandsTogether, Pose::Cheer,       Pose::Lecture};
    l.pose = pick(rnd, poses);
  }
  return l;
}

void pattern(cairo_t* cr, Random& rnd, Rgb c) {
  // One draw chooses a single motif for the whole card.
  int kind = rnd.below(4);
  // The grid is 40 apart and starts at −20, running past the edges so motifs are cut by the
  // border. Integer division truncates toward zero, so the rows at y = −20 and y = 20 both have
  // offset 0; from y = 60 on, the rows alternate between offsets 20 and 0.
  for (int y = -20; y < kH + 40; y += 40)
    for (int x = -20 + (y / 40 % 2) * 20; x < kW + 40; x += 40) {
      switch (kind) {
        case 0:
          heartPath(cr, x, y, 8);
          break;
        case 1:
          starPath(cr, x, y, 9, 4, 5);
          break;
        case 2:
          cairo_new_sub_path(cr);
          cairo_arc(cr, x, y, 5, 0, 2 * M_PI);
          break;
        default:
          cairo_move_to(cr, x, y - 9);
          cairo_line_to(cr, x + 7, y);
          cairo_line_to(cr, x, y + 9);
          cairo_line_to(cr, x - 7, y);
          cairo_close_path(cr);
      }
    }
  // All motifs are added to one path and filled once at 0.18 alpha.
  setColor(cr, c, 0.18);
  cairo_fill(cr);
}

// Layers are painted back to front: ground, pattern, glow, stars, figure, plate and text, frames,
// corners. Draws are taken for the ground, the pattern, the stars, the look of random cards and
// the placement of grown figures.
RgbImage drawCard(const Card& card, int number, Random& rnd) {
  Canvas c(kW, kH);
  cairo_t* cr = c.cr();
  const uint32_t littleGrounds[][2] = {{0xFFE0EE, 0xF08AB8},
                                       {0xE0F0FF, 0x7AB0F0},
                                       {0xE8FFE8, 0x7AD090},
                                       {0xFFF4D8, 0xF0B860},
                                       {0xF0E4FF, 0xA884E8}};
  const uint32_t grownGrounds[][2] = {{0x5A1030, 0x12040C},
                                      {0x2A1A5A, 0x08061A},
                                      {0x4A0A0A, 0x120202},
                                      {0x0E3A3A, 0x020E10},
                                      {0x3A2A4A, 0x0A0612}};
  // Only one of the two below(5) calls runs, because of the conditional.
  const auto& g = card.grown ? grownGrounds[rnd.below(5)] : littleGrounds[rnd.below(5)];
  verticalGradient(cr, 0, 0, kW, kH, {{0, hex(g[0])}, {1, hex(g[1])}});
  pattern(cr, rnd, card.grown ? hex(0xFFD0E0) : hex(0xFFFFFF));
  radialGlow(cr, kW / 2.0, 200, 220, card.grown ? hex(0xFF6080) : hex(0xFFFFFF), 0.45);
  stars(cr, rnd, 0, 0, kW, 300, 20, hex(0xFFF6D8));

  Look look;
  // These two cards use fixed looks and make no draws for them.
  if (std::string(card.file) == "Devil_S_1") {
    look = storyGirlLook();  // the girl of the story
    look.expression = Expression::Happy;
    look.pose = Pose::Wave;
  } else if (std::string(card.file) == "Devil1") {
    look = devilLadyLook();
  } else {
    look = randomLook(rnd, card.grown);
  }
  // Grown figures take three more draws for their placement, while little ones use fixed values.
  if (card.grown)
    drawFigure(cr, look, kW / 2.0 + rnd.range(-24, 24), rnd.range(940, 1010), rnd.range(840, 920));
  else
    drawFigure(cr, look, kW / 2.0, 468, 392);

  // name plate, number, series mark, frame
  roundedRect(cr, 24, 398, kW - 48, 56, 12);
  // The plate is filled 75% opaque and then edged in gold with the same path.
  setColor(cr, hex(0x1A0A24), 0.75);
  cairo_fill_preserve(cr);
  setColor(cr, hex(0xE8C060));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  TextStyle name;
  name.family = "MotoyaLMaru";
  name.size = 28;
  name.bold = true;
  name.color = {1, 1, 1};
  name.align = Align::Centre;
  name.letterSpacing = 2;
  // Centred 16 right of the card's middle, away from the number at the plate's left.
  drawText(cr, card.name, kW / 2.0 + 16, 408, name);
  TextStyle no;
  no.family = "IPAPGothic";
  no.size = 15;
  no.bold = true;
  no.color = hex(0xF2D27A);
  char numberText[16];
  // "%02d" pads to two digits, giving No.01 to No.29.
  std::snprintf(numberText, sizeof numberText, "No.%02d", number);
  drawText(cr, numberText, 36, 418, no);
  TextStyle series = no;
  series.size = 13;
  series.color = {1, 1, 1};
  series.outline = 2;
  series.outlineColor = hex(0x2A1038);
  drawText(cr, "ゼルマナ Vol.1", 22, 18, series);
  roundedRect(cr, 6, 6, kW - 12, kH - 12, 14);
  setColor(cr, {1, 1, 1});
  cairo_set_line_width(cr, 8);
  cairo_stroke(cr);
  roundedRect(cr, 12, 12, kW - 24, kH - 24, 10);
  setColor(cr, hex(0xE8C060));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // A four-pointed star is placed 22 in from each of the four corners.
  for (double x : {22.0, kW - 22.0})
    for (double y : {22.0, kH - 22.0}) {
      starPath(cr, x, y, 9, 4, 4);
      setColor(cr, hex(0xE8C060));
      cairo_fill(cr);
    }
  // the outer corners outside the white border
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  // With the even-odd rule, the full rectangle and the rounded one inside it enclose only the ring
  // between them, so only the rounded-off corners are painted white.
  cairo_rectangle(cr, 0, 0, kW, kH);
  roundedRect(cr, 2, 2, kW - 4, kH - 4, 18);
  setColor(cr, {1, 1, 1});
  cairo_fill(cr);
  // The default rule is set back so later fills on this context are not hollowed out.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  return flatten(c, {1, 1, 1});
}

}  // namespace

void writeCards(GameFolder& game) {
  // A fixed seed gives the same cards on every run. The one generator is shared by all cards, so
  // each card depends on the draws made for those before it.
  Random rnd(0xCA2D5);
  int number = 1;
  for (const Card& card : kCards) {
    // Post-increment numbers the first card 1.
    RgbImage image = drawCard(card, number++, rnd);
    game.writePicture(std::string("graphic/omake/") + card.file + ".dsz", encodePng(image), image);
  }
}

}  // namespace sample
