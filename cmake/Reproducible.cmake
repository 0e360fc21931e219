# Builds that give the same bytes from the same commit, wherever the tree lies and whenever it is
# built: the time of every output (the PE header, the archives, the Debian changelog) is
# SOURCE_DATE_EPOCH, and no path of the source or build folder reaches the program.
#
# SOURCE_DATE_EPOCH from the environment when it is set; else the time of the checked-out commit;
# outside a git checkout a fixed time (the program's date, 2022-08-06).
set(tolvane_fixed_epoch 1659744000)
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(TOLVANE_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  set(TOLVANE_SOURCE_DATE_EPOCH ${tolvane_fixed_epoch})
  find_package(Git QUIET)
  if(GIT_EXECUTABLE)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE tolvane_commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE tolvane_git_status ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE tolvane_git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(tolvane_git_status EQUAL 0 AND tolvane_commit_time MATCHES "^[0-9]+$")
      set(TOLVANE_SOURCE_DATE_EPOCH ${tolvane_commit_time})
      # A new commit (or another checkout) configures again, so the dates follow it.
      if(EXISTS "${tolvane_git_dir}/logs/HEAD")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${tolvane_git_dir}/logs/HEAD")
      endif()
    endif()
  endif()
endif()
if(NOT TOLVANE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: ${TOLVANE_SOURCE_DATE_EPOCH}")
endif()
# string(TIMESTAMP) reads it from the environment; the install and packaging steps set it again
# for their own runs (cmake/Install.cmake, cmake/Packaging.cmake).
set(ENV{SOURCE_DATE_EPOCH} ${TOLVANE_SOURCE_DATE_EPOCH})

if(NOT MSVC AND NOT TOLVANE_SANITIZE AND NOT TOLVANE_FUZZ)
  # Paths in the objects (__FILE__, debug information) relative to the source and build folders.
  # The sanitizer and fuzz builds keep full paths, for their reports and the debugger.
  add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=" "-ffile-prefix-map=${PROJECT_BINARY_DIR}/=")
endif()
if(MINGW)
  # The PE header's time stamp stays 0 (strip writes SOURCE_DATE_EPOCH into the installed program).
  add_link_options(-Wl,--no-insert-timestamp)
endif()
