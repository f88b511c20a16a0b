# The run as a WebAssembly module, twice: plain, for browsers with JSPI,
# and asyncified, for every other one. Binaryen's asyncify is told exactly
# which imports may suspend. The page that loads them is built by
# web/page.cmake.

# The imports that may suspend, as the back end's imports.h declares them.
set(imports_h ${PROJECT_SOURCE_DIR}/platform/web/imports.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${imports_h})
file(STRINGS ${imports_h} suspending_lines REGEX "^QUIBRAX_SUSPENDING\\(\"[a-z_]+\"\\)")
set(suspending "")
foreach(line IN LISTS suspending_lines)
  string(REGEX REPLACE "^QUIBRAX_SUSPENDING\\(\"([a-z_]+)\"\\).*" "quibrax.\\1" import "${line}")
  list(APPEND suspending ${import})
endforeach()
if(NOT suspending)
  message(FATAL_ERROR "No suspending import found in ${imports_h}")
endif()
list(JOIN suspending "," suspending)

add_executable(quibrax_wasm main/web.cpp)
target_link_libraries(quibrax_wasm PRIVATE quibrax_run quibrax_web)

set(QUIBRAX_WEB_MODULES ${PROJECT_BINARY_DIR}/quibrax.wasm ${PROJECT_BINARY_DIR}/quibrax.async.wasm)
add_custom_command(
  OUTPUT ${QUIBRAX_WEB_MODULES}
  COMMAND ${WASM_OPT} -Oz --strip-debug --strip-producers $<TARGET_FILE:quibrax_wasm>
          -o ${PROJECT_BINARY_DIR}/quibrax.wasm
  COMMAND ${WASM_OPT} --asyncify --pass-arg=asyncify-imports@${suspending} -Oz --strip-debug
          --strip-producers $<TARGET_FILE:quibrax_wasm> -o ${PROJECT_BINARY_DIR}/quibrax.async.wasm
  DEPENDS quibrax_wasm)
