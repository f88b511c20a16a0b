add_library(quibrax_posix STATIC
  platform/posix/charset.cpp
  platform/posix/console.cpp
  platform/posix/listing.cpp
  platform/posix/note.cpp
  platform/posix/prank.cpp
  platform/posix/wait.cpp)
target_link_libraries(quibrax_posix PUBLIC quibrax_common)

add_executable(quibrax platform/posix/main.cpp)
target_link_libraries(quibrax PRIVATE quibrax_run quibrax_posix)

if(QUIBRAX_BENCH)
  add_executable(quibrax_bench bench/bench.cpp bench/pacing.cpp)
  target_link_libraries(quibrax_bench PRIVATE quibrax_posix)
endif()
