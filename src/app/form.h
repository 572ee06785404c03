// Form: the window-wide record of the program's state and every procedure's declaration.
// Each subsystem folder defines its family of procedures; all of them talk through these
// members, named as the program names them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"

namespace zel {

class Form {
 public:
  explicit Form(Platform& platform);

  Platform& pf;

  // --- Shared state -------------------------------------------------------------------------
  int RunMode = 0;    // 0 idle, 3 lists, 4 scenes, 6 transitions, 7 staff roll
  int InputKey = 0;   // logical key: 2 up, 4 down, 5 Enter, 6 Shift, 7 left, 8 right, 20 other
  int KeyAnswer = 0;  // key that ended the last key wait: 1 Enter, 2 Shift, -1 other
  int SceneStep = 0;
  int EventNo = 0;
  int TransitionNo = 0;
  int SelectContext = 0;  // 3 main menu, 4 collection, 5 sub-menu, 12/23 settings questions

  // Colour table for the text colour codes 0..7.
  std::array<uint32_t, 8> Palette{};

  // Surfaces. Slot 7 of the surface table is the window's own image (pf.window.image).
  Surface msgbx{"msgbx"}, sprite{"sprite"}, Buffer1{"Buffer1"}, buffer2{"buffer2"}, efect{"efect"},
      ConfigrationS{"ConfigrationS"}, Chr_synth{"Chr_synth"};
  Surface Thumbnail1{"Thumbnail1"}, Thumbnail2{"Thumbnail2"}, Thumbnail3{"Thumbnail3"},
      Thumbnail4{"Thumbnail4"}, Thumbnail5{"Thumbnail5"}, Thumbnail6{"Thumbnail6"};
  Surface Dummy_m{"Dummy_m"}, FTS{"FTS"}, Mode_M{"Mode_M"}, Menu_M{"Menu_M"},
      Submenu_M{"Submenu_M"}, P_Button{"P_Button"}, fontst{"fontst"}, Menu_W{"Menu_W"};
  Surface Mode_W1{"Mode_W1"}, Mode_W2{"Mode_W2"}, Mode_W3{"Mode_W3"}, Mode_W4{"Mode_W4"};
  Surface SubMode_W1{"SubMode_W1"}, SubMode_W2{"SubMode_W2"}, SubMode_W3{"SubMode_W3"};
  Surface Garrary_menu1{"Garrary_menu1"}, Garrary_menu2{"Garrary_menu2"}, Choice1{"Choice1"};

  std::array<Surface*, 37> SurfaceTable{};
  std::array<Surface*, 4> ModePanels{};
  std::array<Surface*, 3> SubModePanels{};
  std::array<std::array<Surface*, 3>, 2> ThumbnailGrid{};

  // Glyph table of the font sheet, in sheet order.
  std::vector<std::string> GlyphTable;  // up to 5001 one-character entries
  int GlyphRows = 0, GlyphColumns = 0;
  // Code point -> index of its first entry in GlyphTable; rebuilt by buildGlyphIndex whenever
  // the table is read.
  std::unordered_map<uint32_t, int> GlyphIndex;

  // Speed class and its tables.
  int SpeedClass = 0;
  std::array<int, 3> StaffRollInterval{}, EffectInterval{}, EffectStep{};

  int StageWidth = 0, StageHeight = 0;
  std::string QuoteMark;

  // Texts, sounds, availability and credits (filled at start-up).
  std::array<std::array<std::string, 301>, 15> ScenarioTable;
  std::array<std::string, 10000> SoundNameTable;
  std::array<std::string, 11> VoiceNameTable;
  int ComingSoonTable[2][100][2][3] = {};
  int CollectionPage = 0;
  std::array<std::string, 201> CreditsTable;
  int CreditsFillRow = 0;  // the row the next credits conversion writes

  // Saved state.
  int GreetingSeen = 0, StorySeen = 0;
  int FontChoice = 0, FontOffsetX = 0, FontOffsetY = 0;
  std::string BonusDrive;

  // Music.
  bool MusicPlaying = false;
  int MusicRepeat = 0;
  std::string MusicFile;  // game path of the open piece, "" when none
  std::string LastSound;  // game path of the last effect started

  std::string MessageText;  // the line last fetched by Message

  // Screen effect.
  int EffectKind = 0;      // 0 none or finished, 1 opening, 2 closing
  double EffectPos = 0.0;  // progress: half-height of the visible window, in pixels

  // Flags between screens.
  int AdultVariant = 0;    // which collection and story variant: 0 normal, 1 adult
  int FromMainMenu = 0;    // 1 when the screen now open was entered from the main menu
  int BackToMainMenu = 0;  // 1 when a switch-in comes back to the main menu

  // Scenes.
  int CopyrightWait = 0;  // the copyright notice's count, one every second tick

  // Bonus export.
  std::string BonusTarget;  // host path of the file being copied
  std::string DigitText;    // digits made by 数字変換
  // Where this copy of the list goes, looked up once for all its files; none: no medium.
  std::optional<BonusFolder> BonusFolderFound;
  FileStatus BonusFailure;  // the last failure of this copy of the list

  // Lists: the main menu, the sub-menu, the collection and the settings questions.
  int MenuCursor = 0;                                  // selected main-menu panel 0..3
  int SubMenuCursor = 0;                               // selected sub-menu panel 0..2
  int CollectionColumn = 0;                            // highlighted thumbnail: column 0..2
  int CollectionRow = 0;                               //   and row 0..1
  std::array<std::array<int, 2>, 3> ItemNumberGrid{};  // item number by (column, row)
  int CollectionExit = 0;    // how the collection was left: 1 decided, 2 cancelled
  int SettingsQuestion = 0;  // 0 the speed question, 1 the font question
  int SettingsCursor = 0;    // selected row 0..2 of the settings window

