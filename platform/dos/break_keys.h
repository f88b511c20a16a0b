// Ctrl-C and Ctrl-Break end the program, looked for as a DOS program's
// wait does. First the BIOS keyboard buffer, taken key by key (INT 16h
// functions 01h and 00h): a Ctrl-C (03h) or the Ctrl-Break the BIOS leaves
// there (0000h) ends the program as DOS ends it: "^C" and a new line, and
// the start-up's end at Ctrl-C (crt0.cpp), which closes its files as they
// stand. Any other key is dropped: DOS and the BIOS look at the buffer's
// head only, so a key kept there would hide a Ctrl-C typed after it, and a
// full buffer drops a Ctrl-C. Then DOS Check Input Status (INT 21h
// function 0Bh), where DOS looks for Ctrl-C and the Ctrl-Break its INT 1Bh
// handler saw and, finding one, calls INT 23h, which the start-up ends at.
// DOSBox's DOS looks for neither and drops a 0000h there, hence the BIOS
// first. Inlined, in as few bytes as it takes: the program must fit in
// 4 KiB.
#pragma once

__attribute__((always_inline)) inline void end_at_ctrl_c() {
    asm volatile("1: movb $0x01, %%ah\n\t"
                 "int $0x16\n\t"
                 "jz 3f\n\t"  // no key waits
                 "xorb %%ah, %%ah\n\t"
                 "int $0x16\n\t"
                 "cmpb $0x03, %%al\n\t"
                 "je 2f\n\t"
                 "testw %%ax, %%ax\n\t"
                 "jnz 1b\n\t"  // another key
                 "2: movb $0x09, %%ah\n\t"
                 "movw $4f, %%dx\n\t"
                 "int $0x21\n\t"
                 "jmp dos_break\n\t"
                 ".section .rodata\n"
                 "4: .ascii \"^C\\r\\n$\"\n\t"
                 ".previous\n"
                 "3: movb $0x0B, %%ah\n\t"
                 "int $0x21"
                 :
                 :
                 : "ax", "dx", "cc", "memory");
}
