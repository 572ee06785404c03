// The message routine: one line of the scenario table in the lower message window.
#include "app/form.h"

namespace zel {

void Form::Message(int シナリオID, int シナリオ行, int ボタン無し) {
  if (!surfaceAt(0).visible) メッセージウインドゥ出現();
  // A line outside the table is an empty line.
  const bool inTable = シナリオID >= 0 && size_t(シナリオID) < ScenarioTable.size() &&
                       シナリオ行 >= 0 && size_t(シナリオ行) < ScenarioTable[0].size();
  MessageText = inTable ? ScenarioTable[size_t(シナリオID)][size_t(シナリオ行)] : std::string();
  surfaceAt(0).clear();
  int x = 0, y = 0;
  Fprces(x, y, MessageText, 0);
  if (ボタン無し == 0) シナリオ進行ボタン(0);
  SceneStep += 1;
}

}  // namespace zel
