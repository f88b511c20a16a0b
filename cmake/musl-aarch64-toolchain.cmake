# A fully static Linux program for aarch64: Debian's g++ with musl's
# headers, start files and C library (musl-gcc's specs). The program uses
# no C++ library, so no musl C++ toolchain is needed.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(QUIBRAX_MUSL_SPECS /usr/lib/aarch64-linux-musl/musl-gcc.specs)
set(CMAKE_CXX_FLAGS_INIT "-specs=${QUIBRAX_MUSL_SPECS} -fno-exceptions -fno-rtti -fno-threadsafe-statics")
# The compile flags reach the link too, with the specs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_FIND_ROOT_PATH /usr/lib/aarch64-linux-musl)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
