// LINES50.COM: clears the screen and switches the VGA text mode to 80x50
// (the 8x8 font), as MODE or a DOS utility would.
#include "tests/dos/bios_set_video_mode.h"

extern "C" int dos_main() {
    bios_set_video_mode(3);
    bios_load_8x8_font();
    return 0;
}
