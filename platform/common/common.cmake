# What the back ends share, listed once; each back end builds what it takes
# into its own library, so that the shared code and the functions it calls
# back (backend.h) are one library. Every back end takes the pacer behind
# every wait; the modern systems also the buffered console, the safe display
# of host names and UTF-8 (DOS writes each text at once, and its names are 8.3).
set(quibrax_pacer_sources platform/common/pacer.cpp)
set(quibrax_common_sources ${quibrax_pacer_sources} platform/common/console_buffered.cpp
    platform/common/display_name.cpp platform/common/utf8.cpp)
