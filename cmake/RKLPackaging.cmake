# The RKL libraries' package beside the program's, made from the install components "rkl_dev" and
# "rkl_docs" (cmake/RKLInstall.cmake): a librkl-dev .deb and .tar.gz on Linux, a .zip on Windows.
# The program's own packages (CPackConfig.cmake) leave the components out, and this package's
# files have names of their own, so making it beside them leaves them as they are.
#   cpack --config build/CPackConfig-rkl.cmake      or      cmake --build build --target package_rkl
set(RKL_CPACK_CONFIG ${PROJECT_BINARY_DIR}/CPackConfig-rkl.cmake)
if(WIN32)
  set(RKL_CPACK_GENERATOR ZIP)
  set(RKL_CPACK_FILE_NAME "rkl-dev-${RKL_VERSION}-win64")
else()
  set(RKL_CPACK_GENERATOR "TGZ;DEB")
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" rkl_system)
  set(RKL_CPACK_FILE_NAME "librkl-dev-${RKL_VERSION}-${rkl_system}")
endif()
if(NOT WIN32)
  # librkl-dev_VERSION-REVISION_ARCH.deb: the component rkl_dev, and in place of its documents
  # Debian's (component rkl_debian). The archives hold the project's code alone.
  set(RKL_DEB_FILE_NAME "librkl-dev_${tolvane_deb_version}_${tolvane_deb_arch}.deb")
  tolvane_debian_docs(librkl-dev rkl_debian "" "")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/RKLCPackConfig.cmake.in ${RKL_CPACK_CONFIG} @ONLY)
add_custom_target(package_rkl
  COMMAND ${CMAKE_CPACK_COMMAND} --config ${RKL_CPACK_CONFIG}
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  COMMENT "Making the RKL libraries' package"
  VERBATIM)
add_dependencies(package_rkl rkl_platform rkl_shell rkl_text rkl_cmdline rkl_consoleapp)
