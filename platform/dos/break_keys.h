// Ctrl-C and Ctrl-Break end the program, looked for as a DOS program's
// wait does. First the head of the BIOS keyboard buffer (INT 16h function
// 01h): a Ctrl-C (03h) or the Ctrl-Break the BIOS leaves there (0000h) is
// taken (function 00h) and the program ends as DOS ends it: "^C" and a new
// line, and Terminate (INT 21h function 4Ch), which closes its files as
// they stand. Then DOS Check Input Status (INT 21h function 0Bh), where
// DOS looks for Ctrl-C and the Ctrl-Break its INT 1Bh handler saw and,
// finding one, calls INT 23h, whose handler ends the program. DOSBox's
// DOS looks for neither and drops a 0000h there, hence the BIOS first.
// Any other key stays where it is, for whoever reads the keyboard next.
// Inlined, in as few bytes as it takes: the program must fit in 4 KiB.
#pragma once

__attribute__((always_inline)) inline void end_at_ctrl_c() {
    asm volatile("movb $0x01, %%ah\n\t"
                 "int $0x16\n\t"
                 "jz 1f\n\t"  // no key waits
                 "cmpb $0x03, %%al\n\t"
                 "je 2f\n\t"
                 "testw %%ax, %%ax\n\t"
                 "jnz 1f\n\t"  // another key
                 "2: xorb %%ah, %%ah\n\t"
                 "int $0x16\n\t"
                 "movb $0x09, %%ah\n\t"
                 "movw $3f, %%dx\n\t"
                 "int $0x21\n\t"
                 "movw $0x4C00, %%ax\n\t"
                 "int $0x21\n\t"
                 ".section .rodata\n"
                 "3: .ascii \"^C\\r\\n$\"\n\t"
                 ".previous\n"
                 "1: movb $0x0B, %%ah\n\t"
                 "int $0x21"
                 :
                 :
                 : "ax", "dx", "cc", "memory");
}
