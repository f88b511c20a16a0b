add_library(quibrax_win32 STATIC
  platform/win32/console.cpp
  platform/win32/listing.cpp
  platform/win32/note.cpp
  platform/win32/session.cpp
  platform/win32/wait.cpp)
target_link_libraries(quibrax_win32 PUBLIC quibrax_common winmm)
# Windows 7 (6.1) is the oldest Windows with every call made here (the
# basic, large-fetch FindFirstFileExW; Vista's GetFinalPathNameByHandleW,
# CompareStringOrdinal and CreateWaitableTimerExW). The headers offer
# nothing newer, and the PE header asks for it, so that an older Windows
# refuses the program at once rather than fail in the middle.
set(quibrax_windows_major 6)
set(quibrax_windows_minor 1)
target_compile_definitions(quibrax_win32 PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN
                           _WIN32_WINNT=0x0${quibrax_windows_major}0${quibrax_windows_minor})

add_executable(quibrax platform/win32/main.cpp)
target_link_libraries(quibrax PRIVATE quibrax_run quibrax_win32)
target_link_options(quibrax PRIVATE
  -Wl,--major-os-version,${quibrax_windows_major},--minor-os-version,${quibrax_windows_minor}
  -Wl,--major-subsystem-version,${quibrax_windows_major},--minor-subsystem-version,${quibrax_windows_minor})
# The release is stripped by the linker: strip would stamp a time into the
# PE header.
target_link_options(quibrax PRIVATE $<$<CONFIG:MinSizeRel>:-s>)
install(TARGETS quibrax RUNTIME DESTINATION bin)

if(QUIBRAX_BENCH)
  add_executable(quibrax_bench bench/windows_bench.cpp bench/pacing.cpp)
  target_link_libraries(quibrax_bench PRIVATE quibrax_win32)
endif()
