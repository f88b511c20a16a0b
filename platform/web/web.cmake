add_library(quibrax_web STATIC
  platform/web/console.cpp
  platform/web/listing.cpp
  platform/web/note.cpp
  platform/web/wait.cpp
  ${quibrax_common_sources})
target_include_directories(quibrax_web PUBLIC ${PROJECT_SOURCE_DIR})
