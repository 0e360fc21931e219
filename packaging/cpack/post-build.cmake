# Run by cpack after each generator has made its package (CPACK_PACKAGE_FILES, still in the
# staging folder; cpack then copies them to CPACK_PACKAGE_DIRECTORY with their .sha256 files):
#   .deb   packed again by dpkg-deb: the Built-Using field, which CPack cannot write, and the
#          same member modes under any umask
#   .zip   the Scoop and winget manifests beside it (below)
#   all    SHA256SUMS in CPACK_PACKAGE_DIRECTORY, one line for each package made there

if(CPACK_GENERATOR STREQUAL "DEB")
  # Every .deb is packed again by dpkg-deb, which also gives its members the same modes whatever
  # the umask of the build (CPack's ar members have the modes of its files).
  find_program(tolvane_dpkg_deb dpkg-deb)
  if(NOT tolvane_dpkg_deb)
    message(WARNING "dpkg-deb not found: the .deb has no Built-Using field, and its members the modes of the umask")
  else()
    foreach(deb IN LISTS CPACK_PACKAGE_FILES)
      set(tree "${deb}.tree")
      file(REMOVE_RECURSE "${tree}")
      execute_process(COMMAND ${tolvane_dpkg_deb} --raw-extract "${deb}" "${tree}"
                      RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "dpkg-deb could not unpack ${deb}")
      endif()
      # The folders as they were packed (0755), whatever the umask that unpacked them.
      file(GLOB_RECURSE entries LIST_DIRECTORIES true "${tree}/*")
      set(folders "${tree}")
      foreach(entry IN LISTS entries)
        if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
          list(APPEND folders "${entry}")
        endif()
      endforeach()
      file(CHMOD ${folders} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
           GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
      if(CPACK_TOLVANE_BUILT_USING)
        file(READ "${tree}/DEBIAN/control" control)
        string(REGEX REPLACE "\nDescription:" "\nBuilt-Using: ${CPACK_TOLVANE_BUILT_USING}\nDescription:"
               control "${control}")
        file(WRITE "${tree}/DEBIAN/control" "${control}")
      endif()
      execute_process(COMMAND ${tolvane_dpkg_deb} --root-owner-group -Zxz --build "${tree}" "${deb}"
                      OUTPUT_QUIET RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "dpkg-deb could not pack ${deb}")
      endif()
      file(REMOVE_RECURSE "${tree}")
    endforeach()
  endif()
endif()

# The manifests of the .zip, in CPACK_PACKAGE_DIRECTORY:
#   tolvane.json                            Scoop's, at the top: the address of the newest
#                                           release's manifest (releases/latest/download/) is a
#                                           stable one to install from
#   bucket/tolvane.json                     the same, in the layout of a Scoop bucket
#   manifests/t/Tolvane/Tolvane/VERSION/    winget's three files, in the layout of the
#                                           community repository
#   tolvane-VERSION-manifests.zip           bucket/ and manifests/ in one archive (a release's
#                                           downloads have no folders), with its .sha256
set(tolvane_manifest_files)
if(CPACK_GENERATOR STREQUAL "ZIP")
  list(GET CPACK_PACKAGE_FILES 0 zip)
  get_filename_component(ZIP_NAME "${zip}" NAME)
  file(SHA256 "${zip}" ZIP_SHA256)
  string(TOUPPER "${ZIP_SHA256}" ZIP_SHA256_UPPER)
  set(VERSION "${CPACK_PACKAGE_VERSION}")
  set(RELEASE_URL "${CPACK_TOLVANE_RELEASE_URL}")
  set(ZIP_URL "${RELEASE_URL}/v${VERSION}/${ZIP_NAME}")
  set(HOMEPAGE "${CPACK_TOLVANE_HOMEPAGE}")
  set(SOURCE_URL "${CPACK_TOLVANE_SOURCE_URL}")
  set(DESCRIPTION "${CPACK_TOLVANE_DESCRIPTION}")
  set(RELEASE_DATE "${CPACK_TOLVANE_RELEASE_DATE}")
  set(templates "${CPACK_TOLVANE_PACKAGING_DIR}/windows")
  # The release notes, a block of the YAML: every line indented as the block's first.
  file(READ "${templates}/release-notes.txt" RELEASE_NOTES)
  string(STRIP "${RELEASE_NOTES}" RELEASE_NOTES)
  string(REPLACE "\n" "\n  " RELEASE_NOTES "${RELEASE_NOTES}")

  set(out "${CPACK_PACKAGE_DIRECTORY}")
  set(winget_dir "manifests/t/Tolvane/Tolvane/${VERSION}")
  configure_file("${templates}/tolvane.json.in" "${out}/tolvane.json" @ONLY)
  configure_file("${templates}/tolvane.json.in" "${out}/bucket/tolvane.json" @ONLY)
  set(layout bucket/tolvane.json)
  foreach(kind IN ITEMS "" ".installer" ".locale.en-US")
    configure_file("${templates}/winget/Tolvane.Tolvane${kind}.yaml.in"
                   "${out}/${winget_dir}/Tolvane.Tolvane${kind}.yaml" @ONLY)
    list(APPEND layout "${winget_dir}/Tolvane.Tolvane${kind}.yaml")
  endforeach()

  # The archive of the layouts: the same bytes under any umask and time zone. Its files are
  # 0644 and no folder is listed; with SOURCE_DATE_EPOCH set, the archiver gives every entry
  # that time for its modification, access and change times (an --mtime would set only the
  # first), and the zip's local times are UTC's.
  set(manifests_zip "tolvane-${VERSION}-manifests.zip")
  foreach(file IN LISTS layout ITEMS tolvane.json)
    file(CHMOD "${out}/${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endforeach()
  file(REMOVE "${out}/${manifests_zip}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0
                          "SOURCE_DATE_EPOCH=${CPACK_TOLVANE_SOURCE_DATE_EPOCH}"
                          ${CMAKE_COMMAND} -E tar cf "${manifests_zip}" --format=zip -- ${layout}
                  WORKING_DIRECTORY "${out}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not pack ${manifests_zip}")
  endif()
  file(SHA256 "${out}/${manifests_zip}" manifests_sha256)
  file(WRITE "${out}/${manifests_zip}.sha256" "${manifests_sha256}  ${manifests_zip}\n")
  list(APPEND tolvane_manifest_files "${out}/${manifests_zip}")
  message(STATUS "Scoop and winget manifests: ${out}/tolvane.json, ${out}/bucket/, "
                 "${out}/${winget_dir}/, ${out}/${manifests_zip}")
endif()

# SHA256SUMS: the lines of earlier generators (and runs) whose package is still there, and this
# generator's; sorted by name, in the format sha256sum --check reads.
set(sums_file "${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS")
set(lines)
set(names)
foreach(package IN LISTS CPACK_PACKAGE_FILES tolvane_manifest_files)
  get_filename_component(name "${package}" NAME)
  file(SHA256 "${package}" hash)
  list(APPEND lines "${name}\t${hash}")
  list(APPEND names "${name}")
endforeach()
if(EXISTS "${sums_file}")
  file(STRINGS "${sums_file}" old_lines)
  foreach(line IN LISTS old_lines)
    if(line MATCHES "^([0-9a-f]+)  (.+)$")
      set(name "${CMAKE_MATCH_2}")
      if(NOT name IN_LIST names AND EXISTS "${CPACK_PACKAGE_DIRECTORY}/${name}")
        list(APPEND lines "${name}\t${CMAKE_MATCH_1}")
      endif()
    endif()
  endforeach()
endif()
list(SORT lines)
set(sums "")
foreach(line IN LISTS lines)
  string(REPLACE "\t" ";" fields "${line}")
  list(GET fields 0 name)
  list(GET fields 1 hash)
  string(APPEND sums "${hash}  ${name}\n")
endforeach()
file(WRITE "${sums_file}" "${sums}")
