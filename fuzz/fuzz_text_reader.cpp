// Text files from outside: reading by lines and fields over any bytes, and the CP932
// conversions. The first byte chooses the order of line, field and number reads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace {

bool isValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char lead = static_cast<unsigned char>(s[i]);
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length == 0 || i + length > s.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t pattern = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string text = zel::cp932ToUtf8(bytes);
  if (!isValidUtf8(text)) __builtin_trap();
  // What decodes cleanly comes back the same through the encoder.
  if (text.find(kReplacement) == std::string::npos &&
      zel::cp932ToUtf8(zel::utf8ToCp932(text)) != text) {
    __builtin_trap();
  }
  // The encoder makes valid CP932 of anything.
  if (zel::cp932ToUtf8(zel::utf8ToCp932(bytes)).find(kReplacement) != std::string::npos) {
    __builtin_trap();
  }

  zel::TextReader reader;
  reader.openBytes(bytes);
  std::string value;
  size_t reads = 0;
  for (unsigned i = 0;; ++i) {
    value = "unset";
    bool ok;
    switch ((pattern >> ((i % 4) * 2)) & 3) {
      case 0:
        ok = reader.readLine(value);
        break;
      case 1:
        ok = reader.readNumberField(value);
        break;
      default:
        ok = reader.readField(value);
        break;
    }
    if (!ok) break;
    // A value never holds a line end, and every read moves on.
    if (value.find('\n') != std::string::npos) __builtin_trap();
    if (!isValidUtf8(value)) __builtin_trap();
    if (++reads > text.size() + 1) __builtin_trap();
  }
  if (!reader.atEnd()) __builtin_trap();
  return 0;
}
