// Placeholder definitions until start-up and the dispatcher land; deleted by that work.
#include "app/form.h"

namespace zel {
void Form::Form_Load() {}
void Form::総合(int) {}
void Form::total_Timer() {}
void Form::evttr(int) {}
void Form::evttr2(int) {}
void Form::kwtt() {}
void Form::Form_KeyDown(int, int) {}
void Form::Form_KeyUp(int, int) {}
void Form::Form_Paint() {}
void Form::Form_Unload(int&) {}
std::string Form::数値TOデータ(int) { return {}; }
bool Form::データTO数値(const std::string&, int&) { return false; }
void Form::設定ファイル書き込み() {}
bool Form::フォント設定読み込み() { return false; }
void Form::フォント設定書き込み() {}
}  // namespace zel
