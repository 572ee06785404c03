// The characters: one parametric figure in a flat anime style (little devils, the host, the
// grown devils), drawn with outlines and soft shading.
#pragma once

#include "canvas.h"

namespace sample {

enum class HairStyle { Long, TwinTails, Bob, Ponytail, Wavy };
enum class HornStyle { None, Small, Curled, Long };
enum class Expression { Smile, Smug, Surprised, Wink, Happy, Calm, Worried };
enum class Pose { ArmsDown, HandsOnHips, Lecture, Wave, HandsTogether, Cheer };
enum class Outfit { Dress, Witch, Gown };

struct Look {
  Rgb skin = hex(0xFDE3D3);
  Rgb hair = hex(0xB9A6E0);
  Rgb eyes = hex(0xD0243C);
  Rgb outfit = hex(0x4B2A6E);
  Rgb trim = hex(0xE8C15A);
  Rgb accent = hex(0xD0243C);  // ribbons, hat band, cape lining
  Rgb legs = hex(0x2A2135);    // stockings
  HairStyle hairStyle = HairStyle::Long;
  HornStyle horns = HornStyle::Small;
  Rgb hornColor = hex(0x2B2233);
  bool wings = true;
  Rgb wingColor = hex(0x3C2452);
  bool tiara = false;
  bool tail = true;
  bool hat = false;   // a witch's hat
  bool cape = false;  // a cape with a high collar
  bool mature = false;
  Outfit dressStyle = Outfit::Dress;
  Expression expression = Expression::Smile;
  Pose pose = Pose::ArmsDown;
  bool flipTail = false;
};

// Draws the figure standing with its feet at (x, groundY), `height` pixels tall (without the
// hat, horns and wings, which may reach higher and wider).
void drawFigure(cairo_t* cr, const Look& look, double x, double groundY, double height);

// Only the head and shoulders, for icons: the head's centre at (x, y), the face `radius`
// pixels wide from centre to cheek.
void drawBust(cairo_t* cr, const Look& look, double x, double y, double radius);

}  // namespace sample
