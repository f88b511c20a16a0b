// Find First / Find Next over the current directory, into one find record.
#include "platform/dos/dos_find_first.h"
#include "platform/dos/dos_find_next.h"
#include "platform/dos/dos_set_dta.h"
#include "platform/listing.h"

namespace {

// 21 reserved bytes, attribute, time, date, size, 13-byte name.
uint8_t record[43];
const int SIZE_AT = 26;
const int NAME_AT = 30;

int deliver(bool failed, listing_entry* entry) {
    if (failed) return 1;
    int i = 0;
    for (; i < 12 && record[NAME_AT + i] != 0; ++i) {
        // A name from a host directory can hold control bytes, which the
        // console (as ANSI.SYS) would act on.
        uint8_t c = record[NAME_AT + i];
        entry->name[i] = c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    }
    // DOSBox gives a name without extension a trailing point; DOS does not.
    if (i > 0 && entry->name[i - 1] == '.') --i;
    entry->name[i] = '\0';
    entry->size = static_cast<uint32_t>(record[SIZE_AT]) | static_cast<uint32_t>(record[SIZE_AT + 1]) << 8 |
                  static_cast<uint32_t>(record[SIZE_AT + 2]) << 16 |
                  static_cast<uint32_t>(record[SIZE_AT + 3]) << 24;
    return 0;
}

}  // namespace

int list_first(const char* pattern, uint8_t attributes, listing_entry* entry) {
    dos_set_dta(record);
    return deliver(dos_find_first(pattern, attributes), entry);
}

int list_next(listing_entry* entry) { return deliver(dos_find_next(), entry); }
