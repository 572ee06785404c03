// CP932 <-> UTF-8 conversion of the game's text files.
#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "platform/files_internal.h"

namespace zel {

namespace {

// ---- CP932 conversion ----
// POSIX: the C library's iconv.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Converts with iconv. Each sequence iconv refuses (it stops at them) goes to `refused`, which
// appends what stands for it and says how many input bytes it spans.
std::string convert(const Converter& converter, std::string_view in,
                    size_t (*refused)(std::string_view rest, std::string& replacement)) {
  std::string out(in.size() * 3 + 8, '\0');
  size_t used = 0;
  auto room = [&](size_t need) {
    if (out.size() - used < need) out.resize(std::max(out.size() * 2, used + need));
  };
  iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  while (srcLeft > 0) {
    char* dst = out.data() + used;
    size_t dstLeft = out.size() - used;
    size_t result = iconv(converter.get(), &src, &srcLeft, &dst, &dstLeft);
    int err = errno;
    used = static_cast<size_t>(dst - out.data());
    if (result != static_cast<size_t>(-1)) break;
    if (err == E2BIG) {
      room(out.size());
      continue;
    }
    // EILSEQ (a sequence that does not convert) or EINVAL (cut short at the end).
    std::string replacement;
    size_t skip = std::max<size_t>(1, refused(std::string_view(src, srcLeft), replacement));
    skip = std::min(skip, srcLeft);
    room(replacement.size());
    out.replace(used, replacement.size(), replacement);
    used += replacement.size();
    src += skip;
    srcLeft -= skip;
  }
  out.resize(used);
  return out;
}

size_t refusedCp932Byte(std::string_view rest, std::string& replacement) {
  for (const auto& extra : kCp932ExtraBytes) {
    if (static_cast<unsigned char>(rest[0]) == extra.byte) {
      replacement = extra.utf8;
      return 1;
    }
  }
  replacement = kReplacementCharacter;
  return 1;
}

size_t refusedUtf8Character(std::string_view rest, std::string& replacement) {
  for (const auto& extra : kCp932ExtraBytes) {
    if (rest.substr(0, extra.utf8.size()) == extra.utf8) {
      replacement = std::string(1, static_cast<char>(extra.byte));
      return extra.utf8.size();
    }
  }
  // A character CP932 cannot hold is skipped whole; a byte that is not UTF-8 alone.
  replacement = "?";
  return utf8SequenceLength(rest);
}

}  // namespace

std::string cp932ToUtf8(std::string_view bytes) {
  thread_local const Converter decoder("UTF-8", "CP932");
  if (!decoder.ok()) {
    // No CP932 support in this C library: keep ASCII, replace the rest.
    std::string out;
    for (char c : bytes) {
      if (static_cast<unsigned char>(c) < 0x80) {
        out += c;
      } else {
        out += kReplacementCharacter;
      }
    }
    return out;
  }
  return convert(decoder, bytes, refusedCp932Byte);
}

std::string utf8ToCp932(std::string_view utf8) {
  thread_local const Converter encoder("CP932", "UTF-8");
  if (!encoder.ok()) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
      size_t length = std::max<size_t>(1, utf8SequenceLength(utf8.substr(i)));
      out += length == 1 && static_cast<unsigned char>(utf8[i]) < 0x80 ? utf8[i] : '?';
      i += length;
    }
    return out;
  }
  return convert(encoder, utf8, refusedUtf8Character);
}

}  // namespace zel
