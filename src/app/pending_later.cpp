// Placeholder definitions of the handlers and screens that later work builds; each is deleted
// when its family lands.
#include "app/form.h"

namespace zel {
void Form::選択中() {}
void Form::シナリオ処理2() {}
void Form::スタッフ表示中() {}
void Form::設定前() {}
}  // namespace zel
