#include "store/fields.h"

#include <cstdint>
#include <limits>

namespace zel {

namespace {
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
}  // namespace

int fieldNumber(std::string_view field) {
  size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';

  // Whole part, held at a bound well beyond int so that the final clamp decides.
  constexpr int64_t cap = int64_t(1) << 40;
  int64_t whole = 0;
  size_t digits = 0;
  for (; i < field.size() && isDigit(field[i]); ++i, ++digits)
    whole = whole >= cap ? cap : whole * 10 + (field[i] - '0');
  // Fraction: only whether it is non-zero matters, for the floor of a negative number.
  bool fraction = false;
  if (i < field.size() && field[i] == '.') {
    for (++i; i < field.size() && isDigit(field[i]); ++i, ++digits)
      fraction = fraction || field[i] != '0';
  }
  if (digits == 0) return 0;

  int64_t value = negative ? -whole - (fraction ? 1 : 0) : whole;
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return int(value);
}

}  // namespace zel
