// Start-up of a .COM program, which then calls its dos_main, and the few C
// library functions the compiler may call on its own.
#include <stddef.h>

// DOS loads a .COM at 0100h with CS = DS = ES = SS and SP near the top of
// the segment. The code gcc makes for 16-bit mode needs a 386, so the start
// tells the processor first, in 8086 code, by the flags of the era: bits
// 12-15 of FLAGS always read as set on an 8086 or 80186 and cannot be set
// on a 286 in real mode; a 386 sets IOPL and NT (12-14), never 15. Below a
// 386 the program says so on standard output and ends with status 1.
// Then it addresses the stack through ESP, whose upper half DOS leaves
// undefined.
// Every end goes through dos_exit, with the status in AL: it empties the
// keyboard buffer (INT 21h function 0Ch), so that nothing typed during the
// run lands at the prompt. DOS's own Ctrl-C end (INT 23h) goes there too.
asm(".section .startup, \"ax\"\n"
    ".code16\n"
    ".globl _start\n"
    "_start:\n"
    "    pushf\n"
    "    movw $0x7000, %ax\n"
    "    pushw %ax\n"
    "    popf\n"
    "    pushf\n"
    "    popw %ax\n"
    "    popf\n"
    "    testb %ah, %ah\n"
    "    jg 1f\n"  // some of 12-14 set, 15 clear
    "    movb $0x09, %ah\n"
    "    movw $2f, %dx\n"
    "    int $0x21\n"
    "    movb $1, %al\n"
    "    jmp dos_exit\n"
    "1:  movzwl %sp, %esp\n"
    "    cld\n"
    "    movw $__bss_start, %di\n"
    "    movw $__bss_end, %cx\n"
    "    subw %di, %cx\n"
    "    xorb %al, %al\n"
    "    rep stosb\n"
    "    movw $0x2523, %ax\n"  // Set Interrupt Vector 23h
    "    movw $dos_break, %dx\n"
    "    int $0x21\n"
    "    calll dos_main\n"
    ".globl dos_exit\n"
    "dos_exit:\n"
    "    xchgw %ax, %bx\n"
    "    movw $0x0C00, %ax\n"
    "    int $0x21\n"
    "    xchgw %ax, %bx\n"
    "    movb $0x4C, %ah\n"
    "    int $0x21\n"
    ".globl dos_break\n"
    "dos_break:\n"  // ends as DOS does at Ctrl-C: status 0
    "    movb $0, %al\n"
    "    jmp dos_exit\n"
    ".section .rodata\n"
    "2:  .ascii \"Quibrax braucht mindestens einen 386er.\\r\\n$\"\n"
    ".code16gcc\n"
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
