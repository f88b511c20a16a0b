// UTF-8 from code points, for the back ends whose names come in another
// encoding (a locale's single-byte set, Windows' UTF-16).
#pragma once
#include <stdint.h>

// Writes the UTF-8 form of `character` (at most 4 bytes) to `out`; gives
// its length.
int common_encode_utf8(uint32_t character, char* out);
