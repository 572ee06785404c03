// Placeholder definitions until the tables of words land; deleted by that work.
#include "app/form.h"

namespace zel {
void Form::メインデータ展開() {}
void Form::シナリオデータ() {}
void Form::ミルテシナリオ() {}
void Form::近日公開設定() {}
void Form::クレジットデータ() {}
void Form::クレジット変換(const std::string&, int) {}
}  // namespace zel
