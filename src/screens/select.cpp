// The input dispatcher and the list drawer that every selectable list shares: the main menu,
// the sub-menu, the collection and the two settings questions, told apart by SelectContext.
#include <array>

#include "app/form.h"

namespace zel {

namespace {

using Handler = void (Form::*)();

// Which procedure of the list handles each key. The keys are tried in this order, each against
// the key as it stands then; decide and cancel clear the key first, so one press runs one
// procedure.
constexpr std::array<int, 6> kKeyOrder{2, 4, 7, 8, 5, 6};  // up, down, left, right, Enter, Shift

struct Route {
  int context;
  std::array<Handler, 6> byKey;  // in kKeyOrder; nullptr: the key does nothing in this list
};

const std::array<Route, 5> kRoutes{{
    {3,
     {nullptr, nullptr, &Form::メニュー選択左, &Form::メニュー選択右, &Form::メニュー選択決定,
      nullptr}},
    {4,
     {&Form::コレクション選択上, &Form::コレクション選択下, &Form::コレクション選択左,
      &Form::コレクション選択右, &Form::コレクション選択決定, &Form::コレクション選択取消}},
    {5,
     {nullptr, nullptr, &Form::サブメニュー選択左, &Form::サブメニュー選択右,
      &Form::サブメニュー選択決定, &Form::メインメニュー復帰}},
    {12, {&Form::設定上, &Form::設定下, nullptr, nullptr, &Form::設定決定, nullptr}},
    {23, {&Form::設定上, &Form::設定下, nullptr, nullptr, &Form::設定決定, nullptr}},
}};

// The settings questions: the prompt goes to the message window, the options to the settings
// window, one option a row.
constexpr const char* kSpeedPrompt =
    "ゲームの前の設定を行います。#あなたのマシンのCPUの速度に応じて#↑↓キーで選択肢を選んで#"
    "リターンキーを押してください。";
constexpr const char* kSpeedOptions = "167MHz～500MHz#500MHz～1．5GHz#1．5GHz～";
constexpr const char* kFontPrompt =
    "自分のお好みのフォントを↑↓キーで#選択肢を選んでリターンキーを押してください。";
constexpr const char* kFontOptions = "ケスラン・Sフォント#システム・ゴシック#システム・明朝体";

constexpr int kMessageWindowSlot = 0;
constexpr int kSettingsWindowSlot = 22;

}  // namespace

void Form::選択中() {
  for (const Route& route : kRoutes) {
    if (route.context != SelectContext) continue;
    for (size_t i = 0; i < kKeyOrder.size(); ++i)
      if (route.byKey[i] && InputKey == kKeyOrder[i]) (this->*route.byKey[i])();
  }
  InputKey = 0;
}

void Form::アイテム一覧() {
  int x = 0, y = 0;
  switch (SelectContext) {
    case 3:
      メニュー選択カーソル();
      break;
    case 4:
      CollectionColumn = 0;
      CollectionRow = 0;
      コレクション選択カーソル();
      break;
    case 5:
      サブメニュー選択カーソル();
      break;
    case 12:
      // The message window was cleared when the screen opened.
      SettingsQuestion = 0;
      ConfigrationS.clear();
      ConfigrationS.fillBox(0, 0, 639, 479, 0);
      ConfigrationS.drawMode = kDrawMask;
      Fprces(x, y, kSpeedOptions, kSettingsWindowSlot);
      Fprces(x, y, kSpeedPrompt, kMessageWindowSlot);
      設定カーソル();
      break;
    case 23:
      ConfigrationS.clear();
      msgbx.clear();
      ConfigrationS.fillBox(0, 0, 639, 479, 0);
      ConfigrationS.drawMode = kDrawMask;
      Fprces(x, y, kFontOptions, kSettingsWindowSlot);
      Fprces(x, y, kFontPrompt, kMessageWindowSlot);
      SettingsQuestion = 1;
      設定カーソル();
      break;
    default:
      break;
  }
}

}  // namespace zel
