add_library(quibrax_posix STATIC
  platform/posix/charset.cpp
  platform/posix/console.cpp
  platform/posix/listing.cpp
  platform/posix/note.cpp
  platform/posix/wait.cpp
  platform/console_held.cpp
  platform/pacer.cpp)
target_link_libraries(quibrax_posix PUBLIC quibrax_display_name)

add_executable(quibrax platform/posix/main.cpp)
target_link_libraries(quibrax PRIVATE quibrax_run quibrax_posix)

include(GNUInstallDirs)
install(TARGETS quibrax RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/quibrax.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

add_executable(quibrax_bench bench/bench.cpp bench/pacing.cpp)
target_link_libraries(quibrax_bench PRIVATE quibrax_posix)
