// The folder the victim's browser was given, through the page: names and
// sizes only. Names are made safe and fitted by the shared display.
#include "platform/common/display_name.h"
#include "platform/listing.h"
#include "platform/web/imports.h"

namespace {

char raw[1024];  // a name as the folder has it, UTF-8

int deliver(int32_t end, uint64_t size, listing_entry* entry) {
    if (end != 0) return 1;
    common_display_name(raw, entry->name, sizeof entry->name, LISTING_NAME_COLUMNS);
    entry->size = size;
    return 0;
}

}  // namespace

int list_first(const char*, uint8_t, listing_entry* entry) {
    uint64_t size = 0;
    return deliver(web_list_first(raw, sizeof raw, &size), size, entry);
}

int list_next(listing_entry* entry) {
    uint64_t size = 0;
    return deliver(web_list_next(raw, sizeof raw, &size), size, entry);
}
