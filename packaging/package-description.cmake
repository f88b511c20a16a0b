# What the packages, the manual and the read-mes say about the program:
# written once, in debian/control (as Debian's tools want it, in the
# source release as it is), and read from there; each package's own file
# formats it.
include_guard(GLOBAL)
file(READ ${PROJECT_SOURCE_DIR}/debian/control control)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/debian/control)
string(REGEX MATCH "\nMaintainer: ([^\n]*)" _ "${control}")
set(QUIBRAX_PACKAGE_CONTACT "${CMAKE_MATCH_1}")
# The summary as Debian's synopsis and the manual's NAME line give it; the
# RPM and FreeDOS's LSM start it with a capital. The description is the
# field's further lines: each one space in, "." for an empty one, the
# version as dpkg fills it in.
string(REGEX MATCH "\nDescription: ([^\n]*)\n(( [^\n]*\n?)*)" _ "${control}")
set(QUIBRAX_SUMMARY "${CMAKE_MATCH_1}")
set(description "${CMAKE_MATCH_2}")
if(QUIBRAX_SUMMARY STREQUAL "" OR QUIBRAX_PACKAGE_CONTACT STREQUAL "")
  message(FATAL_ERROR "debian/control gives no Description or no Maintainer")
endif()
string(REGEX REPLACE "(^|\n) \.(\n|$)" "\\1\\2" description "${description}")
string(REGEX REPLACE "(^|\n) " "\\1" description "${description}")
string(REPLACE "\${source:Upstream-Version}" "${PROJECT_VERSION}" description "${description}")
string(STRIP "${description}" QUIBRAX_PACKAGE_DESCRIPTION)
string(SUBSTRING "${QUIBRAX_SUMMARY}" 0 1 first)
string(SUBSTRING "${QUIBRAX_SUMMARY}" 1 -1 rest)
string(TOUPPER "${first}" first)
set(QUIBRAX_SUMMARY_CAPITALISED "${first}${rest}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${QUIBRAX_SUMMARY}")

# A read-me of the Windows and DOS releases, in CR LF: the version filled
# in, headed by the summary and a rule as long.
function(quibrax_read_me template output)
  set(QUIBRAX_TITLE "Quibrax ${PROJECT_VERSION} - ${QUIBRAX_SUMMARY}")
  string(LENGTH "${QUIBRAX_TITLE}" length)
  string(REPEAT "=" ${length} QUIBRAX_TITLE_RULE)
  configure_file(${template} ${output} @ONLY NEWLINE_STYLE CRLF)
endfunction()
