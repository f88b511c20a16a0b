add_executable(quibrax main/posix.cpp)
target_link_libraries(quibrax PRIVATE quibrax_run quibrax_posix)
