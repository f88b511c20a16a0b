# The page: its scripts, the PC font, the icons and the service worker go
# beside the two modules into QUIBRAX_WEB_SITE, ready to be served as
# static files; and all of it into one file that works opened from a disk,
# quibrax-VERSION.html.
set(QUIBRAX_WEB_SITE ${PROJECT_BINARY_DIR}/site CACHE PATH "Where the page is put together (emptied by each build)")
set(QUIBRAX_WEB_SINGLE_FILE ${PROJECT_BINARY_DIR}/quibrax-${PROJECT_VERSION}.html)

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
set(site_tools ${PROJECT_SOURCE_DIR}/tools/web_site.py ${PROJECT_SOURCE_DIR}/tools/web_font.py
    ${PROJECT_SOURCE_DIR}/tools/web_icons.py)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/site.stamp
  COMMAND ${QUIBRAX_PYTHON} -B ${PROJECT_SOURCE_DIR}/tools/web_site.py ${PROJECT_VERSION}
          ${PROJECT_SOURCE_DIR}/web ${QUIBRAX_PC_FONT} /usr/share/doc/fonts-pc/copyright ${QUIBRAX_WEB_SITE}
          ${QUIBRAX_WEB_MODULES}
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/site.stamp
  DEPENDS ${QUIBRAX_WEB_MODULES} ${QUIBRAX_WEB_FILES} ${site_tools} ${QUIBRAX_PC_FONT})
add_custom_command(
  OUTPUT ${QUIBRAX_WEB_SINGLE_FILE}
  COMMAND ${QUIBRAX_PYTHON} -B ${PROJECT_SOURCE_DIR}/tools/web_single_file.py ${QUIBRAX_WEB_SITE}
          ${QUIBRAX_WEB_SINGLE_FILE}
  DEPENDS ${PROJECT_BINARY_DIR}/site.stamp ${PROJECT_SOURCE_DIR}/tools/web_single_file.py)
add_custom_target(quibrax_web ALL
  DEPENDS ${PROJECT_BINARY_DIR}/site.stamp ${QUIBRAX_WEB_SINGLE_FILE}
  SOURCES ${QUIBRAX_WEB_FILES})
