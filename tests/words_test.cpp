// The program's words: scene texts, sound names, availability and credits as start-up fills
// them, checked against the lines the scenes rely on and against the message window's room.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/form.h"
#include "text/text_walk.h"

namespace zel {
namespace {

const std::string kQuote = "”";  // U+201D, the quotation mark start-up makes from 0x8168

// What the renderer does with a text, along its own walk: the cells of the drawn glyphs and
// the codes met on the way.
struct Cell {
  char32_t c;
  int x, row;
};
struct Walk {
  std::vector<Cell> glyphs;
  std::vector<int> colours;  // digit after each colour code, -1 when none follows
  std::vector<int> sounds;   // number of each sound code
  int voices = 0, stops = 0, breaks = 0;

  void glyph(char32_t c, int x, int y) { glyphs.push_back({c, x, y / kTextCell}); }
  void colour(char32_t d) { colours.push_back(d >= U'0' && d <= U'9' ? int(d - U'0') : -1); }
  void sound(int n) { sounds.push_back(n); }
  void voice(int) { ++voices; }
  void stop() { ++stops; }
  void lineBreak() { ++breaks; }
};

Walk walk(const std::string& text, int x0 = 0) {
  Walk w;
  walkText(textCodePoints(text), x0, 0, w);
  return w;
}

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// CP932 holds the text when it survives the round trip through the file encoding.
bool encodableInCp932(const std::string& utf8) {
  return cp932ToUtf8(utf8ToCp932(utf8)) == utf8;
}

// Lines whose words are fixed: the scenes and the bonus copy show them as they stand.
struct FixedLine {
  int scenario, line;
  const char* text;
};
const FixedLine kFixedLines[] = {
    {0, 57, "終わり"},
    {0, 58, "Ｃ7ミルテ：諸君もあわてもんじゃな。"},
    {0, 59, "ミルテ：Ｃ6近日公開Ｃ7のはずなのに。"},
    {0, 60,
     "ミルテ：ケスランも土日祝日を返上してでも、（小）悪魔達の台本を書いてくれるそうだから、"},
    {0, 61, "ミルテ：期待してＣ3待っててくれ。"},
    {0, 62,
     "ミルテ：このゲームをダウンロードしてくれたのはいいが、Ｃ5エピソードＣ7をＣ3一切見ないでＣ7"
     "おまけを使おうとしているな？"},
    {0, 63, "ミルテ：Ｃ5ネタバレＣ2で白けるＣ7からおまけはお預けだ。"},
    {0, 64,
     "ミルテ：せめてＣ5ブロマイドのコピーＣ7とＣ5クレジットＣ7を使えるようになるまでＣ2身を改める"
     "んじゃＣ7！"},
    {0, 65, "ミルテ：じゃあな！"},
    {0, 66, "Ｃ7ミルテ：最後に諸君にプレゼントじゃ。"},
    {0, 67, "ミルテ：取り外し可能なメディアに魔界の（小）悪魔たちのブロマイドをコピーしてやる。"},
    {0, 68,
     "ミルテ：準備が出来たら、エンターキーで打ってくれ。#音楽もコピー中には止めさせてもらうぞ。"},
    {0, 69, "Ｃ7ミルテ：コピー完了じゃ。"},
    {0, 78, "ミルテ：取り外し可能なメディアが挿さっていないぞ。"},
    {0, 79, "ミルテ：取り外し可能なメディアが書き込み禁止になっているぞ。"},
    {0, 80, "ミルテ：取り外し可能なメディアの残容量が足らんぞ。"},
    {0, 81, "ミルテ：メディアを差し替えてくれ。#エンター＝続ける　シフト＝あきらめる"},
    {0, 82, "ミルテ：何だかんだでコピーに失敗したな。"},
    {0, 101, "ミルテ：Ｃ6対応できんディスクＣ7がＣ2差し込まれているＣ7ぞ。"},
    {0, 102,
     "ミルテ：Ｃ6同じ名前のファイルが存在している上Ｃ7、Ｃ6読み込み専用の属性Ｃ2が施されているＣ7"
     "ぞ。"},
    {0, 103,
     "ミルテ：Ｃ6転送先がＣ2認識されないＣ7くらい、Ｃ6設定ファイルがＣ2不正Ｃ7だぞ。#"
     "※最近、USBメモリ抜き差しするから認識されにくいな。"},
    {0, 104, "ミルテ：ゲームファイルが足らんぞ。"},
    {0, 105, "ミルテ：ドライブにエラーが生じたぞ。"},
    {0, 106, "ミルテ：せっかくのおまけをあきらめるなんて・・・・・。"},
    {0, 107,
     "ミルテ：コピー中じゃ、しばらく待っててくれ。万が一、Ｃ5「応答なし」Ｃ7と出ても、×ボタンはＣ"
     "2クリックしないでくれ。"},
    {1, 1, "Ｓ0008（ズガーン！）"},
    {1, 2, "Ｑモンスター：ギャァァァァァァァ！！！"},
    {1, 11, "Ｓ0003（コツコツコツ）"},
    {1, 12, "Ｑ勇者：ドアがあるぞ。"},
    {1, 44, "終わり"},
    {2, 32, "終わり"},
};

// One Form filled as start-up fills it; the tables are never changed afterwards.
class Words : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    PlatformOptions options;
    options.headless = true;
    platform_ = new Platform(makeHeadlessBackend(""), options);
    form_ = new Form(*platform_);
    if (form_->QuoteMark.empty()) form_->QuoteMark = kQuote;
    form_->メインデータ展開();
  }
  static void TearDownTestSuite() {
    delete form_;
    delete platform_;
  }
  static const std::string& text(int scenario, int line) {
    return form_->ScenarioTable[scenario][line];
  }
  static Platform* platform_;
  static Form* form_;
};
Platform* Words::platform_ = nullptr;
Form* Words::form_ = nullptr;

