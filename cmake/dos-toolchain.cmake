# 16-bit real-mode code for MS-DOS from the host's g++ (-m16): a tiny-model
# .COM, freestanding, no C library. Needs a 386 or later to run. Arguments
# in registers: the program must fit in 4 KiB, and each push costs a prefix.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
include(${CMAKE_CURRENT_LIST_DIR}/runtime-flags.cmake)
set(CMAKE_CXX_FLAGS_INIT
    "-m16 -march=i386 ${QUIBRAX_FREESTANDING_FLAGS} -fno-pic -fno-pie \
-fno-asynchronous-unwind-tables -fno-stack-protector -fno-builtin \
-mregparm=3 -malign-data=abi")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostdlib -static -no-pie -Wl,--build-id=none")
