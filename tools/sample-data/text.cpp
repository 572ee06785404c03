/*
 * Converts text between UTF-8, UTF-32 and the CP932 code page. UTF-8 is encoded and decoded by
 * hand; CP932 goes through iconv in convert, which rejects any input it cannot convert completely
 * and without loss. The per-character functions report failure as an empty optional, while the
 * whole-text toCp932 throws.
 */
#include "text.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace sample {

std::u32string utf8Decode(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // Sequence length from the lead byte's high bits: 110xxxxx adds one byte, 1110xxxx two and
    // 11110xxx three. A continuation byte or anything else gives −1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A bad lead byte, or a sequence cut short by the end, yields U+FFFD and skips only that byte,
    // so decoding resumes at the next one.
    if (extra < 0 || i + size_t(extra) >= s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Keeps the lead byte's payload bits. For C3 A9, 0xC3 & 0x1F = 3 and the continuation adds
    // 0x29, giving (3 << 6) | 0x29 = 0xE9.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + size_t(k)]);
      if ((t >> 6) != 2) ok = false;
      cp = (cp << 6) | (t & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += size_t(extra) + 1;
  }
  return out;
}

std::string utf8Encode(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out.push_back(char(c));
  } else if (c < 0x800) {
    out.push_back(char(0xC0 | (c >> 6)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(char(0xE0 | (c >> 12)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (c >> 18)));
    out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  }
  return out;
}

std::string utf8Encode(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) out += utf8Encode(c);
  return out;
}

namespace {

// Converts all of `in`; nothing when iconv refuses any of it.
std::optional<std::string> convert(const char* to, const char* from, std::string_view in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == iconv_t(-1)) throw std::runtime_error(std::string("iconv cannot convert ") + from);
  std::string input(in);
  // Allows four output bytes per input byte plus 8 bytes of slack.
  std::string out(input.size() * 4 + 8, '\0');
  char* src = input.data();
  size_t srcLeft = input.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  // iconv returns the count of irreversible conversions, so any nonzero result also counts as
  // failure.
  if (r == size_t(-1) || srcLeft != 0 || r != 0) return std::nullopt;  // r>0: lossy
  out.resize(out.size() - dstLeft);
  return out;
}

}  // namespace

std::optional<std::string> toCp932(char32_t c) {
  return convert("CP932", "UTF-8", utf8Encode(c));
}

std::optional<char32_t> fromCp932(std::string_view bytes) {
  auto utf8 = convert("UTF-8", "CP932", bytes);
  if (!utf8) return std::nullopt;
  std::u32string chars = utf8Decode(*utf8);
  // Rejects input that holds more than one character or decodes to the replacement character.
  if (chars.size() != 1 || chars[0] == 0xFFFD) return std::nullopt;
  return chars[0];
}

std::string toCp932(std::string_view utf8) {
  auto out = convert("CP932", "UTF-8", utf8);
  if (!out) throw std::runtime_error("text has characters CP932 cannot hold: " + std::string(utf8));
  return *out;
}

}  // namespace sample
