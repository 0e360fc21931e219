# The RKL libraries as a package of their own: headers under include/rkl/, the static archives,
# the CMake package (RKLConfig.cmake, RKLConfigVersion.cmake, the exported RKL:: targets) and
# the pkg-config file rkl.pc: the install component "rkl_dev", and its documents "rkl_docs".
#
# Where the program is built too (the top-level project), the component is left out of a plain
# `cmake --install`, which installs the program alone as before:
#   cmake --install build --component rkl_dev --prefix /opt/rkl     (rkl_docs: LICENSE, LIBRARY.md)
# Built for the libraries alone (-DTOLVANE_TOP_LEVEL=OFF, or a project that includes this one and
# sets RKL_INSTALL), `cmake --install` installs the component with the rest.
include(GNUInstallDirs)
if(NOT DEFINED CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS)
  # Folders readable by everyone, whatever the installer's umask.
  set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
include(CMakePackageConfigHelpers)

# The libraries' version is the project's.
set(RKL_VERSION ${PROJECT_VERSION})
set(rkl_targets rkl_platform rkl_shell rkl_text rkl_cmdline rkl_consoleapp)
if(TOLVANE_TOP_LEVEL)
  set(rkl_exclude EXCLUDE_FROM_ALL)
else()
  set(rkl_exclude)
endif()

# The POSIX shell's reaper thread: a consumer's link needs the threads library too.
if(WIN32)
  set(RKL_NEEDS_THREADS OFF)
  set(RKL_PC_SYSTEM_LIBS "")
else()
  set(RKL_NEEDS_THREADS ON)
  set(RKL_PC_SYSTEM_LIBS "-pthread")
endif()
# 1.x accepts any 1.y; the archives are for one pointer size (no ARCH_INDEPENDENT).
write_basic_package_version_file(${PROJECT_BINARY_DIR}/rkl/RKLConfigVersion.cmake
  VERSION ${RKL_VERSION} COMPATIBILITY SameMajorVersion)

# rkl_install_dev(COMPONENT LIBDIR EXPORT_SET): the headers, the archives in LIBDIR, the CMake
# package in LIBDIR/cmake/RKL and rkl.pc in LIBDIR/pkgconfig, as the install component COMPONENT.
function(rkl_install_dev component libdir export_set)
  set(cmake_dir ${libdir}/cmake/RKL)
  set(gen ${PROJECT_BINARY_DIR}/rkl/${component})
  install(TARGETS ${rkl_targets} EXPORT ${export_set}
          ARCHIVE DESTINATION ${libdir} COMPONENT ${component} ${rkl_exclude}
          INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  foreach(dir lib/text lib/cmdline lib/consoleapp platform platform/shell)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
            COMPONENT ${component} ${rkl_exclude} FILES_MATCHING PATTERN "*.h")
  endforeach()
  install(EXPORT ${export_set} NAMESPACE RKL:: FILE RKLTargets.cmake DESTINATION ${cmake_dir}
          COMPONENT ${component} ${rkl_exclude})
  configure_package_config_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/RKLConfig.cmake.in
    ${gen}/RKLConfig.cmake INSTALL_DESTINATION ${cmake_dir})
  install(FILES ${gen}/RKLConfig.cmake ${PROJECT_BINARY_DIR}/rkl/RKLConfigVersion.cmake
          DESTINATION ${cmake_dir} COMPONENT ${component} ${rkl_exclude})

  # rkl.pc finds the prefix from its own place, so a staged or moved tree works as well.
  set(pc_dir ${libdir}/pkgconfig)
  file(RELATIVE_PATH RKL_PC_TO_PREFIX /prefix/${pc_dir} /prefix)
  string(REGEX REPLACE "/$" "" RKL_PC_TO_PREFIX "${RKL_PC_TO_PREFIX}")
  foreach(dir INCLUDEDIR LIBDIR)
    if(dir STREQUAL "LIBDIR")
      set(value ${libdir})
    else()
      set(value ${CMAKE_INSTALL_INCLUDEDIR})
    endif()
    if(IS_ABSOLUTE "${value}")
      set(RKL_PC_${dir} "${value}")
    else()
      set(RKL_PC_${dir} "\${prefix}/${value}")
    endif()
  endforeach()
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/rkl.pc.in ${gen}/rkl.pc @ONLY)
  install(FILES ${gen}/rkl.pc DESTINATION ${pc_dir} COMPONENT ${component} ${rkl_exclude})
endfunction()

rkl_install_dev(rkl_dev ${CMAKE_INSTALL_LIBDIR} RKLTargets)
if(TOLVANE_TOP_LEVEL AND NOT WIN32 AND CMAKE_LIBRARY_ARCHITECTURE)
  # The librkl-dev .deb (cmake/RKLPackaging.cmake) installs under /usr, where Debian keeps the
  # libraries of each architecture in a folder of its own, so that pkg-config and CMake find
  # the right ones for a cross build too. Only that package takes this component.
  set(RKL_DEBIAN_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
  rkl_install_dev(rkl_debian ${RKL_DEBIAN_LIBDIR} RKLDebianTargets)
  if(CMAKE_STRIP)
    # The archives of a build with debug information lose it in the package, as Debian's own
    # tools strip them (deterministically: no time or owner in the archive).
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  file(GLOB rkl_archives \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${RKL_DEBIAN_LIBDIR}/librkl_*.a\")
  foreach(archive IN LISTS rkl_archives)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug --enable-deterministic-archives \"\${archive}\"
                    RESULT_VARIABLE rkl_strip_status)
    if(NOT rkl_strip_status EQUAL 0)
      message(FATAL_ERROR \"strip failed on \${archive}\")
    endif()
  endforeach()
endif()" COMPONENT rkl_debian EXCLUDE_FROM_ALL)
  endif()
endif()

# The documents: in a plain install and the .tar.gz; the librkl-dev .deb has Debian's copyright
# file and changelog in their place (cmake/RKLPackaging.cmake).
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/docs/LIBRARY.md
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/rkl COMPONENT rkl_docs ${rkl_exclude})
