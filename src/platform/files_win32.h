// Windows only: the error class of a Win32 error (GetLastError()).
#pragma once

namespace zel {

// The table: invalid name 52; file not found 53; path not found 76; write-protected 70; not
// ready, no medium, invalid drive 71; disk full 61; access denied, sharing or lock violation
// 75; CRC, general failure, read/write fault 57; anything else 1000 + the code's low 16 bits.
int errorClassFromWin32(unsigned long code);

}  // namespace zel
