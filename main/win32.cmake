add_executable(quibrax main/win32.cpp)
target_link_libraries(quibrax PRIVATE quibrax_run quibrax_win32)
# The oldest Windows the back end calls for (platform/win32/win32.cmake),
# asked for in the PE header.
target_link_options(quibrax PRIVATE
  -Wl,--major-os-version,${quibrax_windows_major},--minor-os-version,${quibrax_windows_minor}
  -Wl,--major-subsystem-version,${quibrax_windows_major},--minor-subsystem-version,${quibrax_windows_minor})
# The release is stripped by the linker: strip would stamp a time into the
# PE header.
target_link_options(quibrax PRIVATE $<$<CONFIG:MinSizeRel>:-s>)
