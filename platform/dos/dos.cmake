set(DOS_LINK -T ${CMAKE_CURRENT_SOURCE_DIR}/platform/dos/com.ld)

add_library(quibrax_dos STATIC
  platform/dos/console.cpp
  platform/dos/listing.cpp
  platform/dos/note.cpp
  platform/dos/wait.cpp
  platform/pacer.cpp)
target_include_directories(quibrax_dos PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

# Links a .COM program from its start-up and the given sources.
function(dos_program name)
  add_executable(${name} platform/dos/crt0.cpp ${ARGN})
  target_link_libraries(${name} PRIVATE quibrax_dos)
  target_link_options(${name} PRIVATE ${DOS_LINK})
  set_target_properties(${name} PROPERTIES SUFFIX ".COM" LINK_DEPENDS
                        ${CMAKE_CURRENT_SOURCE_DIR}/platform/dos/com.ld)
endfunction()

dos_program(QUIBRAX platform/dos/main.cpp)
target_link_libraries(QUIBRAX PRIVATE quibrax_run quibrax_dos)

# Test helpers, run inside DOSBox beside the program.
if(QUIBRAX_DOS_HELPERS)
  dos_program(SCREEN tests/dos/screen.cpp)
  dos_program(TIMER tests/dos/timer.cpp)
  dos_program(LINES50 tests/dos/lines50.cpp)
  dos_program(TICKS tests/dos/ticks.cpp)
endif()

include(CTest)
if(BUILD_TESTING AND QUIBRAX_DOS_HELPERS)
  add_test(NAME dosbox_end_to_end
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/dos/dosbox_test.sh ${CMAKE_CURRENT_BINARY_DIR})
endif()
