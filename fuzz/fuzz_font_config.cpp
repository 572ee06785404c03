// The font-configuration reader on any bytes.
#include <cstdint>
#include <cstdlib>

#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zel::Form& form = zel::fuzz::form();
  zel::fuzz::writeFile(zel::fuzz::folder() / "fontcfg.txt", data, size);
  form.FontOffsetX = form.FontOffsetY = 0;
  form.フォント設定読み込み();
  // The corrections of the font sheet never leave their bounds, however the file reads.
  if (form.FontOffsetX < -10 || form.FontOffsetX > 10) std::abort();
  if (form.FontOffsetY < -10 || form.FontOffsetY > 10) std::abort();
  return 0;
}
