# The run as a WebAssembly module, twice: plain, for browsers with JSPI,
# and asyncified, for every other one. Binaryen's asyncify is told exactly
# which imports may suspend. The page, its scripts and the PC font go
# beside them into QUIBRAX_WEB_SITE, ready to be served as static files.
set(QUIBRAX_WEB_SITE ${PROJECT_BINARY_DIR}/site CACHE PATH "Where the page is put together")

# The imports that may suspend, as imports.h declares them.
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

add_executable(quibrax_wasm
  platform/web/console.cpp
  platform/web/listing.cpp
  platform/web/main.cpp
  platform/web/note.cpp
  platform/web/wait.cpp
  platform/common/common_pacer.cpp)
target_link_libraries(quibrax_wasm PRIVATE quibrax_run quibrax_common)
target_include_directories(quibrax_wasm PRIVATE ${PROJECT_SOURCE_DIR})

find_file(QUIBRAX_PC_FONT Px_IBM_VGA8.ttf PATHS /usr/share/fonts/pc NO_CMAKE_FIND_ROOT_PATH)
if(NOT QUIBRAX_PC_FONT)
  message(FATAL_ERROR "The IBM VGA 8x16 font is missing: install Debian's fonts-pc")
endif()

file(GLOB QUIBRAX_WEB_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*.html ${PROJECT_SOURCE_DIR}/web/*.css
     ${PROJECT_SOURCE_DIR}/web/*.js)
add_custom_command(
  OUTPUT ${QUIBRAX_WEB_SITE}/quibrax.wasm ${QUIBRAX_WEB_SITE}/quibrax.async.wasm
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUIBRAX_WEB_SITE}/fonts
  COMMAND ${WASM_OPT} -Oz --strip-debug --strip-producers $<TARGET_FILE:quibrax_wasm>
          -o ${QUIBRAX_WEB_SITE}/quibrax.wasm
  COMMAND ${WASM_OPT} --asyncify --pass-arg=asyncify-imports@${suspending} -Oz --strip-debug
          --strip-producers $<TARGET_FILE:quibrax_wasm> -o ${QUIBRAX_WEB_SITE}/quibrax.async.wasm
  DEPENDS quibrax_wasm)
add_custom_target(quibrax_web ALL
  DEPENDS ${QUIBRAX_WEB_SITE}/quibrax.wasm ${QUIBRAX_WEB_SITE}/quibrax.async.wasm
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QUIBRAX_WEB_FILES} ${QUIBRAX_WEB_SITE}/
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QUIBRAX_PC_FONT} ${QUIBRAX_WEB_SITE}/fonts/
  COMMAND ${CMAKE_COMMAND} -E copy_if_different /usr/share/doc/fonts-pc/copyright
          ${QUIBRAX_WEB_SITE}/fonts/LICENSE.txt
  SOURCES ${QUIBRAX_WEB_FILES})
