/*
 * The writers here do nothing, and contactSheet returns an empty image.
 */
#include "game.h"
namespace sample {
void writeScreens(GameFolder&) {}
void writeHost(GameFolder&) {}
void writeScenery(GameFolder&) {}
void writeCards(GameFolder&) {}
RgbImage contactSheet(const std::vector<GameFolder::Shown>&) { return {}; }
}
