# WebAssembly for the browser: Debian's clang and lld for wasm32,
# freestanding, no C library, no emscripten.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET wasm32)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
include(${CMAKE_CURRENT_LIST_DIR}/runtime-flags.cmake)
set(CMAKE_CXX_FLAGS_INIT "${QUIBRAX_FREESTANDING_FLAGS} -nostdlib")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostdlib -fuse-ld=lld -Wl,--no-entry -Wl,--strip-all -Wl,-z,stack-size=16384")
set(CMAKE_EXECUTABLE_SUFFIX ".wasm")
find_program(WASM_OPT wasm-opt REQUIRED)
