// Numbers read from delimited text fields, as the program's text files hold them.
#pragma once

#include <string_view>

namespace zel {

// The largest whole number not above the numeric value a field starts with (leading blanks
// skipped; an optional sign, digits, an optional fraction). A field that does not start with a
// number counts as 0; values beyond the range of int are held at its ends.
int fieldNumber(std::string_view field);

}  // namespace zel