  // Staff roll.
  int CreditsRow = 0;      // next row to draw
  int ScrollCount = 0;     // pixels scrolled since that row was drawn, 0..32
  int EndButtonShown = 0;  // 1 once the advance button stands at the end

  // --- Procedures -----------------------------------------------------------------------------
  // app/
  void Form_Load();
  void registerChildren();  // the window's child surfaces in their stacking order
  void 総合(int sss);
  void total_Timer();
  void evttr(int evttp);
  void evttr2(int evttp);
  void kwtt();
  void Form_KeyDown(int KeyCode, int Shift);
  void Form_KeyUp(int KeyCode, int Shift);
  void Form_Paint();
  void Form_Unload(int& cancel);
  // The handlers the frame timer calls for run modes 3, 4, 6 and 7.
  void 選択中();
  void シナリオ処理();
  void シナリオ処理2();
  void スタッフ表示中();

  // render/ : layers, portraits, screen effects, message window
  // The surface of a slot of the surface table; a number outside it names the placeholder.
  Surface& surfaceAt(int slot);
  // Loads a picture by game path into a surface. A missing or damaged file warns once, leaves
  // the empty picture (the back colour) and gives false.
  bool loadGamePicture(Surface& surface, const std::string& gamePath);
  int speedIndex() const;  // SpeedClass as an index of the speed tables
  void 背景転送();
  void 画面描き換え();
  void grpl(const std::string& a);
  void grpl2(const std::string& a);
  void キャラクター立ち絵出現(const std::string& 立ち絵名, const std::string& マスク画名,
                              const int16_t& 立ち絵X座標, int キャラクター2人目以降);
  void 画面エフェクト初期(int a);
  void 画面エフェクト処理();
  void 画面エフェクト処理2();
  void メッセージウインドゥ出現();
  void メッセージウインドゥ消去();
  void Meser();
  void シナリオ進行ボタン(int 転送対象);
  void シナリオ進行ボタン2(int 転送対象);

  // text/ : the text renderer and the message routine
  // Draws a text with its control codes on surface slot フォントプレイス; the pen position
  // runs in フォントX, フォントy and is set back to the start before returning.
  void Fprces(int& フォントX, int& フォントy, const std::string& 入力文字, int フォントプレイス);
  void Message(int シナリオID, int シナリオ行, int ボタン無し);
  void buildGlyphIndex();

  // scenes/ : the tables of words
  void メインデータ展開();
  void シナリオデータ();
  void ミルテシナリオ();
  void 近日公開設定();

  // scenes/ : the scene dispatcher's scenes
  void イベント_著作権();
  void イベント_タイトル();
  void イベント_ミルテの挨拶();
  void イベント_ミルテのAI画像生成講座();
  void イベント_近日公開();
  void イベント_ネタバレ防止();
  void イベント_アンソロジー1();
  void イベント_アンソロジー1_大人();

  // bonus/
  void イベント_ブロマイドコピー();
  void 本ソフトからの対象();
  // Copies one file to BonusFolderFound, which 本ソフトからの対象 looked up.
  void おまけファイルコピー(const std::string& コピー元ファイル名,
                            const std::string& コピー先ファイル名);
  void 数字変換(int File_No);

  // credits/
  void クレジットデータ();
  void クレジット変換(const std::string& スタッフ名, int 処理);
  void スタッフ表示準備();

  // audio/
  void Midiplay(const std::string& midinam, int 音楽リピート);
  void midistop();
  void midiw_Timer();
  void Soundpl(int 効果音ID);
  void voicepl(int 効果音ID);
  void Soundst();

  // screens/ : the input dispatcher and the list drawer
  void アイテム一覧();
  // screens/ : the main menu and the sub-menu
  void メニュー前();
  void メニュー画面出現(int ニュートラルポジション);
  void メニュー画面消去();
  void メニュー選択左();
  void メニュー選択右();
  void メニュー選択決定();
  void メニュー選択カーソル();
  void サブメニュー前();
  void サブメニュー画面出現(int ニュートラルポジション);
  void サブメニュー画面消去();
  void サブメニュー選択左();
  void サブメニュー選択右();
  void サブメニュー選択決定();
  void メインメニュー復帰();
  void サブメニュー選択カーソル();
  // screens/ : the collection and the gallery
  void コレクション前();
  void コレクション画面出現();
  void コレクション画面読み込み();
  void コレクション項目書き換え();
  void コレクション画面消去();
  void コレクション選択上();
  void コレクション選択下();
  void コレクション選択左();
  void コレクション選択右();
  void コレクション選択決定();
  void コレクション選択取消();
  void コレクション選択カーソル();
  void イベント_ギャラリー();
  // screens/ : the settings screen
  void 設定前();
  void 設定上();
  void 設定下();
  void 設定決定();
  void 設定カーソル();
  // screens/ : the transitions between screens
  void スタッフ前切り替え();
  void メニュー画面前切り替え();
  void メニュー画面後切り替え();
  void スタッフ後切り替え();
  void コレクション画面前切り替え();
  void コレクション画面後切り替え();
  void サブメニュー画面前切り替え();
  void サブメニュー画面後切り替え();

  // store/
  std::string 数値TOデータ(int 変換数値);
  bool データTO数値(const std::string& 変換データ, int& value);
  bool 設定ファイル読み込み();  // start-up's read of the save file; false on any failure
  void 設定ファイル書き込み();
  bool フォント設定読み込み();
  void フォント設定書き込み();
};

// True when `gameDir` holds any of the files start-up reads: a folder without one of them is
// not a game folder at all.
bool holdsGameFiles(const std::filesystem::path& gameDir);

}  // namespace zel
