# Packages, made by CPack from the install rules (cmake/Install.cmake):
#   Linux:   a .deb and a .tar.gz   (cpack in the build folder, or: cmake --build B --target package)
#   Windows: a .zip with tolvane.exe, LICENSE, README.md and the PowerShell completer at its top,
#            and beside it the Scoop manifest (tolvane.json) and the winget manifests (winget/)
# Every package gets its .sha256 file, and SHA256SUMS lists them all. The version comes from
# project(VERSION); times are SOURCE_DATE_EPOCH (cmake/Reproducible.cmake), so that one commit
# gives the same bytes in any build folder.
#
# The program's packaging is this file's first block; packages of other parts of the project go
# in blocks of their own below it.

set(TOLVANE_PACKAGE_MAINTAINER "The Tolvane developers <developers@tolvane.github.io>"
    CACHE STRING "Maintainer field of the .deb: a name and a mail address")
set(TOLVANE_DEBIAN_REVISION 1 CACHE STRING "Debian revision of the .deb's version (1.0-REVISION)")
# Where a release's files are downloaded from: the Scoop and winget manifests name
# TOLVANE_RELEASE_URL/v<version>/<file>.
set(TOLVANE_RELEASE_URL "https://github.com/tolvane/tolvane/releases/download"
    CACHE STRING "Base address of the release downloads, named in the Scoop and winget manifests")
set(TOLVANE_SOURCE_URL "https://github.com/tolvane/tolvane")

# ---- The program: tolvane ------------------------------------------------------------------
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
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_THREADS 1)

