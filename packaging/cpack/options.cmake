# Read by cpack once for each generator, with CPACK_GENERATOR set to that one.

# The packages' times (and strip's, in a PE header) are the configured SOURCE_DATE_EPOCH.
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_TOLVANE_SOURCE_DATE_EPOCH}")
# A .zip holds its files' times as local times: in UTC they are the same on every machine. The
# time zone is read when cpack converts its first time, after this file.
set(ENV{TZ} "UTC")

if(CPACK_GENERATOR STREQUAL "ZIP")
  # tolvane.exe and its files at the top of the .zip, the same in every release.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
elseif(CPACK_GENERATOR STREQUAL "DEB")
  # The .deb: the program's files without the documents of a plain install (the copyright file
  # holds the licence), and Debian's own files. The library's package (CPACK_TOLVANE_PACKAGE
  # "rkl", cmake/RKLPackaging.cmake) takes its Debian component alone: the libraries in
  # Debian's folder of the architecture, and Debian's documents.
  if(CPACK_TOLVANE_PACKAGE STREQUAL "rkl")
    set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_TOLVANE_BINARY_DIR};Tolvane;rkl_debian;/")
  else()
    set(CPACK_INSTALL_CMAKE_PROJECTS
        "${CPACK_TOLVANE_BINARY_DIR};Tolvane;Unspecified;/"
        "${CPACK_TOLVANE_BINARY_DIR};Tolvane;tolvane_debian;/")
  endif()
endif()
