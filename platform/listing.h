// Directory listing of the current directory.
#pragma once
#include <stdint.h>

enum {
    // A listed name is never wider than this; one blank column follows it,
    // then the run's counter (column 20), so the two never run together.
    LISTING_NAME_COLUMNS = 18,
    // Room for a shown name in the console's character set, terminated.
    LISTING_NAME_BYTES = 80
};

struct listing_entry {
    char name[LISTING_NAME_BYTES];  // ready to show on this console
    uint64_t size;                  // bytes
};

// Starts the listing afresh. Both calls give 0 when they delivered an entry
// and non-zero at the end of the list or on any failure.
int list_first(const char* pattern, uint8_t attributes, listing_entry* entry);
int list_next(listing_entry* entry);
