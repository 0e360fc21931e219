# What `cmake --install` puts where. On Linux and other POSIX systems the GNU layout under the
# prefix: the program, its manual page, the shell completions and the documents. On Windows one
# flat folder, as the .zip unpacks it: tolvane.exe beside its licence, README and the PowerShell
# completer.

# GNUInstallDirs names the documents folder after the project (Tolvane); the package's name is
# written in lower case, as Debian and every other distribution spell it.
set(CMAKE_INSTALL_DOCDIR "share/doc/tolvane" CACHE PATH "Documentation (DATAROOTDIR/doc/tolvane)")
include(GNUInstallDirs)

# The program is installed stripped unless the packager strips it later (Debian's dh_strip, to
# keep the symbols in a -dbgsym package): -DTOLVANE_INSTALL_STRIP=OFF. `cmake --install --strip`
# asks for the same thing for one run.
if(TOLVANE_INSTALL_STRIP)
  install(CODE "if(NOT DEFINED CMAKE_INSTALL_DO_STRIP)\n  set(CMAKE_INSTALL_DO_STRIP 1)\nendif()")
endif()

set(tolvane_packaging_dir ${PROJECT_SOURCE_DIR}/packaging)

if(WIN32)
  install(TARGETS tolvane RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
                ${tolvane_packaging_dir}/completions/tolvane.ps1
          DESTINATION .)
  return()
endif()

install(TARGETS tolvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page, compressed as distributions ship them (gzip -n: no name or time stamp, so the
# same source gives the same bytes). Without gzip it is installed as it is.
find_program(TOLVANE_GZIP gzip)
set(tolvane_man_source ${PROJECT_BINARY_DIR}/packaging/tolvane.1)
configure_file(${tolvane_packaging_dir}/tolvane.1.in ${tolvane_man_source} @ONLY)
if(TOLVANE_GZIP)
  set(tolvane_man ${PROJECT_BINARY_DIR}/packaging/tolvane.1.gz)
  add_custom_command(OUTPUT ${tolvane_man}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
    COMMAND ${TOLVANE_GZIP} -9 -n -c ${tolvane_man_source} > ${tolvane_man}
    DEPENDS ${tolvane_man_source}
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(tolvane_man ALL DEPENDS ${tolvane_man})
else()
  set(tolvane_man ${tolvane_man_source})
endif()
install(FILES ${tolvane_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Completions where each shell looks for those of installed packages.
install(FILES ${tolvane_packaging_dir}/completions/tolvane.bash
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME tolvane)
install(FILES ${tolvane_packaging_dir}/completions/_tolvane
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/zsh/vendor-completions)
install(FILES ${tolvane_packaging_dir}/completions/tolvane.fish
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/fish/vendor_completions.d)

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