// Last filled line of scenarios 0, 1 and 2.
const int kLastLine[3] = {107, 44, 32};

TEST(WordsLayout, TheWalkPlacesGlyphsAndMeetsCodes) {
  std::string glyphs30;
  for (int i = 0; i < 30; ++i) glyphs30 += "あ";
  Walk thirty = walk(glyphs30);
  ASSERT_EQ(thirty.glyphs.size(), 30u);
  EXPECT_EQ(thirty.glyphs[21].x, 672);
  EXPECT_EQ(thirty.glyphs[21].row, 0);
  EXPECT_EQ(thirty.glyphs[22].x, 0);
  EXPECT_EQ(thirty.glyphs[22].row, 1);

  // Blanks push past the edge without wrapping; the next glyph then wraps.
  std::string blanks;
  for (int i = 0; i < 21; ++i) blanks += "い";
  blanks += "　　　う";
  Walk b = walk(blanks);
  EXPECT_EQ(b.glyphs.back().x, 0);
  EXPECT_EQ(b.glyphs.back().row, 1);

  Walk codes = walk("Ｃ7あＳ0008（い）#ＱうｃXＶ0001え");
  EXPECT_EQ(codes.glyphs.size(), 6u);  // あ（い）う え: the X after ｃ is swallowed
  EXPECT_EQ(codes.colours, (std::vector<int>{7, -1}));
  EXPECT_EQ(codes.sounds, (std::vector<int>{8}));
  EXPECT_EQ(codes.stops, 1);
  EXPECT_EQ(codes.voices, 1);
  // う starts the second row: the stop code draws nothing; え follows the swallowed X.
  EXPECT_EQ(codes.glyphs[4].x, 0);
  EXPECT_EQ(codes.glyphs[4].row, 1);
  EXPECT_EQ(codes.glyphs[5].x, 32);
}

TEST_F(Words, QuotedLinesAreExact) {
  for (const auto& c : kFixedLines) {
    EXPECT_EQ(text(c.scenario, c.line), c.text) << c.scenario << ":" << c.line;
  }
}

TEST_F(Words, LecturePiecesAreJoinedAroundTheQuotationMark) {
  const std::string& site = text(0, 86);
  const std::string head86 = "ミルテ：吾輩の推薦AI画像生成サイトは、#Ｃ5" + kQuote;
  ASSERT_EQ(site.rfind(head86, 0), 0u) << site;
  std::string name = site.substr(head86.size());
  ASSERT_GT(name.size(), std::string("＠じゃ。").size());
  EXPECT_EQ(name.substr(name.size() - std::string("＠じゃ。").size()), "＠じゃ。") << site;

  // "ミルテ：Ｃ3＠" word ” "Ｃ7，#Ｃ3" ” word "＠Ｃ7じゃ。"
  const std::string& prompts = text(0, 90);
  const std::string head90 = "ミルテ：Ｃ3＠";
  const std::string middle = kQuote + "Ｃ7，#Ｃ3" + kQuote;
  const std::string tail = "＠Ｃ7じゃ。";
  ASSERT_EQ(prompts.rfind(head90, 0), 0u) << prompts;
  size_t mid = prompts.find(middle);
  ASSERT_NE(mid, std::string::npos) << prompts;
  EXPECT_GT(mid, head90.size()) << "first prompt word missing";
  ASSERT_GE(prompts.size(), tail.size());
  EXPECT_EQ(prompts.substr(prompts.size() - tail.size()), tail);
  EXPECT_GT(prompts.size() - tail.size(), mid + middle.size()) << "second prompt word missing";

  EXPECT_NE(text(0, 87).find("736×544"), std::string::npos);
  EXPECT_EQ(text(0, 0).rfind("Ｃ7ミルテ：", 0), 0u);
}