# Per generator (packaging/cpack/options.cmake): the time of the run, the .zip's flat layout and
# the .deb's own files. Before packing, every file and folder gets SOURCE_DATE_EPOCH as its time;
# after it, SHA256SUMS, the .deb's Built-Using field and the Windows manifests.
set(CPACK_TOLVANE_SOURCE_DATE_EPOCH ${TOLVANE_SOURCE_DATE_EPOCH})
set(CPACK_TOLVANE_BINARY_DIR ${PROJECT_BINARY_DIR})
set(CPACK_TOLVANE_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack/options.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/cpack/pre-build.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/cpack/post-build.cmake)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "tolvane-${PROJECT_VERSION}-win64")
  # The manifests' fields (packaging/windows/).
  set(CPACK_TOLVANE_RELEASE_URL "${TOLVANE_RELEASE_URL}")
  set(CPACK_TOLVANE_SOURCE_URL "${TOLVANE_SOURCE_URL}")
  set(CPACK_TOLVANE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
  set(CPACK_TOLVANE_DESCRIPTION "Performs one shell operation on one file, folder or URL and reports the outcome through its exit status")
  string(TIMESTAMP CPACK_TOLVANE_RELEASE_DATE "%Y-%m-%d" UTC)
else()
  set(CPACK_GENERATOR "TGZ;DEB")
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" tolvane_system)
  # The variant with the shared C library has names of its own, so that the two never mix.
  set(tolvane_variant "")
  if(NOT TOLVANE_STATIC)
    set(tolvane_variant "-glibc")
  endif()
  set(CPACK_PACKAGE_FILE_NAME "tolvane-${PROJECT_VERSION}-${tolvane_system}${tolvane_variant}")

  set(CPACK_DEBIAN_PACKAGE_RELEASE ${TOLVANE_DEBIAN_REVISION})
  set(tolvane_deb_version "${PROJECT_VERSION}-${TOLVANE_DEBIAN_REVISION}")
  find_program(TOLVANE_DPKG dpkg)
  set(tolvane_deb_arch amd64)
  if(TOLVANE_DPKG)
    execute_process(COMMAND ${TOLVANE_DPKG} --print-architecture OUTPUT_VARIABLE tolvane_deb_arch
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${tolvane_deb_arch})
  set(CPACK_DEBIAN_FILE_NAME "tolvane_${tolvane_deb_version}_${tolvane_deb_arch}${tolvane_variant}.deb")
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

  # The libraries linked into the program, by the Debian source packages that built them: the
  # C++ runtime always, the C library too when it is linked static. They go in the copyright
  # file and in the .deb's Built-Using field.
  set(tolvane_static_libs libstdc++.a)
  if(TOLVANE_STATIC)
    list(APPEND tolvane_static_libs libc.a)
  endif()
  set(tolvane_built_using)
  set(tolvane_contains)
  find_program(TOLVANE_DPKG_QUERY dpkg-query)
  foreach(lib IN LISTS tolvane_static_libs)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${lib}
                    OUTPUT_VARIABLE lib_path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT TOLVANE_DPKG_QUERY OR NOT IS_ABSOLUTE "${lib_path}")
      continue()
    endif()
    get_filename_component(lib_path "${lib_path}" REALPATH)
    execute_process(COMMAND ${TOLVANE_DPKG} -S "${lib_path}" OUTPUT_VARIABLE lib_owner
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE lib_status)
    if(NOT lib_status EQUAL 0)
      continue()
    endif()
    string(REGEX REPLACE ":.*" "" lib_owner "${lib_owner}")
    execute_process(COMMAND ${TOLVANE_DPKG_QUERY} -W "-f=\${source:Package} (= \${source:Version})"
                            "${lib_owner}"
                    OUTPUT_VARIABLE lib_source OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(lib_source)
      list(APPEND tolvane_built_using "${lib_source}")
      list(APPEND tolvane_contains "${lib} of ${lib_source}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES tolvane_built_using)
  string(JOIN ", " CPACK_TOLVANE_BUILT_USING ${tolvane_built_using})

  # Debian's documents of a package: the copyright (the licence in the machine-readable form)
  # and the changelog, compressed. Their date is SOURCE_DATE_EPOCH's, the commit's.
  string(TIMESTAMP tolvane_package_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE tolvane_license)
  # The licence's own text, from "Permission" on, indented as a field's continuation lines.
  string(FIND "${tolvane_license}" "Permission" tolvane_permission)
  string(SUBSTRING "${tolvane_license}" ${tolvane_permission} -1 tolvane_license)
  string(REGEX REPLACE "\n$" "" tolvane_license "${tolvane_license}")
  string(REGEX REPLACE "\n\n" "\n.\n" tolvane_license "${tolvane_license}")
  string(REGEX REPLACE "\n" "\n " tolvane_license "${tolvane_license}")
  if(tolvane_contains)
    # One continuation line for each library (CMake lists: no semicolon in the text).
    string(JOIN "\n  " tolvane_contains ${tolvane_contains})
    set(tolvane_copyright_comment "Comment: usr/bin/tolvane contains, linked in static:\n  ${tolvane_contains}\n .\n The GNU C++ library is licensed under the GPL-3+ with the GCC Runtime\n Library Exception, the GNU C library under the LGPL-2.1+. Their sources are\n the Debian source packages named in the package's Built-Using field, their\n licences are in /usr/share/common-licenses.\n")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in
                 ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in
                 ${PROJECT_BINARY_DIR}/packaging/changelog.Debian @ONLY)
  set(tolvane_debian_docs ${PROJECT_BINARY_DIR}/packaging/copyright)
  if(TOLVANE_GZIP)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
      COMMAND ${TOLVANE_GZIP} -9 -n -c ${PROJECT_BINARY_DIR}/packaging/changelog.Debian
              > ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
      DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.Debian
      VERBATIM)
    add_custom_target(tolvane_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
    list(APPEND tolvane_debian_docs ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
  endif()
  # Only in the .deb (packaging/cpack/options.cmake adds the component there): a plain install
  # and the .tar.gz have LICENSE instead.
  install(FILES ${tolvane_debian_docs} DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT tolvane_debian EXCLUDE_FROM_ALL)
  # What lintian is told to accept, each with its reason.
  if(TOLVANE_STATIC AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(tolvane_variant_overrides [=[
# The program is linked fully static on purpose: it starts in about the time of a static C
# program, which is its main promise. Packagers who want the C library shared configure with
# -DTOLVANE_STATIC=OFF, which also removes this override.
tolvane: statically-linked-binary [usr/bin/tolvane]]=])
  else()
    set(tolvane_variant_overrides [=[
# Built with _FORTIFY_SOURCE=2: the program's only fortifiable calls, read(2) into arrays with
# sizeof as the count, are proven safe by the compiler and so need no checking variant; lintian
# sees no __*_chk call and cannot tell.
tolvane: hardening-no-fortify-functions [usr/bin/tolvane]]=])
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides.in
                 ${PROJECT_BINARY_DIR}/packaging/lintian-overrides @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME tolvane
          COMPONENT tolvane_debian EXCLUDE_FROM_ALL)
endif()
# ---- end of the program's packaging --------------------------------------------------------

include(CPack)

# The RKL libraries' package (librkl-dev), from their own install component.
if(RKL_INSTALL)
  include(${CMAKE_CURRENT_LIST_DIR}/RKLPackaging.cmake)
endif()
