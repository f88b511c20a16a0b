// Start-up of a .COM program, which then calls its dos_main, and the few C
// library functions the compiler may call on its own.
#include <stddef.h>

// DOS loads a .COM at 0100h with CS = DS = ES = SS and SP near the top of
// the segment. Code made for 16-bit mode by gcc addresses the stack through
// ESP, whose upper half DOS leaves undefined.
asm(".section .startup, \"ax\"\n"
    ".globl _start\n"
    "_start:\n"
    "    movzwl %sp, %esp\n"
    "    cld\n"
    "    movw $__bss_start, %di\n"
    "    movw $__bss_end, %cx\n"
    "    subw %di, %cx\n"
    "    xorb %al, %al\n"
    "    rep stosb\n"
    "    call dos_main\n"
    "    movb $0x4C, %ah\n"
    "    int $0x21\n"
    ".text\n");

extern "C" void* memset(void* to, int value, size_t count) {
    unsigned char* p = static_cast<unsigned char*>(to);
    while (count--) *p++ = static_cast<unsigned char>(value);
    return to;
}

extern "C" void* memcpy(void* to, const void* from, size_t count) {
    unsigned char* p = static_cast<unsigned char*>(to);
    const unsigned char* q = static_cast<const unsigned char*>(from);
    while (count--) *p++ = *q++;
    return to;
}
