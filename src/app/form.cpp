#include "app/form.h"

namespace zel {

Form::Form(Platform& platform) : pf(platform) {
  // Properties the surfaces have from the window's design, before start-up runs. The picture
  // stores take the size of what is loaded into them; the font sheet keeps a 2-pixel frame.
  FTS.frame = 2;
  for (Surface* s : {&FTS, &P_Button, &Chr_synth}) s->autoSize = true;
  // The one-glyph work cell: white text on black in the Mincho face.
  fontst.fontName = "ＭＳ Ｐ明朝";
  fontst.fontSize = 24;
  fontst.foreColor = rgb(255, 255, 255);
  fontst.backColor = rgb(0, 0, 0);
}

}  // namespace zel
