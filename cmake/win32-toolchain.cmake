# A static Windows console program from Debian's mingw-w64; tests run under Wine.
# The posix thread model: GoogleTest needs std::mutex. QUIBRAX_WIN32_ARCH
# chooses the program's architecture: x86_64 (the default) or i686, a
# 32-bit PE that Wine runs through its 32-bit loader.
set(QUIBRAX_WIN32_ARCH x86_64 CACHE STRING "Windows architecture: x86_64 or i686")
# The compiler's checks run in projects of their own: hand the choice on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUIBRAX_WIN32_ARCH)
if(NOT QUIBRAX_WIN32_ARCH MATCHES "^(x86_64|i686)$")
  message(FATAL_ERROR "QUIBRAX_WIN32_ARCH is '${QUIBRAX_WIN32_ARCH}'; it must be x86_64 or i686")
endif()
set(QUIBRAX_MINGW ${QUIBRAX_WIN32_ARCH}-w64-mingw32)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${QUIBRAX_WIN32_ARCH})
set(CMAKE_C_COMPILER ${QUIBRAX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUIBRAX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${QUIBRAX_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${QUIBRAX_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# No time stamp in the PE header: the same sources give the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
find_program(WINE NAMES wine NO_CMAKE_FIND_ROOT_PATH)
if(WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE})
endif()
