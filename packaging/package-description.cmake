# What the RPM package says about the program. Debian's package says the
# same in debian/control, as Debian's tools want it; the release test
# holds the two together.
set(QUIBRAX_PACKAGE_CONTACT "Die Quibrax-Entwickler <quibrax@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "harmless April Fool's prank posing as a fractal archiver")
set(QUIBRAX_PACKAGE_DESCRIPTION "Started in somebody else's directory, quibrax poses, in German, as beta
${PROJECT_VERSION} of a fractal-based archiver (Fraktalbasiertes Archivierungssystem),
announces that the directory is being compressed and lists its files one
by one with a counter that climbs slowly to 119 %. After about an hour it
reports an error that sends the victim to the note file LIESMICH.QBX,
which holds nothing but the German April Fool's call.

It compresses nothing, reads no file and touches no file but the note.")
