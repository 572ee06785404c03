// The main menu (four panels under a title) and the sub-menu (three panels over a key-help
// bar). A menu only draws itself and records the choice; its switch-out transition carries
// the choice out after the closing effect.
#include "app/form.h"

namespace zel {

namespace {

constexpr int kPanelWidth = 128, kPanelHeight = 192;

// Sounds by code.
constexpr int kDecideSound = 0, kCursorSound = 1;

// Inverts a whole panel: drawn twice, the panel is as it was.
void invertPanel(Surface& panel) {
  panel.drawMode = kDrawInvert;
  panel.fillBox(0, 0, kPanelWidth - 1, kPanelHeight - 1, panel.foreColor);
  panel.drawMode = kDrawMask;
}

// Shows a panel with cell `cell` of an artwork sheet in it.
void showPanel(Surface& panel, const Surface& sheet, int cell) {
  panel.visible = true;
  panel.clear();
  bitBlt(panel, 0, 0, kPanelWidth, kPanelHeight, sheet, kPanelWidth * cell, 0, SRCCOPY);
}

}  // namespace

void Form::メニュー前() {
  メニュー画面出現(0);
  SelectContext = 3;
  アイテム一覧();
  総合(3);
}

void Form::メニュー画面出現(int ニュートラルポジション) {
  MenuCursor = ニュートラルポジション;
  Menu_W.visible = true;
  Menu_W.clear();
  bitBlt(Menu_W, 0, 0, 256, 96, Menu_M, 0, 0, SRCCOPY);
  for (int i = 0; i < 4; ++i) showPanel(*ModePanels[size_t(i)], Mode_M, i);
}

void Form::メニュー画面消去() {
  Menu_W.visible = false;
  for (Surface* panel : ModePanels) panel->visible = false;
}

void Form::メニュー選択左() {
  if (MenuCursor == 0) return;
  Soundpl(kCursorSound);
  メニュー選択カーソル();
  --MenuCursor;
  メニュー選択カーソル();
}

void Form::メニュー選択右() {
  if (MenuCursor == 3) return;
  Soundpl(kCursorSound);
  メニュー選択カーソル();
  ++MenuCursor;
  メニュー選択カーソル();
}

void Form::メニュー選択決定() {
  Soundpl(kDecideSound);
  総合(0);
  メニュー画面消去();
  evttr2(3);
}

void Form::メニュー選択カーソル() {
  invertPanel(*ModePanels[size_t(MenuCursor)]);
}

void Form::サブメニュー前() {
  サブメニュー画面出現(0);
  SelectContext = 5;
  アイテム一覧();
  総合(3);
}

void Form::サブメニュー画面出現(int ニュートラルポジション) {
  SubMenuCursor = ニュートラルポジション;
  for (int i = 0; i < 3; ++i) showPanel(*SubModePanels[size_t(i)], Submenu_M, i);
  Choice1.clear();
  loadGamePicture(Choice1, "charact\\Choice2.dsg");
  Choice1.visible = true;
}

void Form::サブメニュー画面消去() {
  for (Surface* panel : SubModePanels) panel->visible = false;
  Choice1.visible = false;
}

void Form::サブメニュー選択左() {
  if (SubMenuCursor == 0) return;
  Soundpl(kCursorSound);
  サブメニュー選択カーソル();
  --SubMenuCursor;
  サブメニュー選択カーソル();
}

void Form::サブメニュー選択右() {
  if (SubMenuCursor == 2) return;
  Soundpl(kCursorSound);
  サブメニュー選択カーソル();
  ++SubMenuCursor;
  サブメニュー選択カーソル();
}

void Form::サブメニュー選択決定() {
  Soundpl(kDecideSound);
  総合(0);
  サブメニュー画面消去();
  BackToMainMenu = 0;
  evttr2(9);
}

void Form::メインメニュー復帰() {
  Soundpl(kDecideSound);
  総合(0);
  サブメニュー画面消去();
  BackToMainMenu = 1;
  evttr2(9);
}

void Form::サブメニュー選択カーソル() {
  invertPanel(*SubModePanels[size_t(SubMenuCursor)]);
}

}  // namespace zel
