# Run by cpack after the files are installed into its staging folder and before they are packed:
# every folder is made 0755 (cpack and the install made them under the umask of whoever builds),
# and every file, link and folder gets SOURCE_DATE_EPOCH as its time, so the archives carry
# neither the builder's umask nor the time of the build. Where no touch(1) exists (a Windows
# machine) the times stay.
file(GLOB_RECURSE tolvane_entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(APPEND tolvane_entries "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(tolvane_folders)
foreach(entry IN LISTS tolvane_entries)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    list(APPEND tolvane_folders "${entry}")
  endif()
endforeach()
if(NOT CMAKE_HOST_WIN32)
  file(CHMOD ${tolvane_folders} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()

find_program(tolvane_touch touch)
if(NOT tolvane_touch)
  message(STATUS "touch not found: the package keeps the files' own times")
  return()
endif()
execute_process(COMMAND ${tolvane_touch} -h -d "@${CPACK_TOLVANE_SOURCE_DATE_EPOCH}" ${tolvane_entries}
                RESULT_VARIABLE tolvane_status)
if(NOT tolvane_status EQUAL 0)
  message(FATAL_ERROR "could not set the time of the staged files")
endif()
