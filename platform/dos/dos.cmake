add_library(quibrax_dos STATIC
  platform/dos/console.cpp
  platform/dos/listing.cpp
  platform/dos/note.cpp
  platform/dos/wait.cpp
  ${quibrax_pacer_sources})
target_include_directories(quibrax_dos PUBLIC ${PROJECT_SOURCE_DIR})
