# The RKL libraries as a package of their own: headers under include/rkl/, the static archives,
# the CMake package (RKLConfig.cmake, RKLConfigVersion.cmake, the exported RKL:: targets) and
# the pkg-config file rkl.pc. Everything here is in the install component "rkl_dev".
#
# Where the program is built too (the top-level project), the component is left out of a plain
# `cmake --install`, which installs the program alone as before:
#   cmake --install build --component rkl_dev --prefix /opt/rkl
# Built for the libraries alone (-DTOLVANE_TOP_LEVEL=OFF, or a project that includes this one and
# sets RKL_INSTALL), `cmake --install` installs the component with the rest.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The libraries' version is the project's.
set(RKL_VERSION ${PROJECT_VERSION})
set(rkl_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/RKL)
set(rkl_targets rkl_platform rkl_shell rkl_text rkl_cmdline rkl_consoleapp)
if(TOLVANE_TOP_LEVEL)
  set(rkl_exclude EXCLUDE_FROM_ALL)
else()
  set(rkl_exclude)
endif()

install(TARGETS ${rkl_targets} EXPORT RKLTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT rkl_dev ${rkl_exclude}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
foreach(dir lib/text lib/cmdline lib/consoleapp platform)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
          COMPONENT rkl_dev ${rkl_exclude} FILES_MATCHING PATTERN "*.h")
endforeach()
install(EXPORT RKLTargets NAMESPACE RKL:: FILE RKLTargets.cmake DESTINATION ${rkl_cmake_dir}
        COMPONENT rkl_dev ${rkl_exclude})

# The POSIX shell's reaper thread: a consumer's link needs the threads library too.
if(WIN32)
  set(RKL_NEEDS_THREADS OFF)
  set(RKL_PC_SYSTEM_LIBS "")
else()
  set(RKL_NEEDS_THREADS ON)
  set(RKL_PC_SYSTEM_LIBS "-pthread")
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/RKLConfig.cmake.in
  ${PROJECT_BINARY_DIR}/rkl/RKLConfig.cmake INSTALL_DESTINATION ${rkl_cmake_dir})
# 1.x accepts any 1.y; the archives are for one pointer size (no ARCH_INDEPENDENT).
write_basic_package_version_file(${PROJECT_BINARY_DIR}/rkl/RKLConfigVersion.cmake
  VERSION ${RKL_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/rkl/RKLConfig.cmake ${PROJECT_BINARY_DIR}/rkl/RKLConfigVersion.cmake
        DESTINATION ${rkl_cmake_dir} COMPONENT rkl_dev ${rkl_exclude})

# rkl.pc finds the prefix from its own place, so a staged or moved tree works as well.
set(rkl_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH RKL_PC_TO_PREFIX /prefix/${rkl_pc_dir} /prefix)
string(REGEX REPLACE "/$" "" RKL_PC_TO_PREFIX "${RKL_PC_TO_PREFIX}")
foreach(dir INCLUDEDIR LIBDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(RKL_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(RKL_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/rkl.pc.in ${PROJECT_BINARY_DIR}/rkl/rkl.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/rkl/rkl.pc DESTINATION ${rkl_pc_dir}
        COMPONENT rkl_dev ${rkl_exclude})

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/docs/LIBRARY.md
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/rkl COMPONENT rkl_dev ${rkl_exclude})
