# Links a .COM program from the back end's start-up and the given sources
# (the program here, the test helpers in tests/dos).
function(dos_program name)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/platform/dos/crt0.cpp ${ARGN})
  target_link_libraries(${name} PRIVATE quibrax_dos)
  target_link_options(${name} PRIVATE -T ${PROJECT_SOURCE_DIR}/platform/dos/com.ld)
  set_target_properties(${name} PROPERTIES SUFFIX ".COM" LINK_DEPENDS ${PROJECT_SOURCE_DIR}/platform/dos/com.ld
                        RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endfunction()

dos_program(QUIBRAX main/dos.cpp)
target_link_libraries(QUIBRAX PRIVATE quibrax_run quibrax_dos)
