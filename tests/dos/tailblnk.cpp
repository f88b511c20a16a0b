// TAILBLNK.COM: runs \BIN\QUIBRAX.COM with its own command tail and a
// blank after it, as COMMAND.COM hands a program the words before a
// redirection ("QUIBRAX /? > PRN" gives " /? "), which DOSBox's shell does
// not; its exit status is the program's. Output goes where its own goes.
#include <stdint.h>

extern "C" char dos_command_tail[128];

namespace {

char program[] = "\\BIN\\QUIBRAX.COM";
char tail[128];
// EXEC's parameter block: no environment of its own, the tail, the two
// FCBs of this program's PSP.
struct __attribute__((packed)) exec_block {
    uint16_t environment;
    uint16_t pointers[6];  // offset and segment of the tail, FCB 1, FCB 2
} block;

}  // namespace

// Where EXEC leaves the stack pointer: kept beside the code, reached
// through CS.
asm(".text\n"
    "tail_saved_esp: .long 0\n");

extern "C" int dos_main() {
    uint8_t length = dos_command_tail[0] & 0x7F;
    if (length > 125) length = 125;
    for (uint8_t i = 1; i <= length; ++i) tail[i] = dos_command_tail[i];
    tail[length + 1] = ' ';
    tail[length + 2] = '\r';
    tail[0] = static_cast<char>(length + 1);
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    block.pointers[0] = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(tail));
    block.pointers[2] = 0x5C;
    block.pointers[4] = 0x6C;
    block.pointers[1] = block.pointers[3] = block.pointers[5] = segment;
    uint16_t status;
    // A .COM owns all memory: 64 KiB kept (the stack is at its top), the
    // rest freed for the program. Then EXEC (INT 21h function 4B00h),
    // which may leave no register as it was, and the exit status (4Dh).
    asm volatile("pushl %%ebp\n\t"
                 "movb $0x4A, %%ah\n\t"
                 "movw $0x1000, %%bx\n\t"
                 "int $0x21\n\t"
                 "movl %%esp, %%cs:tail_saved_esp\n\t"
                 "movw $0x4B00, %%ax\n\t"
                 "movw %1, %%dx\n\t"
                 "movw %2, %%bx\n\t"
                 "int $0x21\n\t"
                 "movw %%cs, %%ax\n\t"
                 "cli\n\t"
                 "movw %%ax, %%ss\n\t"
                 "movl %%cs:tail_saved_esp, %%esp\n\t"
                 "sti\n\t"
                 "movw %%ax, %%ds\n\t"
                 "movw %%ax, %%es\n\t"
                 "popl %%ebp\n\t"
                 "movb $0x4D, %%ah\n\t"
                 "int $0x21\n\t"
                 "xorb %%ah, %%ah"
                 : "=a"(status)
                 : "i"(program), "i"(&block)
                 : "ebx", "ecx", "edx", "esi", "edi", "cc", "memory");
    return status;
}
