// Start-up: builds all shared state before the first tick of the frame timer, then opens the
// settings screen or requests the first event.
#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "app/form.h"
#include "app/glyph_file.h"

namespace zel {

namespace {

// The pictures start-up reads, and the glyph file.
constexpr const char* kStartupPictures[] = {"font\\font.", "charact\\mode.dsg", "charact\\menu.dsg",
                                            "charact\\button.dsg", "charact\\submode.dsg"};
constexpr const char* kGlyphFile = "font\\word_t.";

void place(Surface& s, int left, int top, int width, int height, int frame, bool autoSize) {
  s.left = left;
  s.top = top;
  s.frame = frame;
  s.autoSize = autoSize;
  s.setSize(width, height);
}

}  // namespace

void Form::Form_Load() {
  // A second instance never gets here: the program ends before the window exists. The window
  // sits at the screen's top-left corner from its creation.

  Palette = {rgb(64, 64, 64), rgb(0, 0, 255),   rgb(255, 0, 0),   rgb(255, 0, 255),
             rgb(0, 255, 0),  rgb(0, 255, 255), rgb(255, 255, 0), rgb(255, 255, 255)};

  // Start-up pictures. A missing or damaged one leaves its surface empty, with a warning.
  for (Surface* s : {&FTS, &Mode_M, &Menu_M, &Submenu_M}) s->autoSize = true;
  bool fontSheetLoaded = false;
  Surface* const startupSurfaces[] = {&FTS, &Mode_M, &Menu_M, &P_Button, &Submenu_M};
  static_assert(std::size(startupSurfaces) == std::size(kStartupPictures));
  for (size_t i = 0; i < std::size(kStartupPictures); ++i) {
    Surface& surface = *startupSurfaces[i];
    const char* gamePath = kStartupPictures[i];
    std::optional<std::filesystem::path> file = pf.gameFile(gamePath);
    PictureResult result =
        file ? surface.loadPicture(*file) : PictureResult{false, "no such game path"};
    if (&surface == &FTS) fontSheetLoaded = result.ok;
    if (!result.error.empty()) {
      std::string warning = "picture ";
      warning.append(gamePath).append(result.ok ? ": " : " not loaded: ").append(result.error);
      pf.warnOnce(warning);
    }
  }

  SurfaceTable.fill(&Dummy_m);
  SurfaceTable[0] = &msgbx;
  SurfaceTable[6] = &sprite;
  SurfaceTable[7] = &pf.window.image;
  SurfaceTable[8] = &Buffer1;
  SurfaceTable[12] = &buffer2;
  SurfaceTable[13] = &efect;
  SurfaceTable[22] = &ConfigrationS;
  SurfaceTable[27] = &Chr_synth;
  SurfaceTable[30] = &Thumbnail1;
  SurfaceTable[31] = &Thumbnail2;
  SurfaceTable[32] = &Thumbnail3;
  SurfaceTable[33] = &Thumbnail4;
  SurfaceTable[34] = &Thumbnail5;
  SurfaceTable[35] = &Thumbnail6;
  ModePanels = {&Mode_W1, &Mode_W2, &Mode_W3, &Mode_W4};
  SubModePanels = {&SubMode_W1, &SubMode_W2, &SubMode_W3};

  for (Surface* s : {&Buffer1, &buffer2, &sprite, &efect}) place(*s, 0, 0, 785, 587, 0, false);
  place(msgbx, 8, 397, 712, 138, 2, false);
  place(ConfigrationS, 160, 216, 416, 100, 2, false);
  place(fontst, 448, 8, 32, 32, 0, true);
  place(Menu_W, 248, 16, 260, 100, 2, false);
  const int modeLeft[4] = {40, 216, 384, 560}, subModeLeft[3] = {127, 303, 479};
  for (int i = 0; i < 4; ++i) place(*ModePanels[i], modeLeft[i], 176, 132, 196, 2, false);
  for (int i = 0; i < 3; ++i) place(*SubModePanels[i], subModeLeft[i], 176, 132, 196, 2, false);
  ThumbnailGrid = {
      {{&Thumbnail1, &Thumbnail2, &Thumbnail3}, {&Thumbnail4, &Thumbnail5, &Thumbnail6}}};
  const int thumbnailLeft[3] = {72, 288, 512};
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 3; ++column)
      place(*ThumbnailGrid[row][column], thumbnailLeft[column], 136 + 144 * row, 164, 124, 2, true);
  place(Garrary_menu1, 256, 32, 244, 68, 2, true);
  place(Garrary_menu2, 256, 32, 244, 68, 2, true);
  place(Choice1, 72, 448, 604, 52, 2, true);
  registerChildren();