TEST_F(Words, EveryLineOfAScenarioIsFilledAndNothingBeyond) {
  for (int scenario = 0; scenario < 15; ++scenario) {
    for (int line = 0; line <= 300; ++line) {
      bool filled = scenario <= 2 && line <= kLastLine[scenario] && !(scenario == 0 && line == 70);
      EXPECT_EQ(!text(scenario, line).empty(), filled) << scenario << ":" << line;
    }
  }
}

TEST_F(Words, EachLineHasItsScenarioSpeakerOrIsASound) {
  const std::vector<std::string> speakers[3] = {
      {"ミルテ："}, {"勇者：", "モンスター：", "女の子："}, {"勇者：", "女性：", "悪魔："}};
  for (int scenario = 0; scenario < 3; ++scenario) {
    for (int line = 0; line <= kLastLine[scenario]; ++line) {
      std::string t = text(scenario, line);
      if (t.empty() || t == "終わり") continue;
      // Leading codes come before the speaker's name.
      for (bool more = true; more;) {
        more = false;
        for (const auto& [code, width] :
             std::map<std::string, size_t>{{"Ｃ", 1}, {"Ｓ", 4}, {"Ｑ", 0}}) {
          if (t.rfind(code, 0) == 0) {
            t = t.substr(code.size() + width);
            more = true;
          }
        }
      }
      bool spoken = false;
      for (const auto& s : speakers[scenario]) spoken |= t.rfind(s, 0) == 0;
      bool sound =
          scenario > 0 && t.rfind("（", 0) == 0 && !walk(text(scenario, line)).sounds.empty();
      EXPECT_TRUE(spoken || sound) << scenario << ":" << line << " " << text(scenario, line);
    }
  }
  EXPECT_EQ(text(0, 57), "終わり");
  EXPECT_EQ(text(1, 44), "終わり");
  EXPECT_EQ(text(2, 32), "終わり");
}

TEST_F(Words, ControlCodesStandOnlyOnTheirLines) {
  struct Expected {
    std::set<int> colour, stop, lineBreak, quote;
    std::map<int, int> sound;  // line -> sound code
  };
  const Expected expected[3] = {
      {{0, 58, 59, 61, 62, 63, 64, 66, 69, 83, 86, 90, 91, 92, 93, 94, 101, 102, 103, 107},
       {},
       {68, 81, 86, 90, 92, 103},
       {86, 90},
       {}},
      {{},
       {2, 12},
       {},
       {},
       {{1, 8}, {11, 3}, {16, 4}, {17, 5}, {18, 6}, {25, 7}, {26, 4}, {35, 9}}},
      {{}, {2}, {}, {}, {{1, 3}, {3, 5}, {26, 9}, {30, 9}}},
  };
  for (int scenario = 0; scenario < 15; ++scenario) {
    for (int line = 0; line <= 300; ++line) {
      const std::string& t = text(scenario, line);
      Walk w = walk(t);
      const Expected* e = scenario < 3 ? &expected[scenario] : nullptr;
      auto listed = [&](const std::set<int> Expected::*field) {
        return e != nullptr && (e->*field).count(line) > 0;
      };
      std::string where = std::to_string(scenario) + ":" + std::to_string(line) + " " + t;
      EXPECT_EQ(!w.colours.empty(), listed(&Expected::colour)) << where;
      for (int colour : w.colours) EXPECT_TRUE(colour >= 0 && colour <= 7) << where;
      EXPECT_EQ(w.stops, listed(&Expected::stop) ? 1 : 0) << where;
      EXPECT_EQ(w.breaks > 0, listed(&Expected::lineBreak)) << where;
      EXPECT_EQ(count(t, "＠") > 0, listed(&Expected::quote)) << where;
      EXPECT_EQ(w.voices, 0) << where;
      std::vector<int> sounds;
      if (e != nullptr && e->sound.count(line) > 0) sounds.push_back(e->sound.at(line));
      EXPECT_EQ(w.sounds, sounds) << where;
      for (int code : w.sounds) EXPECT_FALSE(form_->SoundNameTable[code].empty()) << where;
    }
  }
}

