// Reading CP932 text files by lines and by fields.
#include <algorithm>

#include "platform/files_internal.h"

namespace zel {

namespace fs = std::filesystem;

// Clears the state before reading, so after a failed read atEnd() is true and no old text is
// returned; the whole file must fit within maxBytes.
FileStatus TextReader::open(const fs::path& file, size_t maxBytes) {
  text_.clear();
  pos_ = 0;
  open_ = false;
  std::string bytes;
  FileStatus status = readWholeFile(file, maxBytes, bytes);
  if (!status.ok()) return status;
  openBytes(bytes);
  return {};
}

// The whole text is decoded to UTF-8 at once; pos_ then indexes bytes of that UTF-8 text, not of
// the CP932 input.
void TextReader::openBytes(std::string_view cp932) {
  text_ = cp932ToUtf8(cp932);
  pos_ = 0;
  open_ = true;
}

bool TextReader::atEnd() const {
  return !open_ || pos_ >= text_.size();
}

namespace {

// Where the line at `pos` ends: `contentEnd` before its CR LF or LF, `next` after it.
struct LineEnd {
  size_t contentEnd, next;
};
// For "ab\r\ncd" at pos 0: the newline is at 3, the CR at 2 is dropped, giving contentEnd 2 and
// next 4; a last line without a newline ends at text.size().
LineEnd lineEndAt(const std::string& text, size_t pos) {
  size_t newline = text.find('\n', pos);
  size_t end = newline == std::string::npos ? text.size() : newline;
  size_t next = newline == std::string::npos ? text.size() : newline + 1;
  if (end > pos && text[end - 1] == '\r') --end;
  return {end, next};
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

bool TextReader::readLine(std::string& utf8) {
  if (atEnd()) return false;
  LineEnd line = lineEndAt(text_, pos_);
  utf8.assign(text_, pos_, line.contentEnd - pos_);
  pos_ = line.next;
  return true;
}

// A quoted field keeps its commas and runs to the closing quote, or to the line end when there is
// none; an unquoted field keeps its trailing blanks. For "a," the first call gives "a" and the
// next gives "" before moving to the next line.
bool TextReader::readField(std::string& utf8) {
  if (atEnd()) return false;
  LineEnd line = lineEndAt(text_, pos_);
  auto lineBegin = text_.begin();
  auto lineEnd = text_.begin() + static_cast<std::ptrdiff_t>(line.contentEnd);
  auto it = text_.begin() + static_cast<std::ptrdiff_t>(pos_);
  while (it != lineEnd && isBlank(*it)) ++it;
  auto fieldEnd = std::find(it, lineEnd, ',');
  if (it != lineEnd && *it == '"') {
    auto close = std::find(it + 1, lineEnd, '"');
    utf8.assign(it + 1, close);
    fieldEnd = std::find(close, lineEnd, ',');  // text after the closing quote is dropped
  } else {
    utf8.assign(it, fieldEnd);
  }
  pos_ = fieldEnd != lineEnd ? static_cast<size_t>(fieldEnd - lineBegin) + 1 : line.next;
  return true;
}

// Blanks separate numbers as commas do: "1 2,3" yields "1", "2" and "3".
bool TextReader::readNumberField(std::string& utf8) {
  if (atEnd()) return false;
  LineEnd line = lineEndAt(text_, pos_);
  size_t begin = pos_;
  while (begin < line.contentEnd && isBlank(text_[begin])) ++begin;
  size_t end = begin;
  while (end < line.contentEnd && !isBlank(text_[end]) && text_[end] != ',') ++end;
  utf8.assign(text_, begin, end - begin);
  size_t after = end;
  while (after < line.contentEnd && isBlank(text_[after])) ++after;
  if (after == line.contentEnd) {
    pos_ = line.next;
  } else if (text_[after] == ',') {
    pos_ = after + 1;
  } else {
    pos_ = after;  // the next number follows after blanks
  }
  return true;
}

}  // namespace zel
