// The prank: banner, survey pass, note file, slow listing, closing message.
#include "run/run.h"

#include "platform/console.h"
#include "platform/listing.h"
#include "platform/note.h"
#include "platform/wait.h"
#include "run/share.h"
#include "run/version.h"

namespace {

// Texts are in code page 437: "\x81" is the u-umlaut.
const char BANNER_TITLE[] = "\n\n\nQuibrax " QUIBRAX_VERSION "  (C) Die Quibrax-Entwickler\n";
const char BANNER_RULE[] =
    "--------------------------------------- Fraktalbasiertes Archivierungssystem\n";
const char BANNER_BETA[] =
    "\nDies ist eine BetaVersion und darf nur f\x81r Vorf\x81hrzwecke verwendet werden!\n";
const char BANNER_ACTION[] = "\nDas Verzeichnis wird komprimiert.\n";
const char CLOSING[] =
    "\n\n\n\nFEHLER! Bitte lesen Sie f\x81r weitere Informationen die Datei LIESMICH.QBX\n\n";

const char PATTERN[] = "*.*";
const uint8_t ORDINARY_FILES = 0;  // attribute mask: no hidden, system or directory entries
const char NOTE_NAME[] = "LIESMICH.QBX";
const char NOTE_TEXT[16] = "April, April!  ";
const uint16_t NOTE_TEXT_LENGTH = 15;

const uint8_t STEPS = 120;
const uint16_t RUN_MS = 30000;  // all shares together; each is waited STEPS times
const uint8_t COUNTER_COLUMN = LISTING_NAME_COLUMNS + 2;  // one blank after the widest name
const uint8_t COUNTER_LINE = 25;

const int EXIT_NO_FILES = 255;
const int EXIT_DONE = 78;  // the length of the closing text

// "k %   " for a step number k.
void format_counter(uint8_t step, char* text) {
    char digits[3];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + step % 10);
        step = static_cast<uint8_t>(step / 10);
    } while (step != 0);
    int at = 0;
    while (count > 0) text[at++] = digits[--count];
    const char tail[] = " %   ";
    for (int i = 0; tail[i] != '\0'; ++i) text[at++] = tail[i];
    text[at] = '\0';
}

}  // namespace

int quibrax_run() {
    console_print(BANNER_TITLE);
    console_print(BANNER_RULE);
    console_print(BANNER_BETA);
    console_print(BANNER_ACTION);

    listing_entry entry;
    uint32_t file_count = 0;
    size_total total = {0, 0};
    for (int end = list_first(PATTERN, ORDINARY_FILES, &entry); end == 0; end = list_next(&entry)) {
        ++file_count;
        total_add(&total, entry.size);
    }
    if (file_count == 0) return EXIT_NO_FILES;

    note_file note = note_make(NOTE_NAME);

    // What is left of RUN_MS: a file that grew since the survey cannot
    // stretch the run beyond its hour.
    uint16_t budget = RUN_MS;
    char counter[12];
    for (int end = list_first(PATTERN, ORDINARY_FILES, &entry); end == 0; end = list_next(&entry)) {
        console_print("\n");
        console_print_name(entry.name);
        note_write(note, NOTE_TEXT, NOTE_TEXT_LENGTH);
        uint16_t share = share_of(entry.size, total, RUN_MS, budget);
        budget = static_cast<uint16_t>(budget - share);
        for (uint8_t step = 0; step < STEPS; ++step) {
            wait_ms(share);
            console_place_cursor(COUNTER_COLUMN, COUNTER_LINE);
            format_counter(step, counter);
            console_print(counter);
        }
    }

    note_close(note);
    console_print(CLOSING);
    return EXIT_DONE;
}
