# Packages, made by CPack from the install rules (cmake/Install.cmake):
#   Linux:   a .deb and a .tar.gz   (cpack in the build folder, or: cmake --build B --target package)
#   Windows: a .zip with tolvane.exe, LICENSE, README.md and the PowerShell completer
# The version comes from project(VERSION).

set(TOLVANE_PACKAGE_MAINTAINER "The Tolvane developers <developers@tolvane.github.io>"
    CACHE STRING "Maintainer field of the .deb: a name and a mail address")

set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VENDOR "The Tolvane developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "launch one shell operation on a file, folder or URL")
set(CPACK_PACKAGE_DESCRIPTION
    "Tolvane performs one shell operation (open, edit, explore, print, runas)\n"
    "on one item, a file, a folder or a URL, and reports the outcome through\n"
    "its exit status. It can wait for the program it starts, with a time-out.\n"
    "On Linux the desktop opener, the editor named by VISUAL or EDITOR, lp\n"
    "and pkexec carry out the verbs.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_HOMEPAGE_URL ${PROJECT_HOMEPAGE_URL})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_SOURCE_GENERATOR "")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "tolvane-${PROJECT_VERSION}-win64")
else()
  set(CPACK_GENERATOR "TGZ;DEB")
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" tolvane_system)
  set(CPACK_PACKAGE_FILE_NAME "tolvane-${PROJECT_VERSION}-${tolvane_system}")

  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TOLVANE_PACKAGE_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
  # The desktop opener carries out "open" and "explore"; lp prints; pkexec runs "runas".
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client, pkexec")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  if(NOT TOLVANE_STATIC)
    # A shared C library: dpkg-shlibdeps (package dpkg-dev) writes the Depends on libc6.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()

  # Debian's documents of a package: the copyright (the licence in the machine-readable form)
  # and the changelog, compressed. Their date is the build's, or SOURCE_DATE_EPOCH's.
  string(TIMESTAMP tolvane_package_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE tolvane_license)
  # The licence's own text, from "Permission" on, indented as a field's continuation lines.
  string(FIND "${tolvane_license}" "Permission" tolvane_permission)
  string(SUBSTRING "${tolvane_license}" ${tolvane_permission} -1 tolvane_license)
  string(REGEX REPLACE "\n$" "" tolvane_license "${tolvane_license}")
  string(REGEX REPLACE "\n\n" "\n.\n" tolvane_license "${tolvane_license}")
  string(REGEX REPLACE "\n" "\n " tolvane_license "${tolvane_license}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in
                 ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in
                 ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
  if(TOLVANE_GZIP)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
      COMMAND ${TOLVANE_GZIP} -9 -n -c ${PROJECT_BINARY_DIR}/packaging/changelog
              > ${PROJECT_BINARY_DIR}/packaging/changelog.gz
      DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
      VERBATIM)
    add_custom_target(tolvane_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
    install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()
  install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  if(TOLVANE_STATIC AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # The fully static program, with its reason, for lintian.
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME tolvane)
  endif()
endif()

include(CPack)

# The RKL libraries' package (librkl-dev), from their own install component.
if(RKL_INSTALL)
  include(${CMAKE_CURRENT_LIST_DIR}/RKLPackaging.cmake)
endif()
