// The save file "D_System.": three lines, each a number 0..9408 written as two characters,
// a two-digit number in base 97 whose digits are the character codes from 32 up.
#include <optional>
#include <string_view>

#include "app/form.h"

namespace zel {

namespace {

constexpr int kHighest = 96 * 97 + 96;  // 9408, the largest two-character number

bool fitsInt16(long v) {
  return v >= -32768 && v <= 32767;
}

std::string_view firstCharacter(std::string_view text) {
  return text.substr(0, utf8LeadLength(static_cast<unsigned char>(text[0])));
}

std::string_view lastCharacter(std::string_view text) {
  size_t start = text.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 &&
         text.size() - start < 4)
    --start;
  return text.substr(start);
}

// The code page 932 code of one character: the byte of a single-byte character, the two bytes
// of a double-byte one as one number (0x8168 for ”). Nothing for a character the code page
// cannot hold, such as the replacement of an undecodable byte.
std::optional<int> cp932Code(std::string_view character) {
  if (character.size() == 1) {
    auto byte = static_cast<unsigned char>(character[0]);
    if (byte < 0x80) return byte;
    return std::nullopt;  // a stray byte: not a character of decoded text
  }
  // The code page gives byte 0x80 the code point U+0080; the number encoding reaches it.
  if (character == "\xC2\x80") return 0x80;
  std::string bytes = utf8ToCp932(character);
  if (bytes.size() == 1 && bytes[0] != '?') return static_cast<unsigned char>(bytes[0]);
  if (bytes.size() == 2)
    return static_cast<unsigned char>(bytes[0]) * 256 + static_cast<unsigned char>(bytes[1]);
  return std::nullopt;
}

// The character of code 32..128 as UTF-8 text.
std::string digitCharacter(int code) {
  if (code < 0x80) return std::string(1, char(code));
  return "\xC2\x80";
}

}  // namespace

// A value outside 0..9408 cannot be written; it is held at the nearest end, except that a
// non-zero value stays non-zero, as the progress flags are only ever tested for 0.
std::string Form::数値TOデータ(int 変換数値) {
  int v = 変換数値;
  if (v > kHighest) v = kHighest;
  if (v < 0) v = 1;
  return digitCharacter(32 + v / 97) + digitCharacter(32 + v % 97);
}

// The value of one line: (code of the first character − 32) × 97 + (code of the last − 32).
// The first part is computed in 16-bit signed arithmetic, as the file's numbers always were:
// a double-byte first character overflows it and makes the read fail. The last character
// never fails: a double-byte code counts as the 16-bit signed number its two bytes make
// (0x8168 for ” is −32408), as the code of a character always was, and a character the code
// page cannot hold (what stands for an undecodable byte) counts as "?". The sum is taken
// whole, so any line with a single-byte first character decodes to some number. Characters
// between the first and the last do not count; an empty line is 0.
bool Form::データTO数値(const std::string& 変換データ, int& value) {
  std::string_view text = 変換データ;
  if (text.empty()) {
    value = 0;
    return true;
  }
  std::optional<int> first = cp932Code(firstCharacter(text));
  if (!first) return false;
  long high = (long(*first) - 32) * 97;
  if (!fitsInt16(high)) return false;
  const int last = cp932Code(lastCharacter(text)).value_or('?');
  value = int(high) + int(int16_t(last)) - 32;
  return true;
}

// Start-up's read of the save file: three lines into SpeedClass, GreetingSeen and StorySeen.
// Values read before a failure stay. A missing file is the first run and says nothing; a
// damaged one is named on stderr.
bool Form::設定ファイル読み込み() {
  std::optional<std::filesystem::path> file = pf.saveFile("D_System.");
  if (!file) return false;
  TextReader reader;
  FileStatus status = reader.open(*file);
  if (!status.ok()) {
    if (status.code != kErrNotFound && status.code != kErrPathNotFound)
      pf.warnOnce("save file not read: " + status.message);
    return false;
  }
  for (int* target : {&SpeedClass, &GreetingSeen, &StorySeen}) {
    std::string line;
    int value = 0;
    if (!reader.readLine(line) || !データTO数値(line, value)) {
      pf.warnOnce("save file " + file->string() + " is damaged; the settings screen opens");
      return false;
    }
    *target = value;
  }
  return true;
}

// Writes the whole save file. It goes to a temporary file that replaces the old one only when
// complete, so a crash or a full disk never loses the saved progress.
void Form::設定ファイル書き込み() {
  if (!pf.savesKept()) return;
  std::optional<std::filesystem::path> file = pf.saveFile("D_System.");
  if (!file) {
    pf.warnOnce("save file not written: the save folder has no place for it");
    return;
  }
  FileStatus status = writeTextFileAtomic(
      *file, {数値TOデータ(SpeedClass), 数値TOデータ(GreetingSeen), 数値TOデータ(StorySeen)},
      pf.saveDir());
  if (!status.ok()) pf.warnOnce("save file not written: " + status.message);
}

}  // namespace zel