TEST_F(Words, QuotationMarkOnlyInTheTwoJoinedLines) {
  for (int scenario = 0; scenario < 15; ++scenario) {
    for (int line = 0; line <= 300; ++line) {
      int expected = scenario == 0 && line == 86 ? 1 : scenario == 0 && line == 90 ? 2 : 0;
      EXPECT_EQ(count(text(scenario, line), kQuote), expected) << scenario << ":" << line;
    }
  }
  for (const auto& row : form_->CreditsTable) EXPECT_EQ(count(row, kQuote), 0) << row;
}

TEST_F(Words, OnlyTheFirstItemOfEachVariantIsAvailable) {
  int available = 0;
  for (int v = 0; v < 2; ++v) {
    for (int page = 0; page < 100; ++page) {
      for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
          int value = form_->ComingSoonTable[v][page][row][column];
          bool first = page == 0 && row == 0 && column == 0;
          EXPECT_EQ(value, first ? 0 : -1) << v << "," << page << "," << row << "," << column;
          available += value == 0;
        }
      }
    }
  }
  EXPECT_EQ(available, 2);
  EXPECT_EQ(form_->CollectionPage, 0);
}

TEST_F(Words, SoundNamesAreTheElevenListed) {
  const std::map<int, std::string> names = {
      {0, "Decision.wav"},  {1, "select.wav"},   {2, "Buzzer.wav"},   {3, "footsteps.wav"},
      {4, "unlock.wav"},    {5, "dooropen.wav"}, {6, "surprise.wav"}, {7, "liquid.wav"},
      {8, "explosion.wav"}, {9, "failrue.wav"},  {99, "Title.wav"}};
  for (int code = 0; code < 10000; ++code) {
    auto it = names.find(code);
    EXPECT_EQ(form_->SoundNameTable[code], it == names.end() ? "" : it->second) << code;
  }
  for (const auto& voice : form_->VoiceNameTable) EXPECT_EQ(voice, "");
}

TEST_F(Words, CreditsRowsStandWhereTheRollExpectsThem) {
  const std::map<int, std::string> fixed = {
      {0, "★Staff★"},
      {5, "メインプログラム"},
      {12, "イベントプログラム"},
      {19, "音楽・音響再生プログラム"},
      {26, "キャラクターデザイン"},
      {35, "キャラクターCG"},
      {44, "イベント背景"},
      {52, "人工知能画像生成サイト用型紙"},
      {60, "音楽"},
      {79, "音響効果"},
      {88, "シナリオ"},
      {95, "デバッグ"},
      {102, "監督"},
      {109, "エグゼクティヴ　プロデューサー"},
      {116, "  Thank you        "},
      {117, "   for watching！"},
      {141, "*"},
  };
  const std::set<int> names = {7,  14, 21, 28, 29, 30, 37, 38, 39, 46, 47, 54, 55, 62,  63,  64,
                               65, 66, 67, 68, 70, 71, 73, 74, 81, 82, 83, 90, 97, 104, 111, 119};
  const auto& table = form_->CreditsTable;
  int written = 0;
  for (int row = 0; row <= 200; ++row) {
    auto it = fixed.find(row);
    if (it != fixed.end()) {
      EXPECT_EQ(table[row], it->second) << row;
    } else {
      EXPECT_EQ(!table[row].empty(), names.count(row) > 0) << row << " " << table[row];
    }
    written += !table[row].empty();
  }
  EXPECT_EQ(written, 49);  // one row for each conversion call
  EXPECT_NE(table[119].find("ケスラン"), std::string::npos) << table[119];
  EXPECT_EQ(form_->CreditsFillRow, 142);
}

