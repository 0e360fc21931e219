# What `cmake --install` puts where. On Linux and other POSIX systems the GNU layout under the
# prefix: the program, its manual page, the shell completions and the documents. On Windows one
# flat folder, as the .zip unpacks it: tolvane.exe beside its licence, README and the PowerShell
# completer.

# GNUInstallDirs names the documents folder after the project (Tolvane); the package's name is
# written in lower case, as Debian and every other distribution spell it.
set(CMAKE_INSTALL_DOCDIR "share/doc/tolvane" CACHE PATH "Documentation (DATAROOTDIR/doc/tolvane)")
include(GNUInstallDirs)
# Folders made by the install are readable by everyone, whatever the umask of the one who installs
# (a umask of 077 under sudo would otherwise leave /usr/local/share/doc/tolvane to root alone).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The program is installed stripped unless the packager strips it later (Debian's dh_strip, to
# keep the symbols in a -dbgsym package): -DTOLVANE_INSTALL_STRIP=OFF. `cmake --install --strip`
# asks for the same thing for one run.
if(TOLVANE_INSTALL_STRIP)
  install(CODE "if(NOT DEFINED CMAKE_INSTALL_DO_STRIP)\n  set(CMAKE_INSTALL_DO_STRIP 1)\nendif()")
endif()
# strip writes SOURCE_DATE_EPOCH into a PE header it rewrites: the commit's time, as configured,
# unless the caller sets another.
install(CODE "if(\"\$ENV{SOURCE_DATE_EPOCH}\" STREQUAL \"\")\n  set(ENV{SOURCE_DATE_EPOCH} ${TOLVANE_SOURCE_DATE_EPOCH})\nendif()")

set(tolvane_packaging_dir ${PROJECT_SOURCE_DIR}/packaging)

if(WIN32)
  # The layout of every release: these four files at the top of the folder (and of the .zip),
  # under no versioned folder, so that the package managers' manifests find them in one place.
  install(TARGETS tolvane RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
                ${tolvane_packaging_dir}/completions/tolvane.ps1
          DESTINATION .)
  return()
endif()

install(TARGETS tolvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The compiler's and the C library's version notes (.comment, .note) are no part of the program:
# a stripped install leaves them out as Debian's own tools do.
if(CMAKE_OBJCOPY)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tolvane\"
                  RESULT_VARIABLE tolvane_objcopy_status)
  if(NOT tolvane_objcopy_status EQUAL 0)
    message(FATAL_ERROR \"objcopy could not remove the notes from tolvane\")
  endif()
endif()")
endif()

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

# Completions where each shell looks for those of installed packages. bash-completion searches
# share/bash-completion/completions under /usr/local and /usr. zsh's folder depends on the prefix,
# which is known only when installing (CPack installs the .deb under /usr): the distribution's
# vendor-completions under /usr, zsh's own site-functions under any other prefix (Debian's zsh
# searches /usr/local/share/zsh/site-functions). fish reads share/fish/vendor_completions.d of
# /usr, and of another prefix only when XDG_DATA_DIRS names it (the README gives the line).
install(FILES ${tolvane_packaging_dir}/completions/tolvane.bash
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME tolvane)
install(CODE "if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
  set(tolvane_zsh_dir vendor-completions)
else()
  set(tolvane_zsh_dir site-functions)
endif()
file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/zsh/\${tolvane_zsh_dir}\"
     TYPE FILE FILES \"${tolvane_packaging_dir}/completions/_tolvane\")")
install(FILES ${tolvane_packaging_dir}/completions/tolvane.fish
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/fish/vendor_completions.d)

# The documents of a plain install and of the .tar.gz. The .deb leaves this component out and has
# Debian's own in its place (cmake/Packaging.cmake): the licence in the copyright file, the README
# compressed, in the folder named after the package.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT tolvane_docs)
