# Read by cpack once for each generator, with CPACK_GENERATOR set to that one.

# The packages' times (and strip's, in a PE header) are the configured SOURCE_DATE_EPOCH.
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_TOLVANE_SOURCE_DATE_EPOCH}")

if(CPACK_GENERATOR STREQUAL "ZIP")
  # tolvane.exe and its files at the top of the .zip, the same in every release.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
elseif(CPACK_GENERATOR STREQUAL "DEB")
  # The .deb: every file of the install but LICENSE (its copyright file holds the licence), and
  # Debian's own files.
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${CPACK_TOLVANE_BINARY_DIR};Tolvane;Unspecified;/"
      "${CPACK_TOLVANE_BINARY_DIR};Tolvane;tolvane_debian;/")
endif()
