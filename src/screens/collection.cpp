// The collection: six numbered thumbnails of one variant of the story, in two rows of three,
// and the gallery step that opens the scene of the chosen one.
#include <string>

#include "app/form.h"

namespace zel {

namespace {

constexpr int kThumbnailSlot = 30;  // Thumbnail1; the six are slots 30..35, row by row
constexpr int kColumns = 3, kRows = 2;

// Sounds by code.
constexpr int kDecideSound = 0, kCursorSound = 1, kRefusedSound = 2;

constexpr const char* kComingSoon = "Ｃ2近日公開！";  // five red glyphs across the thumbnail
constexpr int kComingSoonWidth = 160;

}  // namespace

void Form::コレクション前() {
  CollectionExit = 0;
  コレクション画面出現();
  SelectContext = 4;
  アイテム一覧();
  総合(3);
}

void Form::コレクション画面出現() {
  コレクション画面読み込み();
  (AdultVariant == 1 ? Garrary_menu2 : Garrary_menu1).visible = true;
  Choice1.visible = true;
  for (auto& row : ThumbnailGrid)
    for (Surface* thumbnail : row) thumbnail->visible = true;
}

void Form::コレクション画面読み込み() {
  for (auto& row : ThumbnailGrid)
    for (Surface* thumbnail : row) thumbnail->clear();
  for (Surface* s : {&Garrary_menu1, &Garrary_menu2, &Choice1}) s->clear();
  loadGamePicture(Garrary_menu1, "charact\\gararry1.dsg");
  loadGamePicture(Garrary_menu2, "charact\\gararry2.dsg");
  loadGamePicture(Choice1, "charact\\Choice.dsg");
  コレクション項目書き換え();
}

void Form::コレクション項目書き換え() {
  for (int c = 0; c < kColumns; ++c)
    for (int r = 0; r < kRows; ++r)
      ItemNumberGrid[size_t(c)][size_t(r)] = c + 3 * r + 1 + 6 * CollectionPage;

  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      Surface& thumbnail = *ThumbnailGrid[size_t(r)][size_t(c)];
      thumbnail.clear();
      // One 32-pixel row of text, centred.
      int y = (thumbnail.innerHeight() - 32) / 2;
      std::string text = kComingSoon;
      int x = (thumbnail.innerWidth() - kComingSoonWidth) / 2;
      if (ComingSoonTable[AdultVariant][CollectionPage][r][c] != -1) {
        text = " " + std::to_string(ItemNumberGrid[size_t(c)][size_t(r)]);
        x = (thumbnail.innerWidth() - 32 * utf8CharacterCount(text)) / 2;
      }
      Fprces(x, y, text, kThumbnailSlot + 3 * r + c);
    }
  }
}

void Form::コレクション画面消去() {
  for (auto& row : ThumbnailGrid)
    for (Surface* thumbnail : row) thumbnail->visible = false;
  for (Surface* s : {&Garrary_menu1, &Garrary_menu2, &Choice1}) s->visible = false;
}

void Form::コレクション選択上() {
  if (CollectionRow == 0) {
    Soundpl(kRefusedSound);
    return;
  }
  Soundpl(kCursorSound);
  コレクション選択カーソル();
  --CollectionRow;
  コレクション選択カーソル();
}

void Form::コレクション選択下() {
  if (CollectionRow == kRows - 1) {
    Soundpl(kRefusedSound);
    return;
  }
  Soundpl(kCursorSound);
  コレクション選択カーソル();
  ++CollectionRow;
  コレクション選択カーソル();
}

void Form::コレクション選択左() {
  if (CollectionColumn == 0) {
    Soundpl(kRefusedSound);
    return;
  }
  Soundpl(kCursorSound);
  コレクション選択カーソル();
  --CollectionColumn;
  コレクション選択カーソル();
}

void Form::コレクション選択右() {
  if (CollectionColumn == kColumns - 1) {
    Soundpl(kRefusedSound);
    return;
  }
  Soundpl(kCursorSound);
  コレクション選択カーソル();
  ++CollectionColumn;
  コレクション選択カーソル();
}

void Form::コレクション選択決定() {
  InputKey = 0;
  コレクション画面消去();
  CollectionExit = 1;
  Soundpl(kDecideSound);
  evttr2(6);
}

void Form::コレクション選択取消() {
  InputKey = 0;
  コレクション画面消去();
  CollectionExit = 2;
  Soundpl(kDecideSound);
  evttr2(6);
}

void Form::コレクション選択カーソル() {
  Surface& thumbnail = *ThumbnailGrid[size_t(CollectionRow)][size_t(CollectionColumn)];
  thumbnail.drawMode = kDrawInvert;
  thumbnail.fillBox(0, 0, 159, 119, thumbnail.foreColor);
  thumbnail.drawMode = kDrawMask;
}

void Form::イベント_ギャラリー() {
  総合(0);
  if (SceneStep != 1) return;
  if (ComingSoonTable[AdultVariant][CollectionPage][CollectionRow][CollectionColumn] == -1) {
    evttr(5);
  } else if (ItemNumberGrid[size_t(CollectionColumn)][size_t(CollectionRow)] == 1) {
    evttr(AdultVariant == 1 ? 8 : 7);
  } else {
    // Only the first item has a scene; any other available item leads back to the screen
    // rather than leaving the player before a dead picture.
    evttr2(5);
  }
}

}  // namespace zel
