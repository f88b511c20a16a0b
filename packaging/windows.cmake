# What the Windows zips carry beside the program: the read-me, made here
# with the version and the summary.
include(${CMAKE_CURRENT_LIST_DIR}/package-description.cmake)
quibrax_read_me(${CMAKE_CURRENT_LIST_DIR}/windows-README.txt.in README.txt)
