// The staff roll's rows, filled once at start-up. Each call writes one row and leaves the
// blank rows that its fill code asks for after it; the roll scrolls them in this order.
#include "app/form.h"

namespace zel {

void Form::クレジットデータ() {
  // Fill codes: -1 first row (four blanks follow), 0 next row follows, 1 one blank row,
  // 2 four blank rows, 3 twenty-one blank rows.
  クレジット変換("★Staff★", -1);

  クレジット変換("メインプログラム", 1);
  クレジット変換("灰谷ノボル", 2);

  クレジット変換("イベントプログラム", 1);
  クレジット変換("深山トオル", 2);

  クレジット変換("音楽・音響再生プログラム", 1);
  クレジット変換("鈴原キョウ", 2);

  クレジット変換("キャラクターデザイン", 1);
  クレジット変換("月島ミオ", 0);
  クレジット変換("朝霧ナギ", 0);
  クレジット変換("ケスラン", 2);

  クレジット変換("キャラクターCG", 1);
  クレジット変換("朝霧ナギ", 0);
  クレジット変換("小夜ユズハ", 0);
  クレジット変換("白波アカネ", 2);

  クレジット変換("イベント背景", 1);
  クレジット変換("野分ソラ", 0);
  クレジット変換("白波アカネ", 2);

  クレジット変換("人工知能画像生成サイト用型紙", 1);
  クレジット変換("月島ミオ", 0);
  クレジット変換("深山トオル", 2);

  // The composers of the thirteen pieces, then two pieces named with their composers.
  クレジット変換("音楽", 1);
  クレジット変換("青柳フミ", 0);
  クレジット変換("早瀬リツ", 0);
  クレジット変換("桐野カナデ", 0);
  クレジット変換("古宮タマキ", 0);
  クレジット変換("柊ミナト", 0);
  クレジット変換("鈴原キョウ", 0);
  クレジット変換("楽団こうもり座", 1);
  クレジット変換("桐野カナデ", 0);
  クレジット変換("「ミルテのテーマ」", 1);
  クレジット変換("楽団こうもり座", 0);
  クレジット変換("「星降る夜に」", 2);

  クレジット変換("音響効果", 1);
  クレジット変換("音工房くるみ", 0);
  クレジット変換("早瀬リツ", 0);
  クレジット変換("野分ソラ", 2);

  クレジット変換("シナリオ", 1);
  クレジット変換("ケスラン", 2);

  クレジット変換("デバッグ", 1);
  クレジット変換("夜ふかし検証隊", 2);

  クレジット変換("監督", 1);
  クレジット変換("ケスラン", 2);

  クレジット変換("エグゼクティヴ　プロデューサー", 1);
  クレジット変換("大魔導師ミルテ", 2);

  // The leading and trailing blanks centre the two closing lines on screen.
  クレジット変換("  Thank you        ", 0);
  クレジット変換("   for watching！", 1);
  クレジット変換("Copyright (C) ケスラン", 3);
  クレジット変換("*", 0);
}

void Form::クレジット変換(const std::string& スタッフ名, int 処理) {
  if (処理 == -1) CreditsFillRow = 0;
  // A row past the end of the table is dropped rather than written out of bounds.
  if (CreditsFillRow >= 0 && CreditsFillRow < static_cast<int>(CreditsTable.size())) {
    CreditsTable[CreditsFillRow] = スタッフ名;
  }
  switch (処理) {
    case -1:
    case 2:
      CreditsFillRow += 5;
      break;
    case 1:
      CreditsFillRow += 2;
      break;
    case 3:
      CreditsFillRow += 22;
      break;
    default:
      CreditsFillRow += 1;
      break;
  }
}

}  // namespace zel
