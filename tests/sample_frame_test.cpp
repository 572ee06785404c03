// A frame of a story scene composed from the sample game: background, a centred portrait, and a
// line of text with the advance button in the message window.
#include <gtest/gtest.h>

#include <filesystem>

#include "headless_form.h"

namespace zel {
namespace {

TEST(SampleFrame, BackgroundPortraitAndALineOfText) {
  test::TempDir saveDir;
  PlatformOptions options;
  options.gameDir = ZELMANA_SAMPLE_GAME;
  options.saveDir = saveDir.path();
  options.headless = true;
  Platform platform(makeHeadlessBackend(""), options);
  Form f(platform);
  f.Form_Load();
  for (int choice : {0, 2}) {
    SCOPED_TRACE(choice);
    f.FontChoice = choice;
    f.grpl2("graphic\\background\\S_Storage1.dsj");
    const uint32_t bareCentre = f.Buffer1.pixel(368, 400);
    f.キャラクター立ち絵出現("charact\\Myrte_2.dsg", "charact\\Myrte_1m.dsg", -1, 0);
    f.Message(1, 3, 0);
    Surface client;
    platform.window.compose(client);
    if (const char* dir = std::getenv("ZELMANA_LOOK")) {
      platform.window.saveScreenshot(
          std::filesystem::path(dir) / ("frame" + std::to_string(choice) + ".png"), nullptr);
    }

    // The figure stands in the middle of the picture.
    EXPECT_NE(f.Buffer1.pixel(368, 400), bareCentre);
    // Every glyph of the line is in the glyph order: no red squares, and the first cells
    // hold some white text.
    int lit = 0, red = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 672; ++x) {
        const uint32_t p = f.msgbx.pixel(x, y);
        lit += p == rgb(255, 255, 255) || (p != 0 && (p & 255) == ((p >> 16) & 255));
        red += p == rgb(255, 0, 0);
      }
    EXPECT_GT(lit, 500);
    EXPECT_EQ(red, 0);
    // The advance button in the window's corner, as the player sees it.
    EXPECT_EQ(client.pixel(8 + 2 + 640, 397 + 2 + 96), f.P_Button.pixel(0, 0));
    EXPECT_EQ(client.pixel(8 + 2 + 671, 397 + 2 + 127), f.P_Button.pixel(31, 31));
  }
}

}  // namespace
}  // namespace zel