TEST(WordsCredits, FillCodesAdvanceTheFillPosition) {
  PlatformOptions options;
  options.headless = true;
  Platform platform(makeHeadlessBackend(""), options);
  Form form(platform);
  struct Case {
    int code, rowWritten, next;
  } steps[] = {{-1, 0, 5},  {0, 5, 6},   {1, 6, 8},    {2, 8, 13},
               {3, 13, 35}, {7, 35, 36}, {-4, 36, 37}, {-1, 0, 5}};
  for (const auto& s : steps) {
    std::string row = "row" + std::to_string(s.code);
    form.クレジット変換(row, s.code);
    EXPECT_EQ(form.CreditsTable[s.rowWritten], row) << s.code;
    EXPECT_EQ(form.CreditsFillRow, s.next) << s.code;
  }
  // Past the end of the table nothing is written and nothing breaks.
  form.CreditsFillRow = 199;
  form.クレジット変換("last", 3);
  form.クレジット変換("beyond", 3);
  EXPECT_EQ(form.CreditsTable[199], "last");
  EXPECT_EQ(form.CreditsFillRow, 243);
}

// Japanese line-breaking: characters that may not start a row (closing brackets and
// punctuation, middle dots, the prolonged-sound mark, iteration marks, small kana) and those
// that may not end one (opening brackets). The quotation mark ” is in neither: these texts
// write it on both sides of a quoted word.
const std::u32string kNoRowStart =
    U"、。，．・：；？！‼）」』］｝〕〉》】〙〗‐゠–〜～ーヽヾゝゞ々〻"
    U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ";
const std::u32string kNoRowEnd = U"（「『［｛〔〈《【〘〖";

// The rows of a walked text as they stand, "/" between two rows, for a failure message.
std::string rowsOf(const Walk& w) {
  std::u32string rows;
  for (size_t i = 0; i < w.glyphs.size(); ++i) {
    if (i > 0 && w.glyphs[i].row != w.glyphs[i - 1].row) rows += U'/';
    rows += w.glyphs[i].c;
  }
  std::string out;
  for (char32_t c : rows) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
    } else {
      out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    }
  }
  return out;
}

TEST_F(Words, EveryTextFitsWhereItIsDrawnAndBreaksItsRowsWhereJapaneseAllows) {
  std::set<std::pair<int, int>> fixed;
  for (const auto& f : kFixedLines) fixed.insert({f.scenario, f.line});
  for (int scenario = 0; scenario < 15; ++scenario) {
    for (int line = 0; line <= 300; ++line) {
      const std::string& t = text(scenario, line);
      const Walk w = walk(t);
      const std::string where =
          std::to_string(scenario) + ":" + std::to_string(line) + " " + rowsOf(w);
      for (const Cell& cell : w.glyphs) {
        // Four rows of the message window; the fourth stops short of the advance button.
        EXPECT_LE(cell.row, 3) << where;
        if (cell.row == 3) {
          EXPECT_LE(cell.x + 32, 640) << where;
        }
      }
      // The program's own lines break their rows where Japanese allows; fixed lines stand as
      // they are.
      if (fixed.count({scenario, line}) > 0) continue;
      for (size_t i = 1; i < w.glyphs.size(); ++i) {
        const Cell& last = w.glyphs[i - 1];
        const Cell& first = w.glyphs[i];
        if (first.row == last.row) continue;
        EXPECT_EQ(kNoRowStart.find(first.c), std::u32string::npos) << "row starts badly: " << where;
        EXPECT_EQ(kNoRowEnd.find(last.c), std::u32string::npos) << "row ends badly: " << where;
        // A pair of leaders "……" is one mark and stays on one row.
        EXPECT_FALSE(first.c == U'…' && last.c == U'…') << "leaders split: " << where;
      }
    }
  }
  for (const auto& row : form_->CreditsTable) {
    int length = static_cast<int>(textCodePoints(row).size());
    EXPECT_LE(length, 20) << row;
    Walk w = walk(row, (768 - 32 * length) / 2);
    EXPECT_EQ(w.colours.size() + w.sounds.size() + w.voices + w.stops + w.breaks, 0u) << row;
    for (const Cell& cell : w.glyphs) {
      EXPECT_EQ(cell.row, 0) << row;
      EXPECT_GE(cell.x, 0) << row;
    }
  }
}

TEST_F(Words, EveryCharacterHasAPlaceInTheFontSheet) {
  // The glyph order of the font sheet is a CP932 text file.
  for (int scenario = 0; scenario < 3; ++scenario) {
    for (int line = 0; line <= kLastLine[scenario]; ++line) {
      EXPECT_TRUE(encodableInCp932(text(scenario, line))) << scenario << ":" << line;
    }
  }
  for (const auto& row : form_->CreditsTable) EXPECT_TRUE(encodableInCp932(row)) << row;
}

}  // namespace
}  // namespace zel
