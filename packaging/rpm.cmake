# The RPM package, as Fedora and openSUSE package a program: the binary in
# /usr/bin (QUIBRAX_INSTALL_BINDIR=bin), the manual in section 6, the
# licence in /usr/share/licenses. Made by CPack, reproducibly. The program
# is the static one of the Linux tarball (musl): it needs no glibc, so one
# package serves every x86_64 RPM distribution, old or new.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION share/licenses/quibrax)

include(${PROJECT_SOURCE_DIR}/packaging/package-description.cmake)
set(CPACK_GENERATOR RPM)
set(CPACK_PACKAGE_NAME quibrax)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Die Quibrax-Entwickler")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP Amusements/Games)
set(CPACK_RPM_PACKAGE_ARCHITECTURE x86_64)
set(CPACK_PACKAGE_RELOCATABLE OFF)
# RPM's summaries start with a capital.
set(CPACK_RPM_PACKAGE_SUMMARY "${QUIBRAX_SUMMARY_CAPITALISED}")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${QUIBRAX_PACKAGE_DESCRIPTION}")
# The system owns these directories; the package owns only its own.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/man /usr/share/man/man6 /usr/share/licenses)
set(CPACK_RPM_USER_FILELIST "%license /usr/share/licenses/quibrax/LICENSE")
# The changelog is Debian's, entry by entry, in RPM's form.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog debian_changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog)
set(rpm_changelog "")
set(entry_lines "")
foreach(line IN LISTS debian_changelog)
  if(line MATCHES "^quibrax \\(([^)]+)\\)")
    set(entry_version ${CMAKE_MATCH_1})
  elseif(line MATCHES "^  \\* (.*)")
    string(APPEND entry_lines "- ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^    (.*)")
    string(APPEND entry_lines "  ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^ -- (.*>)  ([A-Z][a-z][a-z]), ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
    set(day ${CMAKE_MATCH_3})
    if(day LESS 10)
      set(day "0${day}")
    endif()
    string(APPEND rpm_changelog "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${day} ${CMAKE_MATCH_5} ${CMAKE_MATCH_1} - ${entry_version}-${CPACK_RPM_PACKAGE_RELEASE}\n${entry_lines}\n")
    set(entry_lines "")
  endif()
endforeach()
string(STRIP "${rpm_changelog}" rpm_changelog)
file(WRITE ${PROJECT_BINARY_DIR}/rpm-changelog "${rpm_changelog}\n")
set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/rpm-changelog)
# Upstream packages it. Reproducible: the build time, the file times and
# the host come from the last commit, not from the machine; no
# /usr/lib/.build-id links, which belong to debug packages the upstream
# package does not ship. The payload in xz, which every rpm since 4.7
# reads (zstd needs 4.14: not RHEL 7's).
set(CPACK_RPM_SPEC_MORE_DEFINE "%define _build_id_links none
%define packager ${QUIBRAX_PACKAGE_CONTACT}
%define _buildhost reproducible
%define clamp_mtime_to_source_date_epoch 1
%define use_source_date_epoch_as_buildtime 1
%define _binary_payload w9.xzdio")
include(CPack)
