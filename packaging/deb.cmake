# Debian's package, as Debian packages its amusements: Section games, the
# program in /usr/games, the manual in section 6. Made by CPack.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright DESTINATION share/doc/quibrax)
add_custom_command(OUTPUT changelog.gz
                   COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/debian/changelog > changelog.gz
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
add_custom_target(quibrax_changelog ALL DEPENDS changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION share/doc/quibrax)

# The C library's start files bring a compiler notice that lintian counts
# as an unneeded section.
add_custom_command(TARGET quibrax POST_BUILD
                   COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:quibrax>)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quibrax)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(${PROJECT_SOURCE_DIR}/packaging/package-description.cmake)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUIBRAX_PACKAGE_CONTACT}")
# The synopsis comes from the summary; this is the extended part.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${QUIBRAX_PACKAGE_DESCRIPTION}")
include(CPack)
