# How the DOS program is installed, and what FreeDOS's package carries
# beside it: its LSM record and the read-me, made here with the version and
# the summary. The LSM's date is the last commit's when SOURCE_DATE_EPOCH
# gives it, as the release does.
install(FILES $<TARGET_FILE:QUIBRAX> DESTINATION .)
include(${CMAKE_CURRENT_LIST_DIR}/package-description.cmake)
string(TIMESTAMP ENTERED_DATE "%Y-%m-%d" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/freedos/QUIBRAX.LSM.in QUIBRAX.LSM @ONLY NEWLINE_STYLE CRLF)
quibrax_read_me(${CMAKE_CURRENT_LIST_DIR}/freedos/README.TXT.in README.TXT)
