# Cross build for 64-bit Windows with MinGW-w64 on Debian. The posix-thread flavour of the
# compiler is needed: GoogleTest uses std::mutex and std::thread, which the win32-thread
# flavour lacks.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries, headers and packages are looked up for the target only: under the cross
# compiler's root, never the build machine's /usr. The prefixes a project names for its own
# dependencies (CMAKE_PREFIX_PATH, as a -D setting or in the environment, such as an install of
# RKL built with this file) are roots of their own, so that find_package finds what they hold.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(tolvane_mingw_prefixes ${CMAKE_PREFIX_PATH})
if(DEFINED ENV{CMAKE_PREFIX_PATH})
  # The environment's list is the host's: ":" between the entries, ";" on a Windows host.
  set(tolvane_mingw_env_prefixes "$ENV{CMAKE_PREFIX_PATH}")
  if(NOT CMAKE_HOST_WIN32)
    string(REPLACE ":" ";" tolvane_mingw_env_prefixes "${tolvane_mingw_env_prefixes}")
  endif()
  list(APPEND tolvane_mingw_prefixes ${tolvane_mingw_env_prefixes})
endif()
foreach(prefix IN LISTS tolvane_mingw_prefixes)
  if(IS_ABSOLUTE "${prefix}")
    list(APPEND CMAKE_FIND_ROOT_PATH "${prefix}")
  endif()
endforeach()
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest runs the cross-built test programs under Wine through this wrapper.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
