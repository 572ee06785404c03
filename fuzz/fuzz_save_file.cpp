// The save-file reader and its line decoder on any bytes.
#include <cstdint>
#include <cstdlib>

#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zel::Form& form = zel::fuzz::form();
  zel::fuzz::writeFile(zel::fuzz::folder() / "D_System", data, size);
  form.設定ファイル読み込み();

  // Each line decodes to its first part, which fits 16 bits, plus the last character's code as
  // a signed 16-bit number less 32; or fails.
  std::string text = zel::cp932ToUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  int value = 0;
  if (form.データTO数値(text, value) && (value < -32768 - 32768 - 32 || value > 32767 + 32767 - 32))
    std::abort();
  return 0;
}
