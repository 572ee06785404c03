// The font configuration "fontcfg.txt": the font choice, two corrections of the font sheet and
// the bonus drive, each on its own line below a label. The player may edit it by hand.
#include <optional>
#include <string>
#include <vector>

#include "app/form.h"
#include "store/fields.h"

namespace zel {

namespace {

constexpr const char* kGothicFace = "ＭＳ Ｐゴシック";

// A number as the file holds it: a minus sign or a blank, the digits, a blank.
std::string numberText(int v) {
  std::string digits = std::to_string(v);
  if (v < 0) return digits + " ";
  return " " + digits + " ";
}

// An offset of the font sheet outside -10..10 counts as 0.
int boundedOffset(int v) {
  return v < -10 || v > 10 ? 0 : v;
}

}  // namespace

// Reads the file by delimited fields, not by lines: a comma typed into a line splits it, and
// every later value is then read one field off. Values read before a failure stay.
bool Form::フォント設定読み込み() {
  std::optional<std::filesystem::path> file = pf.saveFile("fontcfg.txt");
  if (!file) return false;
  TextReader reader;
  FileStatus status = reader.open(*file);
  if (!status.ok()) {
    if (status.code != kErrNotFound && status.code != kErrPathNotFound)
      pf.warnOnce("font configuration not read: " + status.message);
    return false;
  }
  std::string field;
  auto next = [&] {
    if (reader.readField(field)) return true;
    pf.warnOnce("font configuration " + file->string() + " ends early; the settings screen opens");
    return false;
  };

  if (!next() || !next()) return false;  // the title and the font-choice label
  if (!next()) return false;
  FontChoice = fieldNumber(field);
  if (!next()) return false;  // label of the x correction
  if (FontChoice == 1) fontst.fontName = kGothicFace;
  if (!next()) return false;
  FontOffsetX = boundedOffset(fieldNumber(field));
  if (!next() || !next()) return false;  // label and value of the y correction
  FontOffsetY = boundedOffset(fieldNumber(field));
  if (!next() || !next()) return false;  // label and value of the bonus drive
  BonusDrive = field;
  return true;
}

// Writes the whole file through a temporary file that replaces the old one only when complete.
void Form::フォント設定書き込み() {
  std::vector<std::string> lines = {
      "「ゼルマナ」 第1巻　　文字設定",
      "フォント種類 0･ケスラン・Ｓフォント　1･システム（ゴシック） 2･システム(明朝体)",
  };
  if (FontChoice == 1) fontst.fontName = kGothicFace;
  lines.insert(lines.end(), {
                                numberText(FontChoice),
                                "オリジナルフォントＸズレ補正 -10～10",
                                numberText(FontOffsetX),
                                "オリジナルフォントＹズレ補正 -10～10",
                                numberText(FontOffsetY),
                                "おまけファイル生成ドライブ名（改行だけも可）",
                                BonusDrive,
                                "",
                                "",
                                "Copyright (C) ケスラン All rights reserved.",
                            });

  if (!pf.savesKept()) return;
  std::optional<std::filesystem::path> file = pf.saveFile("fontcfg.txt");
  if (!file) {
    pf.warnOnce("font configuration not written: the save folder has no place for it");
    return;
  }
  FileStatus status = writeTextFileAtomic(*file, lines, pf.saveDir());
  if (!status.ok()) pf.warnOnce("font configuration not written: " + status.message);
}

}  // namespace zel
