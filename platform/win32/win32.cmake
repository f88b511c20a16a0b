add_library(quibrax_win32 STATIC
  platform/win32/console.cpp
  platform/win32/listing.cpp
  platform/win32/note.cpp
  platform/win32/session.cpp
  platform/win32/wait.cpp
  ${quibrax_common_sources})
target_include_directories(quibrax_win32 PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quibrax_win32 PUBLIC winmm)
# Windows 7 (6.1) is the oldest Windows with every call made here (the
# basic, large-fetch FindFirstFileExW; Vista's GetFinalPathNameByHandleW,
# CompareStringOrdinal and CreateWaitableTimerExW). The headers offer
# nothing newer, and the PE header asks for it, so that an older Windows
# refuses the program at once rather than fail in the middle.
set(quibrax_windows_major 6)
set(quibrax_windows_minor 1)
target_compile_definitions(quibrax_win32 PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN
                           _WIN32_WINNT=0x0${quibrax_windows_major}0${quibrax_windows_minor})
