// LINES50.COM: clears the screen and switches the VGA text mode to 80x50
// (the 8x8 font), as MODE or a DOS utility would.
#include <stdint.h>

extern "C" int dos_main() {
    asm volatile("pushl %%ebp\n\tmovw $0x0003, %%ax\n\tint $0x10\n\t"
                 "movw $0x1112, %%ax\n\txorb %%bl, %%bl\n\tint $0x10\n\tpopl %%ebp"
                 :
                 :
                 : "eax", "ebx", "ecx", "edx", "esi", "edi", "cc", "memory");
    return 0;
}
