add_library(quibrax_win32 STATIC
  platform/win32/console.cpp
  platform/win32/listing.cpp
  platform/win32/note.cpp
  platform/win32/wait.cpp
  platform/common/common_console_held.cpp
  platform/common/common_pacer.cpp)
target_link_libraries(quibrax_win32 PUBLIC quibrax_common winmm)
target_compile_definitions(quibrax_win32 PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601)

add_executable(quibrax platform/win32/main.cpp)
target_link_libraries(quibrax PRIVATE quibrax_run quibrax_win32)
# The release is stripped by the linker: strip would stamp a time into the
# PE header.
target_link_options(quibrax PRIVATE $<$<CONFIG:MinSizeRel>:-s>)
install(TARGETS quibrax RUNTIME DESTINATION bin)

if(QUIBRAX_BENCH)
  add_executable(quibrax_bench bench/windows_bench.cpp bench/pacing.cpp)
  target_link_libraries(quibrax_bench PRIVATE quibrax_win32)
endif()
