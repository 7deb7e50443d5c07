# SPDX-License-Identifier: MIT
# Install rules: the library and the archive, the headers, a CMake package
# exporting sysout::sysout, sysout::static and sysout::after_libc, two
# pkg-config modules, the manual pages, the licence and the changelog.
# debian/ packages this same tree.
include(CMakePackageConfigHelpers)

set(cmake_dir "${CMAKE_INSTALL_LIBDIR}/cmake/sysout")
set(pc_dir "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
set(stage "${PROJECT_BINARY_DIR}/install")

install(TARGETS sysout EXPORT sysoutTargets
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT runtime)
install(TARGETS sysout_static sysout_after_libc EXPORT sysoutTargets
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT dev)
# A stripped install (cmake --install --strip) strips the archive of its
# debugging information only, so that it keeps its symbols.
if(CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug --enable-deterministic-archives
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:sysout_static>\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT dev)
endif()
# Every public header, sysout.h and those under sysout/.
install(DIRECTORY "${PROJECT_SOURCE_DIR}/include/" DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}" COMPONENT dev
  FILES_MATCHING PATTERN "*.h")

# The exported target is marked as having no soname, so that consumers
# link it by name and record "libsysout.so", not its installed path.
install(EXPORT sysoutTargets
  FILE sysoutTargets.cmake
  NAMESPACE sysout::
  DESTINATION "${cmake_dir}" COMPONENT dev)
configure_package_config_file(
  "${PROJECT_SOURCE_DIR}/cmake/sysoutConfig.cmake.in"
  "${stage}/sysoutConfig.cmake"
  INSTALL_DESTINATION "${cmake_dir}")
# Before 1.0 a minor release may change the interface.
write_basic_package_version_file(
  "${stage}/sysoutConfigVersion.cmake"
  VERSION "${PROJECT_VERSION}"
  COMPATIBILITY SameMinorVersion)
install(FILES "${stage}/sysoutConfig.cmake" "${stage}/sysoutConfigVersion.cmake"
  DESTINATION "${cmake_dir}" COMPONENT dev)

# Installed under /usr, the .pc files name their folders plainly, so that
# pkg-config recognises the system's own and leaves them out of the flags.
# Anywhere else they find the prefix from their own place, so that the
# tree can be moved. Which is chosen when the files are installed, since
# `cmake --install --prefix` may name another prefix than the build's.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(variants fixed)
else()
  set(variants usr relocatable)
endif()
foreach(variant IN LISTS variants)
  if(variant STREQUAL "fixed")
    set(SYSOUT_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  elseif(variant STREQUAL "usr")
    set(SYSOUT_PC_PREFIX /usr)
  else()
    # The prefix seen from the .pc file's folder: one ".." for each of its
    # folders (lib/pkgconfig gives ${pcfiledir}/../..).
    string(REPLACE "/" ";" pc_dir_parts "${pc_dir}")
    set(SYSOUT_PC_PREFIX "\${pcfiledir}")
    foreach(part IN LISTS pc_dir_parts)
      string(APPEND SYSOUT_PC_PREFIX "/..")
    endforeach()
  endif()
  foreach(dir LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
      set(SYSOUT_PC_${dir} "${CMAKE_INSTALL_${dir}}")
    else()
      set(SYSOUT_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
    endif()
  endforeach()
  # sysout.pc links as sysout::sysout; sysout-after-libc.pc as
  # sysout::after_libc, with the C library named first so that its strlen
  # serves the program (see native/CMakeLists.txt). Meson replaces a
  # pkg-config -lsysout by the path of the file it finds, which a library
  # without a soname makes the program need by that path: sysout-meson.pc
  # hands both flags to the linker alone. It cannot serve everyone: CMake's
  # pkg_check_modules puts -Wl, flags before the objects, where the linker
  # has nothing yet to resolve against the library.
  foreach(module sysout sysout-after-libc sysout-meson)
    if(module STREQUAL "sysout")
      set(SYSOUT_PC_DESCRIPTION "${PROJECT_DESCRIPTION}")
      set(SYSOUT_PC_LIBS "-L\${libdir} -lsysout")
    elseif(module STREQUAL "sysout-after-libc")
      set(SYSOUT_PC_DESCRIPTION "sysout beside the C library, which comes first and keeps its strlen")
      set(SYSOUT_PC_LIBS "-L\${libdir} -Wl,-lc -lsysout")
    else()
      set(SYSOUT_PC_DESCRIPTION "sysout for Meson, linked by name")
      set(SYSOUT_PC_LIBS "-Wl,-L\${libdir} -Wl,-lsysout")
    endif()
    configure_file("${PROJECT_SOURCE_DIR}/cmake/sysout.pc.in" "${stage}/${variant}/${module}.pc" @ONLY)
  endforeach()
endforeach()
if(variants STREQUAL "fixed")
  set(choose "set(variant fixed)")
  set(pc_dest "${pc_dir}")
else()
  set(choose "if(CMAKE_INSTALL_PREFIX MATCHES \"^/usr/?$\")
      set(variant usr)
    else()
      set(variant relocatable)
    endif()")
  set(pc_dest "\${CMAKE_INSTALL_PREFIX}/${pc_dir}")
endif()
install(CODE "
  ${choose}
  file(INSTALL \"${stage}/\${variant}/sysout.pc\" \"${stage}/\${variant}/sysout-after-libc.pc\"
    \"${stage}/\${variant}/sysout-meson.pc\"
    DESTINATION \"${pc_dest}\" TYPE FILE
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)" COMPONENT dev)

get_property(pages GLOBAL PROPERTY SYSOUT_MAN_PAGES)
foreach(page IN LISTS pages)
  string(REGEX MATCH "[0-9][a-z]*$" section "${page}")
  string(REGEX MATCH "^[0-9]" dir "${section}")
  install(FILES "${PROJECT_BINARY_DIR}/man/man${dir}/${page}${SYSOUT_MAN_SUFFIX}"
    DESTINATION "${CMAKE_INSTALL_MANDIR}/man${dir}" COMPONENT dev)
endforeach()

install(FILES "${PROJECT_SOURCE_DIR}/CHANGELOG.md" DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT runtime)
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DOCDIR}" RENAME copyright COMPONENT runtime)
