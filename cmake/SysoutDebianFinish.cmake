# SPDX-License-Identifier: MIT
# Run by cpack after it has made the Debian packages (CPACK_POST_BUILD_SCRIPTS):
# finishes them where CPack 3.25 cannot, and packs them again with dpkg-deb.
# - Multi-Arch: same, a field that CPack has no setting for.
# - No maintainer scripts: CPack's call ldconfig, which the runtime
#   package's trigger already has dpkg run once, after the whole install.
# - The -dbgsym package: CPack's md5sums names its files by their absolute
#   path in the build folder, its folders' modes come from the umask, and
#   it has no copyright; as in Debian's own, its documentation folder
#   becomes a link to the library package's.
# The times come from SOURCE_DATE_EPOCH, as in CPack's own packages.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(dpkg_deb dpkg-deb REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${package}" NAME)
  set(tree "${CPACK_TOPLEVEL_DIRECTORY}/finish/${name}")
  file(REMOVE_RECURSE "${tree}")
  file(MAKE_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}/finish")
  execute_process(COMMAND "${dpkg_deb}" --raw-extract "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE "${tree}/DEBIAN/postinst" "${tree}/DEBIAN/postrm")

  file(READ "${tree}/DEBIAN/control" control)
  string(STRIP "${control}" control)
  file(WRITE "${tree}/DEBIAN/control" "${control}\nMulti-Arch: same\n")

  if(control MATCHES "(^|\n)Package: ([^\n]*)-dbgsym\n")
    set(library "${CMAKE_MATCH_2}")
    file(MAKE_DIRECTORY "${tree}/usr/share/doc")
    file(CREATE_LINK "${library}" "${tree}/usr/share/doc/${library}-dbgsym" SYMBOLIC)
    file(GLOB_RECURSE debug_files LIST_DIRECTORIES false RELATIVE "${tree}" "${tree}/usr/*")
    list(SORT debug_files)
    set(md5sums "")
    foreach(file IN LISTS debug_files)
      if(NOT IS_SYMLINK "${tree}/${file}")
        file(CHMOD "${tree}/${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
        file(MD5 "${tree}/${file}" sum)
        string(APPEND md5sums "${sum}  ${file}\n")
      endif()
    endforeach()
    file(WRITE "${tree}/DEBIAN/md5sums" "${md5sums}")
  endif()
  file(CHMOD "${tree}/DEBIAN/control" "${tree}/DEBIAN/md5sums"
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  # CPack makes the folders of -dbgsym with the modes the umask gives.
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${tree}/*")
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
      file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
        GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()

  execute_process(COMMAND "${dpkg_deb}" --root-owner-group -Zgzip --build "${tree}" "${package}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()
