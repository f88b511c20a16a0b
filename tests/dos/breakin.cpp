// BREAKIN.COM: stays resident and makes Alt+B a Ctrl-Break. DOSBox's BIOS
// drops Ctrl+Pause; so after the BIOS has taken each key (INT 09h), an
// Alt+B (3000h) it has just put in the keyboard buffer is made what a PC's
// BIOS leaves at Ctrl-Break: the buffer emptied, 0000h in it, and the break
// flag set. INT 1Bh is left out: called from a tick it hung DOSBox. It
// stays until DOSBox ends.

// The keyboard's INT 09h, after the one before. Its data sits beside it, in
// the memory kept resident.
asm(".text\n"
    ".code16\n"
    "break_key:\n"
    "    pushf\n"
    "    lcall *%cs:break_chain\n"
    "    pushw %ax\n"
    "    pushw %bx\n"
    "    pushw %ds\n"
    "    movw $0x40, %ax\n"
    "    movw %ax, %ds\n"
    "    movw 0x1C, %bx\n"  // the tail
    "    cmpw 0x1A, %bx\n"
    "    je 3f\n"  // no key waits
    "    cmpw 0x80, %bx\n"  // at the buffer's start: the last key is at its end
    "    jne 1f\n"
    "    movw 0x82, %bx\n"
    "1:  subw $2, %bx\n"
    "    cmpw $0x3000, (%bx)\n"
    "    jne 3f\n"
    "    movw $0, (%bx)\n"
    "    movw %bx, 0x1A\n"
    "    orb $0x80, 0x71\n"
    "3:  popw %ds\n"
    "    popw %bx\n"
    "    popw %ax\n"
    "    iret\n"
    "break_chain: .long 0\n"
    ".code16gcc\n");

extern "C" int dos_main() {
    // Get and set the vector (INT 21h functions 35h, 25h), then Keep
    // Process (31h): 4 KiB, the PSP and the program.
    asm volatile("pushw %%es\n\t"
                 "movw $0x3509, %%ax\n\t"
                 "int $0x21\n\t"
                 "movw %%bx, break_chain\n\t"
                 "movw %%es, break_chain+2\n\t"
                 "popw %%es\n\t"
                 "movw $0x2509, %%ax\n\t"
                 "movw $break_key, %%dx\n\t"
                 "int $0x21\n\t"
                 "movw $0x3100, %%ax\n\t"
                 "movw $0x100, %%dx\n\t"
                 "int $0x21"
                 :
                 :
                 : "ax", "bx", "dx", "memory");
    return 0;
}
