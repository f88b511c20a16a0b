// Host file names made safe to show on one line of the listing.
// Shared by every back end whose names come from a modern file system.
#pragma once
#include <stdint.h>

// Columns a character takes on a terminal: 0 for combining marks and other
// zero-width characters, 2 for wide East Asian characters and emoji, 1 for
// the rest. Characters that must not reach a terminal give -1.
int common_display_width(uint32_t character);

// Writes `name` (UTF-8) to `out` (UTF-8, terminated, at most `out_size`
// bytes) in a form that is safe to print: control characters, characters
// that steer the text direction and bytes that are not valid UTF-8 become
// "?". A name wider than `columns`, or too long for `out`, keeps its start
// and its extension with "~" between, as DOS shortens long names. Whatever
// `out_size` (from 1) and `columns`, the result is terminated inside `out`
// and no wider than `columns`; it is empty where not even the "~" fits.
void common_display_name(const char* name, char* out, uint16_t out_size, uint8_t columns);
