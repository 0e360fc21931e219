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

# Debian's documents of a package, shared by every .deb the project makes: the copyright file
# (machine-readable, the project's licence in it) and the changelog, compressed, in
# share/doc/PACKAGE; their date is SOURCE_DATE_EPOCH's, the commit's.
if(NOT WIN32)
  # A text as the continuation lines of a field: each line indented by one blank, a blank line
  # written " .".
  function(tolvane_dep5_text out text)
    string(REGEX REPLACE "\n+$" "" text "${text}")
    string(REGEX REPLACE "\n\n" "\n.\n" text "${text}")
    string(REGEX REPLACE "\n\n" "\n.\n" text "${text}")
    string(REGEX REPLACE "\n" "\n " text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
  endfunction()

  file(READ ${PROJECT_SOURCE_DIR}/LICENSE tolvane_license_notice)
  # The licence's own text, from "Permission" on.
  string(FIND "${tolvane_license_notice}" "Permission" tolvane_permission)
  string(SUBSTRING "${tolvane_license_notice}" ${tolvane_permission} -1 tolvane_license_notice)
  set(tolvane_gcc_licence "GPL-3+ with GCC-Runtime-Library-3.1 exception")
  string(TIMESTAMP tolvane_package_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  find_program(TOLVANE_GZIP gzip)

  # tolvane_debian_docs(PACKAGE COMPONENT FILES_STANZAS LICENCE_STANZAS): the copyright file
  # with the project's stanzas and the extra ones given, and the changelog, installed in
  # share/doc/PACKAGE as part of COMPONENT (left out of a plain install).
  function(tolvane_debian_docs package component extra_files extra_licences)
    tolvane_dep5_text(tolvane_license "${tolvane_license_notice}")
    set(tolvane_copyright_files "${extra_files}")
    set(tolvane_copyright_licenses "${extra_licences}")
    set(dir ${PROJECT_BINARY_DIR}/packaging/${package})
    configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in ${dir}/copyright @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${dir}/changelog.Debian @ONLY)
    set(docs ${dir}/copyright)
    if(TOLVANE_GZIP)
      add_custom_command(OUTPUT ${dir}/changelog.Debian.gz
        COMMAND ${TOLVANE_GZIP} -9 -n -c ${dir}/changelog.Debian > ${dir}/changelog.Debian.gz
        DEPENDS ${dir}/changelog.Debian
        VERBATIM)
      add_custom_target(${package}_changelog ALL DEPENDS ${dir}/changelog.Debian.gz)
      list(APPEND docs ${dir}/changelog.Debian.gz)
    endif()
    install(FILES ${docs} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
            COMPONENT ${component} EXCLUDE_FROM_ALL)
    # What lintian is told to accept, each with its reason (the package's own after the shared).
    set(overrides_file ${PROJECT_SOURCE_DIR}/packaging/debian/${package}.lintian-overrides)
    set(tolvane_package_overrides "")
    if(EXISTS ${overrides_file})
      file(READ ${overrides_file} tolvane_package_overrides)
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides.in ${dir}/lintian-overrides @ONLY)
    install(FILES ${dir}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
            RENAME ${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
  endfunction()
endif()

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

  # Two Debian packages of one source, each with a name of its own, so that one archive can
  # hold both: "tolvane" with the shared C library, as Debian builds programs, and
  # "tolvane-static", which stands in for it (Provides) and takes its place (Conflicts,
  # Replaces).
  if(TOLVANE_STATIC)
    set(tolvane_deb_package tolvane-static)
    set(CPACK_DEBIAN_PACKAGE_PROVIDES tolvane)
    set(CPACK_DEBIAN_PACKAGE_CONFLICTS tolvane)
    set(CPACK_DEBIAN_PACKAGE_REPLACES tolvane)
  else()
    set(tolvane_deb_package tolvane)
  endif()
  set(CPACK_DEBIAN_PACKAGE_NAME ${tolvane_deb_package})
  set(CPACK_DEBIAN_PACKAGE_SOURCE tolvane)
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${TOLVANE_DEBIAN_REVISION})
  set(tolvane_deb_version "${PROJECT_VERSION}-${TOLVANE_DEBIAN_REVISION}")
  find_program(TOLVANE_DPKG dpkg)
  set(tolvane_deb_arch amd64)
  if(TOLVANE_DPKG)
    execute_process(COMMAND ${TOLVANE_DPKG} --print-architecture OUTPUT_VARIABLE tolvane_deb_arch
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${tolvane_deb_arch})
  set(CPACK_DEBIAN_FILE_NAME "${tolvane_deb_package}_${tolvane_deb_version}_${tolvane_deb_arch}.deb")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TOLVANE_PACKAGE_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
  # The desktop opener carries out "open" and "explore"; lp prints; pkexec runs "runas".
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client, pkexec")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  if(NOT TOLVANE_STATIC)
    # A shared C library: dpkg-shlibdeps (package dpkg-dev) writes the Depends on libc6 (and
    # on libstdc++6 where the C++ runtime is shared too).
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()

  # The libraries linked into the program static, by the Debian source packages that built
  # them: the C++ runtime and GCC's support library unless they are shared, the C library too
  # when it is linked static. They go in the copyright file and in the Built-Using field.
  set(tolvane_static_libs)
  if(TOLVANE_STATIC OR TOLVANE_STATIC_RUNTIME)
    list(APPEND tolvane_static_libs libstdc++.a libgcc.a libgcc_eh.a)
  endif()
  if(TOLVANE_STATIC)
    list(APPEND tolvane_static_libs libc.a)
  endif()
  set(tolvane_built_using)
  set(tolvane_gcc_parts)
  set(tolvane_glibc_parts)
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
      if(lib STREQUAL "libc.a")
        list(APPEND tolvane_glibc_parts "${lib} of ${lib_source}")
      else()
        list(APPEND tolvane_gcc_parts "${lib} of ${lib_source}")
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES tolvane_built_using)
  string(JOIN ", " CPACK_TOLVANE_BUILT_USING ${tolvane_built_using})

  # The copyright file: the project's code under its licence, and the parts of the program that
  # were linked in static, each with its own licence (GCC's runtime exception in full, as
  # Debian's common-licenses folder has no copy of it).
  set(tolvane_copyright_files "")
  set(tolvane_copyright_licenses "")
  if(tolvane_gcc_parts OR tolvane_glibc_parts)
    set(tolvane_licence_names Expat)
    set(tolvane_parts_comment "")
    set(tolvane_part_holders "")
    if(tolvane_gcc_parts)
      list(APPEND tolvane_licence_names "${tolvane_gcc_licence}")
      string(JOIN ", " tolvane_list ${tolvane_gcc_parts})
      string(APPEND tolvane_parts_comment
             "\n  ${tolvane_list}: the GNU C++ library and GCC's runtime, ${tolvane_gcc_licence}")
      string(APPEND tolvane_part_holders "\n           Free Software Foundation, Inc. (the GNU C++ library, GCC's runtime)")
      file(READ ${PROJECT_SOURCE_DIR}/packaging/debian/gcc-runtime-library-exception-3.1.txt tolvane_exception)
      tolvane_dep5_text(tolvane_exception "${tolvane_exception}")
      string(APPEND tolvane_copyright_licenses "\nLicense: ${tolvane_gcc_licence}\n"
        " This library is free software; you can redistribute it and/or modify it under\n"
        " the terms of the GNU General Public License as published by the Free Software\n"
        " Foundation; either version 3, or (at your option) any later version, with the\n"
        " GCC Runtime Library Exception, version 3.1, whose text follows.\n"
        " .\n"
        " On Debian systems, the complete text of the GNU General Public License version\n"
        " 3 is in /usr/share/common-licenses/GPL-3.\n"
        " .\n"
        " ${tolvane_exception}\n")
    endif()
    if(tolvane_glibc_parts)
      list(APPEND tolvane_licence_names LGPL-2.1+)
      string(JOIN ", " tolvane_list ${tolvane_glibc_parts})
      string(APPEND tolvane_parts_comment "\n  ${tolvane_list}: the GNU C library, LGPL-2.1+")
      string(APPEND tolvane_part_holders "\n           Free Software Foundation, Inc. and others (the GNU C library)")
      string(APPEND tolvane_copyright_licenses "\nLicense: LGPL-2.1+\n"
        " The GNU C Library is free software; you can redistribute it and/or modify it\n"
        " under the terms of the GNU Lesser General Public License as published by the\n"
        " Free Software Foundation; either version 2.1 of the License, or (at your\n"
        " option) any later version.\n"
        " .\n"
        " On Debian systems, the complete text of the GNU Lesser General Public License\n"
        " version 2.1 is in /usr/share/common-licenses/LGPL-2.1.\n")
    endif()
    string(JOIN " and " tolvane_licence_names ${tolvane_licence_names})
    set(tolvane_copyright_files "\nFiles: usr/bin/tolvane\n"
      "Copyright: 2022 The Tolvane developers${tolvane_part_holders}\n"
      "License: ${tolvane_licence_names}\n"
      "Comment: The project's own code (Expat) with these parts linked in static:${tolvane_parts_comment}\n"
      " .\n"
      " Their sources are the Debian source packages named in the package's\n"
      " Built-Using field.\n")
    string(JOIN "" tolvane_copyright_files ${tolvane_copyright_files})
  endif()
  tolvane_debian_docs(${tolvane_deb_package} tolvane_debian "${tolvane_copyright_files}"
                      "${tolvane_copyright_licenses}")
  # Debian Policy 12.3: a document of this size is compressed in /usr/share/doc.
  if(TOLVANE_GZIP)
    set(tolvane_readme_gz ${PROJECT_BINARY_DIR}/packaging/README.md.gz)
    add_custom_command(OUTPUT ${tolvane_readme_gz}
      COMMAND ${TOLVANE_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/README.md > ${tolvane_readme_gz}
      DEPENDS ${PROJECT_SOURCE_DIR}/README.md
      VERBATIM)
    add_custom_target(tolvane_readme_gz ALL DEPENDS ${tolvane_readme_gz})
    install(FILES ${tolvane_readme_gz} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${tolvane_deb_package}
            COMPONENT tolvane_debian EXCLUDE_FROM_ALL)
  else()
    install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${tolvane_deb_package}
            COMPONENT tolvane_debian EXCLUDE_FROM_ALL)
  endif()
endif()
# ---- end of the program's packaging --------------------------------------------------------

include(CPack)

# The RKL libraries' package (librkl-dev), from their own install component.
if(RKL_INSTALL)
  include(${CMAKE_CURRENT_LIST_DIR}/RKLPackaging.cmake)
endif()
