# What the packages, the manual and the read-mes say about the program:
# written once here, each package's own file formats it. Debian's source
# package says the same in debian/control, as Debian's tools want it; the
# release test holds the two together.
include_guard(GLOBAL)
set(QUIBRAX_PACKAGE_CONTACT "Die Quibrax-Entwickler <quibrax@example.org>")
# The summary as Debian's synopsis and the manual's NAME line give it; the
# RPM and FreeDOS's LSM start it with a capital.
set(QUIBRAX_SUMMARY "harmless April Fool's prank posing as a fractal archiver")
string(SUBSTRING "${QUIBRAX_SUMMARY}" 0 1 first)
string(SUBSTRING "${QUIBRAX_SUMMARY}" 1 -1 rest)
string(TOUPPER "${first}" first)
set(QUIBRAX_SUMMARY_CAPITALISED "${first}${rest}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${QUIBRAX_SUMMARY}")
set(QUIBRAX_PACKAGE_DESCRIPTION "Started in somebody else's directory, quibrax poses, in German, as beta
${PROJECT_VERSION} of a fractal-based archiver (Fraktalbasiertes Archivierungssystem),
announces that the directory is being compressed and lists its files one
by one with a counter that climbs slowly to 119 %. After about an hour it
reports an error that sends the victim to the note file LIESMICH.QBX,
which holds nothing but the German April Fool's call.

It compresses nothing, reads no file and touches no file but the note.")

# A read-me of the Windows and DOS releases, in CR LF: the version filled
# in, headed by the summary and a rule as long.
function(quibrax_read_me template output)
  set(QUIBRAX_TITLE "Quibrax ${PROJECT_VERSION} - ${QUIBRAX_SUMMARY}")
  string(LENGTH "${QUIBRAX_TITLE}" length)
  string(REPEAT "=" ${length} QUIBRAX_TITLE_RULE)
  configure_file(${template} ${output} @ONLY NEWLINE_STYLE CRLF)
endfunction()