  BonusDrive = std::string("A");  // (a bare "A" trips a false GCC 12 warning)

  auto maskAndKeep = [](Surface* s) {
    s->drawMode = kDrawMask;
    s->keepImage = true;
  };
  for (Surface* s : SurfaceTable) maskAndKeep(s);
  for (Surface* s : ModePanels) maskAndKeep(s);
  for (Surface* s : SubModePanels) maskAndKeep(s);
  SurfaceTable[7]->keepImage = false;
  SurfaceTable[13]->drawMode = kDrawCopy;

  QuoteMark = cp932ToUtf8("\x81\x68");
  StageWidth = 736;
  StageHeight = 544;

  // The glyph order only means something with its font sheet: without the sheet the table
  // stays empty, so every character shows as a missing glyph instead of a blank cell. The
  // sheet's own warning has told the player.
  GlyphTable.clear();
  GlyphRows = GlyphColumns = 0;
  std::optional<std::filesystem::path> glyphPath = pf.gameFile(kGlyphFile);
  if (fontSheetLoaded && !glyphPath) {
    pf.warnOnce("glyph file not read: no such game path");
  } else if (fontSheetLoaded) {
    GlyphFile glyphs = readGlyphFile(*glyphPath);
    for (const std::string& problem : glyphs.problems) pf.warnOnce(problem);
    GlyphRows = glyphs.rows;
    GlyphColumns = glyphs.columns;
    GlyphTable = std::move(glyphs.glyphs);
  }
  buildGlyphIndex();

  メインデータ展開();

  StaffRollInterval = {15, 15, 30};
  EffectInterval = {1, 1, 10};
  EffectStep = {7, 7, 1};

  GreetingSeen = 0;
  StorySeen = 0;

  // A run killed while it saved left its temporary files beside the files it wrote; this run
  // holds the save folder now, so no other writes there.
  if (pf.savesKept()) {
    for (const char* name : {"D_System.", "fontcfg.txt", "midi\\temporal.mid"})
      if (std::optional<std::filesystem::path> file = pf.saveFile(name))
        removeAbandonedTemporaryFiles(*file);
  }

  // The saved state: a failure anywhere abandons the rest and opens the settings screen.
  bool saved = 設定ファイル読み込み() && フォント設定読み込み();
  if (!saved || SpeedClass < 0 || SpeedClass > 2) {
    設定前();
    return;
  }
  evttr(1);
}

bool holdsGameFiles(const std::filesystem::path& gameDir) {
  std::error_code ec;
  auto holds = [&](const char* gamePath) {
    std::optional<std::filesystem::path> file = mapGamePath(gameDir, gamePath);
    return file && std::filesystem::exists(*file, ec);
  };
  return std::any_of(std::begin(kStartupPictures), std::end(kStartupPictures), holds) ||
         holds(kGlyphFile);
}

// The window's children in their stacking order, lowest first: the full-stage buffers and
// picture stores (never shown in play) at the bottom, then the panels and windows of the
// screens, and the message window on top of everything.
void Form::registerChildren() {
  pf.window.children = {
      &Buffer1,    &buffer2,    &sprite,        &efect,         &Chr_synth,  &FTS,
      &Mode_M,     &Menu_M,     &Submenu_M,     &P_Button,      &Dummy_m,    &fontst,
      &Menu_W,     &Mode_W1,    &Mode_W2,       &Mode_W3,       &Mode_W4,    &SubMode_W1,
      &SubMode_W2, &SubMode_W3, &Thumbnail1,    &Thumbnail2,    &Thumbnail3, &Thumbnail4,
      &Thumbnail5, &Thumbnail6, &Garrary_menu1, &Garrary_menu2, &Choice1,    &ConfigrationS,
      &msgbx,
  };
}

}  // namespace zel
