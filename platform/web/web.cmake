# The run as a WebAssembly module, twice: plain, for browsers with JSPI,
# and asyncified, for every other one. Binaryen's asyncify is told exactly
# which imports may suspend. The page, its scripts, the PC font, the icons
# and the service worker go beside them into QUIBRAX_WEB_SITE, ready to be
# served as static files; and all of it into one file that works opened
# from a disk, quibrax-VERSION.html.
set(QUIBRAX_WEB_SITE ${PROJECT_BINARY_DIR}/site CACHE PATH "Where the page is put together (emptied by each build)")
set(QUIBRAX_WEB_SINGLE_FILE ${PROJECT_BINARY_DIR}/quibrax-${PROJECT_VERSION}.html)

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
# Debian's own Python, which has Debian's fontTools and brotli.
find_program(QUIBRAX_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
execute_process(COMMAND ${QUIBRAX_PYTHON} -c "import fontTools, brotli" RESULT_VARIABLE no_font_tools
                OUTPUT_QUIET ERROR_QUIET)
if(no_font_tools)
  message(FATAL_ERROR "The WOFF2 font needs Debian's python3-fonttools and python3-brotli")
endif()

file(GLOB QUIBRAX_WEB_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*.html ${PROJECT_SOURCE_DIR}/web/*.css
     ${PROJECT_SOURCE_DIR}/web/*.js ${PROJECT_SOURCE_DIR}/web/*.webmanifest)
set(QUIBRAX_WEB_MODULES ${PROJECT_BINARY_DIR}/quibrax.wasm ${PROJECT_BINARY_DIR}/quibrax.async.wasm)
set(site_tools ${PROJECT_SOURCE_DIR}/platform/web/web_site.py ${PROJECT_SOURCE_DIR}/platform/web/web_font.py
    ${PROJECT_SOURCE_DIR}/platform/web/web_icons.py)
add_custom_command(
  OUTPUT ${QUIBRAX_WEB_MODULES}
  COMMAND ${WASM_OPT} -Oz --strip-debug --strip-producers $<TARGET_FILE:quibrax_wasm>
          -o ${PROJECT_BINARY_DIR}/quibrax.wasm
  COMMAND ${WASM_OPT} --asyncify --pass-arg=asyncify-imports@${suspending} -Oz --strip-debug
          --strip-producers $<TARGET_FILE:quibrax_wasm> -o ${PROJECT_BINARY_DIR}/quibrax.async.wasm
  DEPENDS quibrax_wasm)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/site.stamp
  COMMAND ${QUIBRAX_PYTHON} -B ${PROJECT_SOURCE_DIR}/platform/web/web_site.py ${PROJECT_VERSION}
          ${PROJECT_SOURCE_DIR}/web ${QUIBRAX_PC_FONT} /usr/share/doc/fonts-pc/copyright ${QUIBRAX_WEB_SITE}
          ${QUIBRAX_WEB_MODULES}
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/site.stamp
  DEPENDS ${QUIBRAX_WEB_MODULES} ${QUIBRAX_WEB_FILES} ${site_tools} ${QUIBRAX_PC_FONT})
add_custom_command(
  OUTPUT ${QUIBRAX_WEB_SINGLE_FILE}
  COMMAND ${QUIBRAX_PYTHON} -B ${PROJECT_SOURCE_DIR}/platform/web/web_single_file.py ${QUIBRAX_WEB_SITE}
          ${QUIBRAX_WEB_SINGLE_FILE}
  DEPENDS ${PROJECT_BINARY_DIR}/site.stamp ${PROJECT_SOURCE_DIR}/platform/web/web_single_file.py)
add_custom_target(quibrax_web ALL
  DEPENDS ${PROJECT_BINARY_DIR}/site.stamp ${QUIBRAX_WEB_SINGLE_FILE}
  SOURCES ${QUIBRAX_WEB_FILES})
