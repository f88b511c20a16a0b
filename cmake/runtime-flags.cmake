# The C++ runtime the program does without, said once for every build: no
# exceptions, no RTTI, no guards around local statics (the one thread needs
# none). The freestanding targets (DOS, WebAssembly) have no C library
# either. Included by the toolchains and by the top-level list.
set(QUIBRAX_NO_RUNTIME_FLAGS "-fno-exceptions -fno-rtti -fno-threadsafe-statics")
set(QUIBRAX_FREESTANDING_FLAGS "-ffreestanding ${QUIBRAX_NO_RUNTIME_FLAGS}")
