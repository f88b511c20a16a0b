// BREAKIN.COM: stays resident and makes Alt+B a Ctrl-Break. DOSBox's BIOS
// drops Ctrl+Pause; so at each timer tick, an Alt+B (3000h) at the head of
// the keyboard buffer is made what a PC's BIOS leaves at Ctrl-Break: 0000h
// there, and the break flag set. The BIOS also empties the buffer, but at
// the key; by this tick, what it holds behind the head was typed after
// the key, and stays. INT 1Bh is left out: called from here it hung
// DOSBox. It stays until DOSBox ends.

// The timer's INT 1Ch, chained to the one before. Its data sits beside it,
// in the memory kept resident.
asm(".text\n"
    ".code16\n"
    "break_tick:\n"
    "    pushw %ax\n"
    "    pushw %bx\n"
    "    pushw %ds\n"
    "    movw $0x40, %ax\n"
    "    movw %ax, %ds\n"
    "    movw 0x1A, %bx\n"  // the head
    "    cmpw 0x1C, %bx\n"
    "    je 3f\n"  // no key waits
    "    cmpw $0x3000, (%bx)\n"
    "    jne 3f\n"
    "    movw $0, (%bx)\n"
    "    orb $0x80, 0x71\n"
    "3:  popw %ds\n"
    "    popw %bx\n"
    "    popw %ax\n"
    "    ljmp *%cs:break_chain\n"
    "break_chain: .long 0\n"
    ".code16gcc\n");

extern "C" int dos_main() {
    // Get and set the vector (INT 21h functions 35h, 25h), then Keep
    // Process (31h): 4 KiB, the PSP and the program.
    asm volatile("pushw %%es\n\t"
                 "movw $0x351C, %%ax\n\t"
                 "int $0x21\n\t"
                 "movw %%bx, break_chain\n\t"
                 "movw %%es, break_chain+2\n\t"
                 "popw %%es\n\t"
                 "movw $0x251C, %%ax\n\t"
                 "movw $break_tick, %%dx\n\t"
                 "int $0x21\n\t"
                 "movw $0x3100, %%ax\n\t"
                 "movw $0x100, %%dx\n\t"
                 "int $0x21"
                 :
                 :
                 : "ax", "bx", "dx", "memory");
    return 0;
}
