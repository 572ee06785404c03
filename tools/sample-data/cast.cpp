#include "cast.h"

namespace sample {

const char* const kCopyrightLine = "Copyright (C) ケスラン";

Look hostLook() {
  Look l;
  l.skin = hex(0xFCE4D6);
  l.hair = hex(0xC7B8EC);
  l.eyes = hex(0xE0283C);
  l.outfit = hex(0x4A2A78);
  l.trim = hex(0xF2D27A);
  l.accent = hex(0xC81E3A);
  l.legs = hex(0x2A1F36);
  l.hairStyle = HairStyle::Long;
  l.horns = HornStyle::Small;
  l.hornColor = hex(0x2C2038);
  l.hat = true;
  l.cape = true;
  l.pose = Pose::Lecture;
  return l;
}

Look storyGirlLook() {
  Look l;
  l.skin = hex(0xFDE6DA);
  l.hair = hex(0xF29A48);
  l.eyes = hex(0x3FA86A);
  l.outfit = hex(0x2F6D8E);
  l.trim = hex(0xFFF4E0);
  l.accent = hex(0xE8487A);
  l.legs = hex(0xF6F0F6);
  l.hairStyle = HairStyle::TwinTails;
  l.horns = HornStyle::Curled;
  l.hornColor = hex(0x4A3030);
  l.wings = true;
  l.tail = true;
  return l;
}

// The only one of these looks with mature set, so Painter and drawBust use the grown proportions
// for it. Its tail is also set to false explicitly.
Look devilLadyLook() {
  Look l;
  l.mature = true;
  l.skin = hex(0xF6DDD6);
  l.hair = hex(0x3A1C3E);
  l.eyes = hex(0xD8A020);
  l.outfit = hex(0x2A0E22);
  l.trim = hex(0xD8B060);
  l.accent = hex(0x9A1232);
  l.hairStyle = HairStyle::Wavy;
  l.horns = HornStyle::Long;
  l.hornColor = hex(0x1E1418);
  l.cape = true;
  l.wings = true;
  l.tail = false;
  l.dressStyle = Outfit::Gown;
  l.expression = Expression::Smug;
  l.pose = Pose::Wave;
  return l;
}

}  // namespace sample
