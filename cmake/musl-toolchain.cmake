# A fully static Linux program: Debian's g++ for the architecture with
# musl's headers, start files and C library (musl-gcc's specs). The program
# uses no C++ library, so no musl C++ toolchain is needed. The preset names
# the architecture in QUIBRAX_MUSL_ARCH (x86_64 or aarch64).
include(${CMAKE_CURRENT_LIST_DIR}/runtime-flags.cmake)
# The compiler's checks run in projects of their own: hand the choice on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUIBRAX_MUSL_ARCH)
if(QUIBRAX_MUSL_ARCH STREQUAL "x86_64")
  set(CMAKE_CXX_COMPILER g++)
elseif(QUIBRAX_MUSL_ARCH STREQUAL "aarch64")
  set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
else()
  message(FATAL_ERROR "QUIBRAX_MUSL_ARCH is '${QUIBRAX_MUSL_ARCH}'; it must be x86_64 or aarch64")
endif()
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${QUIBRAX_MUSL_ARCH})
set(QUIBRAX_MUSL_SPECS /usr/lib/${QUIBRAX_MUSL_ARCH}-linux-musl/musl-gcc.specs)
set(CMAKE_CXX_FLAGS_INIT "-specs=${QUIBRAX_MUSL_SPECS} ${QUIBRAX_NO_RUNTIME_FLAGS}")
# The compile flags reach the link too, with the specs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_FIND_ROOT_PATH /usr/lib/${QUIBRAX_MUSL_ARCH}-linux-musl)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
