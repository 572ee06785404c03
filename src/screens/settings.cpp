// The settings screen of the first run: the speed class of the machine, then the font. The
// answers go to the save file and the font configuration, and the copyright notice follows.
#include "app/form.h"

namespace zel {

namespace {

// Sounds by code.
constexpr int kDecideSound = 0, kCursorSound = 1;

}  // namespace

void Form::設定前() {
  SettingsCursor = 0;
  SpeedClass = 0;
  // The questions are drawn in the system face, whatever font is chosen in the end.
  FontChoice = 1;
  FontOffsetX = 0;
  FontOffsetY = 0;
  メッセージウインドゥ出現();
  ConfigrationS.visible = true;
  SelectContext = 12;
  アイテム一覧();
  総合(3);
}

void Form::設定上() {
  if (SettingsCursor == 0) return;
  Soundpl(kCursorSound);
  設定カーソル();
  --SettingsCursor;
  設定カーソル();
}

void Form::設定下() {
  if (SettingsCursor == 2) return;
  Soundpl(kCursorSound);
  設定カーソル();
  ++SettingsCursor;
  設定カーソル();
}

void Form::設定決定() {
  Soundpl(kDecideSound);
  if (SettingsQuestion == 0) {
    // The same press must not also answer the font question, drawn within this tick.
    InputKey = 0;
    SpeedClass = SettingsCursor;
    SettingsCursor = 0;
    SelectContext = 23;
    アイテム一覧();
    return;
  }
  FontChoice = SettingsCursor;
  InputKey = 0;
  設定ファイル書き込み();
  フォント設定書き込み();
  msgbx.visible = false;
  msgbx.clear();
  ConfigrationS.visible = false;
  総合(0);
  evttr(1);
}

// The whole row, inverted; the box is wider than the window so that it reaches its edge.
void Form::設定カーソル() {
  ConfigrationS.drawMode = kDrawInvert;
  ConfigrationS.fillBox(0, 32 * SettingsCursor, 415, 32 * SettingsCursor + 31,
                        ConfigrationS.foreColor);
  ConfigrationS.drawMode = kDrawMask;
}

}  // namespace zel
