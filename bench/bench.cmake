# The benchmarks (docs/performance.md): the POSIX program's figures, and
# the pacing of the Windows wait. The page's is bench/web_bench.mjs.
if(QUIBRAX_TARGET STREQUAL "posix")
  add_executable(quibrax_bench bench/bench.cpp bench/pacing.cpp)
  target_link_libraries(quibrax_bench PRIVATE quibrax_posix)
elseif(QUIBRAX_TARGET STREQUAL "win32")
  add_executable(quibrax_bench bench/windows_bench.cpp bench/pacing.cpp)
  target_link_libraries(quibrax_bench PRIVATE quibrax_win32)
endif()
