# How the Windows program is installed, and what the zips carry beside it:
# the read-me, made here with the version and the summary.
install(TARGETS quibrax RUNTIME DESTINATION bin)
include(${CMAKE_CURRENT_LIST_DIR}/package-description.cmake)
quibrax_read_me(${CMAKE_CURRENT_LIST_DIR}/windows-README.txt.in README.txt)
