set(DOS_LINK -T ${CMAKE_CURRENT_SOURCE_DIR}/platform/dos/com.ld)

add_library(quibrax_dos STATIC
  platform/dos/console.cpp
  platform/dos/listing.cpp
  platform/dos/note.cpp
  platform/dos/wait.cpp)
target_link_libraries(quibrax_dos PUBLIC quibrax_common)

# Links a .COM program from its start-up and the given sources.
function(dos_program name)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/platform/dos/crt0.cpp ${ARGN})
  target_link_libraries(${name} PRIVATE quibrax_dos)
  target_link_options(${name} PRIVATE ${DOS_LINK})
  set_target_properties(${name} PROPERTIES SUFFIX ".COM" LINK_DEPENDS ${PROJECT_SOURCE_DIR}/platform/dos/com.ld
                        RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endfunction()

dos_program(QUIBRAX platform/dos/main.cpp)
target_link_libraries(QUIBRAX PRIVATE quibrax_run quibrax_dos)
install(FILES $<TARGET_FILE:QUIBRAX> DESTINATION .)
