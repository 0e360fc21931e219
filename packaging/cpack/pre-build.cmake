# Run by cpack after the files are installed into its staging folder and before they are packed:
# every file, link and folder gets SOURCE_DATE_EPOCH as its time, so the archives do not carry
# the time of the build. Where no touch(1) exists (a Windows machine) the times stay.
find_program(tolvane_touch touch)
if(NOT tolvane_touch)
  message(STATUS "touch not found: the package keeps the files' own times")
  return()
endif()
file(GLOB_RECURSE tolvane_entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(APPEND tolvane_entries "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
execute_process(COMMAND ${tolvane_touch} -h -d "@${CPACK_TOLVANE_SOURCE_DATE_EPOCH}" ${tolvane_entries}
                RESULT_VARIABLE tolvane_status)
if(NOT tolvane_status EQUAL 0)
  message(FATAL_ERROR "could not set the time of the staged files")
endif()
