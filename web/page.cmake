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
# Debian's own Python, which has Debian's fontTools, brotli and Pillow.
find_program(QUIBRAX_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
execute_process(COMMAND ${QUIBRAX_PYTHON} -c "import fontTools, brotli, PIL" RESULT_VARIABLE no_font_tools
                OUTPUT_QUIET ERROR_QUIET)
if(no_font_tools)
  message(FATAL_ERROR "The font and icons need Debian's python3-fonttools, python3-brotli and python3-pil")
endif()

# Debian's esbuild minifies the page's scripts and style, and bundles its
# module with what it imports.
find_program(QUIBRAX_ESBUILD esbuild PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT QUIBRAX_ESBUILD)
  message(FATAL_ERROR "The page's scripts are bundled by Debian's esbuild: install it")
endif()

# The page's files with the version of project() filled in, as the site is
# made from them; the service worker's list of files and the site's digest
# are filled in once the site is made.
file(GLOB QUIBRAX_WEB_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*.html ${PROJECT_SOURCE_DIR}/web/*.css
     ${PROJECT_SOURCE_DIR}/web/*.js ${PROJECT_SOURCE_DIR}/web/*.webmanifest)
set(page_dir ${PROJECT_BINARY_DIR}/page)
set(SITE_FILES @SITE_FILES@)
set(SITE_DIGEST @SITE_DIGEST@)
set(SITE_INTEGRITY @SITE_INTEGRITY@)
set(page_files "")
foreach(file IN LISTS QUIBRAX_WEB_FILES)
  get_filename_component(name ${file} NAME)
  configure_file(${file} ${page_dir}/${name} @ONLY)
  list(APPEND page_files ${page_dir}/${name})
endforeach()
# A file taken out of web/ goes from there too.
file(GLOB left_over ${page_dir}/*)
list(REMOVE_ITEM left_over ${page_files})
if(left_over)
  file(REMOVE ${left_over})
endif()
set(site_tools ${PROJECT_SOURCE_DIR}/tools/web_site.py ${PROJECT_SOURCE_DIR}/tools/web_font.py
    ${PROJECT_SOURCE_DIR}/tools/web_icons.py ${PROJECT_SOURCE_DIR}/tools/web_page.py)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/site.stamp
  COMMAND ${QUIBRAX_PYTHON} -B ${PROJECT_SOURCE_DIR}/tools/web_site.py ${QUIBRAX_ESBUILD} ${page_dir}
          ${QUIBRAX_PC_FONT} /usr/share/doc/fonts-pc/copyright ${QUIBRAX_WEB_SITE} ${QUIBRAX_WEB_MODULES}
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/site.stamp
  DEPENDS ${QUIBRAX_WEB_MODULES} ${page_files} ${site_tools} ${QUIBRAX_PC_FONT} ${QUIBRAX_ESBUILD})
add_custom_command(
  OUTPUT ${QUIBRAX_WEB_SINGLE_FILE}
  COMMAND ${QUIBRAX_PYTHON} -B ${PROJECT_SOURCE_DIR}/tools/web_single_file.py ${QUIBRAX_WEB_SITE}
          ${QUIBRAX_WEB_SINGLE_FILE}
  DEPENDS ${PROJECT_BINARY_DIR}/site.stamp ${PROJECT_SOURCE_DIR}/tools/web_single_file.py
          ${PROJECT_SOURCE_DIR}/tools/web_page.py)
add_custom_target(quibrax_page ALL
  DEPENDS ${PROJECT_BINARY_DIR}/site.stamp ${QUIBRAX_WEB_SINGLE_FILE}
  SOURCES ${QUIBRAX_WEB_FILES})
