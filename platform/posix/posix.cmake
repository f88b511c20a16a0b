add_library(quibrax_posix STATIC
  platform/posix/charset.cpp
  platform/posix/console.cpp
  platform/posix/listing.cpp
  platform/posix/note.cpp
  platform/posix/prank.cpp
  platform/posix/wait.cpp
  ${quibrax_common_sources})
target_include_directories(quibrax_posix PUBLIC ${PROJECT_SOURCE_DIR})
