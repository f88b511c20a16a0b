# How the POSIX program is installed and packaged.

# An amusement: its manual is in section 6; Debian's package (debian/)
# puts the program in /usr/games (QUIBRAX_INSTALL_BINDIR=games).
include(GNUInstallDirs)
set(QUIBRAX_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR} CACHE STRING "Where the program is installed")
install(TARGETS quibrax RUNTIME DESTINATION ${QUIBRAX_INSTALL_BINDIR})
# The manual carries the version of project() and the summary.
include(${CMAKE_CURRENT_LIST_DIR}/package-description.cmake)
configure_file(man/quibrax.6.in quibrax.6 @ONLY)
add_custom_command(OUTPUT quibrax.6.gz
                   COMMAND gzip -9n -c ${PROJECT_BINARY_DIR}/quibrax.6 > quibrax.6.gz
                   DEPENDS ${PROJECT_BINARY_DIR}/quibrax.6)
add_custom_target(quibrax_manual ALL DEPENDS quibrax.6.gz)
install(FILES ${PROJECT_BINARY_DIR}/quibrax.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

option(QUIBRAX_RPM "Make the RPM package with CPack" OFF)
if(QUIBRAX_RPM)
  include(${CMAKE_CURRENT_LIST_DIR}/rpm.cmake)
endif()
