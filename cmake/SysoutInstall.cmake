# SPDX-License-Identifier: MIT
# Install rules: the library and the archive, the headers, a CMake package
# exporting sysout::sysout, sysout::static and sysout::after_libc, two
# pkg-config modules, the manual pages, the licence and the changelog.
#
# Each file belongs to one of two components, as Debian splits a library:
# `runtime` (the shared library) and `dev` (everything a build needs).
# The Debian packages are always laid out for /usr. A build configured for
# /usr installs that very tree; any other prefix gets its own, relocatable
# tree, and the packages' tree is added beside it, in components of their
# own that only cpack installs.
include(CMakePackageConfigHelpers)

# The packages' names, one per component; SysoutPackage.cmake describes
# them.
set(SYSOUT_RUNTIME_PACKAGE libsysout)
set(SYSOUT_DEV_PACKAGE libsysout-dev)

# Where man/CMakeLists.txt leaves the pages, as man<section>/<page>.
set(SYSOUT_MAN_STAGE "${PROJECT_BINARY_DIR}/man")

# sysout_install_tree(<stage> LIBDIR <dir> RUNTIME <component> DEV <component>
#                     [PACKAGES] [EXCLUDE_FROM_ALL])
#
# One installed tree, its configured files written to <stage> in the build
# folder. LIBDIR is relative to the prefix. PACKAGES lays the tree out as
# the Debian packages are: Debian's folders, the archive always stripped of
# its debugging information, one documentation folder per package, and the
# lintian overrides.
function(sysout_install_tree stage)
  cmake_parse_arguments(PARSE_ARGV 1 arg "PACKAGES;EXCLUDE_FROM_ALL" "LIBDIR;RUNTIME;DEV" "")
  set(runtime COMPONENT ${arg_RUNTIME})
  set(dev COMPONENT ${arg_DEV})
  if(arg_EXCLUDE_FROM_ALL)
    list(APPEND runtime EXCLUDE_FROM_ALL)
    list(APPEND dev EXCLUDE_FROM_ALL)
  endif()
  set(libdir "${arg_LIBDIR}")
  if(arg_PACKAGES)
    set(includedir include)
    set(mandir share/man)
    set(packages ${SYSOUT_RUNTIME_PACKAGE} ${SYSOUT_DEV_PACKAGE})
    set(kinds runtime dev)
  else()
    set(includedir "${CMAKE_INSTALL_INCLUDEDIR}")
    set(mandir "${CMAKE_INSTALL_MANDIR}")
  endif()
  set(cmake_dir "${libdir}/cmake/sysout")
  set(pc_dir "${libdir}/pkgconfig")
  set(export sysoutTargets_${arg_RUNTIME})

  install(TARGETS sysout EXPORT ${export}
    LIBRARY DESTINATION "${libdir}" ${runtime})
  install(TARGETS sysout_static sysout_after_libc EXPORT ${export}
    ARCHIVE DESTINATION "${libdir}" ${dev})
  # Debian ships an archive stripped of its debugging information only, so
  # that it keeps its symbols. The packages' tree always is; another tree
  # in a stripped install (cmake --install --strip).
  if(CMAKE_STRIP)
    if(arg_PACKAGES)
      set(when 1)
    else()
      set(when CMAKE_INSTALL_DO_STRIP)
    endif()
    if(IS_ABSOLUTE "${libdir}")
      set(archive "${libdir}/$<TARGET_FILE_NAME:sysout_static>")
    else()
      set(archive "\${CMAKE_INSTALL_PREFIX}/${libdir}/$<TARGET_FILE_NAME:sysout_static>")
    endif()
    install(CODE "
      if(${when})
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug --enable-deterministic-archives
          \"\$ENV{DESTDIR}${archive}\" COMMAND_ERROR_IS_FATAL ANY)
      endif()" ${dev})
  endif()
  # Every public header, sysout.h and those under sysout/.
  install(DIRECTORY "${PROJECT_SOURCE_DIR}/include/" DESTINATION "${includedir}" ${dev}
    FILES_MATCHING PATTERN "*.h")

  # The exported target is marked as having no soname, so that consumers
  # link it by name and record "libsysout.so", not its installed path.
  install(EXPORT ${export}
    FILE sysoutTargets.cmake
    NAMESPACE sysout::
    DESTINATION "${cmake_dir}" ${dev})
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
    DESTINATION "${cmake_dir}" ${dev})

  # Installed under /usr, the .pc files name their folders plainly, so that
  # pkg-config recognises the system's own and leaves them out of the flags.
  # Anywhere else they find the prefix from their own place, so that the
  # tree can be moved. Which is chosen when the files are installed, since
  # `cmake --install --prefix` may name another prefix than the build's.
  if(IS_ABSOLUTE "${libdir}" OR IS_ABSOLUTE "${includedir}")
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
    foreach(dir libdir includedir)
      if(IS_ABSOLUTE "${${dir}}")
        set(SYSOUT_PC_${dir} "${${dir}}")
      else()
        set(SYSOUT_PC_${dir} "\${prefix}/${${dir}}")
      endif()
    endforeach()
    # sysout.pc links as sysout::sysout; sysout-after-libc.pc as
    # sysout::after_libc, with the C library named first so that its strlen
    # serves the program (see native/CMakeLists.txt).
    foreach(module sysout sysout-after-libc)
      if(module STREQUAL "sysout")
        set(SYSOUT_PC_DESCRIPTION "${PROJECT_DESCRIPTION}")
        set(SYSOUT_PC_LIBS "-lsysout")
      else()
        set(SYSOUT_PC_DESCRIPTION "sysout beside the C library, which comes first and keeps its strlen")
        set(SYSOUT_PC_LIBS "-Wl,-lc -lsysout")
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
      DESTINATION \"${pc_dest}\" TYPE FILE
      PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)" ${dev})

  get_property(pages GLOBAL PROPERTY SYSOUT_MAN_PAGES)
  foreach(page IN LISTS pages)
    string(REGEX MATCH "[0-9][a-z]*$" section "${page}")
    string(REGEX MATCH "^[0-9]" dir "${section}")
    install(FILES "${SYSOUT_MAN_STAGE}/man${dir}/${page}${SYSOUT_MAN_SUFFIX}"
      DESTINATION "${mandir}/man${dir}" ${dev})
  endforeach()

  # The licence and the changelog, where Debian looks for them: in each
  # package's own folder in the packages' tree. Each package may carry
  # lintian overrides, each tag with its reason.
  if(arg_PACKAGES)
    foreach(package kind IN ZIP_LISTS packages kinds)
      set(doc_dir "share/doc/${package}")
      install(FILES "${SYSOUT_DOC_STAGE}/changelog.gz" DESTINATION "${doc_dir}" ${${kind}})
      install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${doc_dir}" RENAME copyright ${${kind}})
      set(overrides "${PROJECT_SOURCE_DIR}/cmake/debian/${package}.lintian-overrides")
      if(EXISTS "${overrides}")
        install(FILES "${overrides}" DESTINATION share/lintian/overrides RENAME ${package} ${${kind}})
      endif()
    endforeach()
  else()
    install(FILES "${SYSOUT_DOC_STAGE}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}" ${runtime})
    install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DOCDIR}" RENAME copyright ${runtime})
  endif()
endfunction()

set(SYSOUT_DOC_STAGE "${PROJECT_BINARY_DIR}/doc")
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr" AND CMAKE_INSTALL_LIBDIR STREQUAL SYSOUT_PACKAGE_LIBDIR)
  sysout_install_tree("${PROJECT_BINARY_DIR}/install" PACKAGES
    LIBDIR "${CMAKE_INSTALL_LIBDIR}" RUNTIME runtime DEV dev)
  set(SYSOUT_PACKAGE_COMPONENTS runtime dev)
else()
  sysout_install_tree("${PROJECT_BINARY_DIR}/install"
    LIBDIR "${CMAKE_INSTALL_LIBDIR}" RUNTIME runtime DEV dev)
  sysout_install_tree("${PROJECT_BINARY_DIR}/package" PACKAGES EXCLUDE_FROM_ALL
    LIBDIR "${SYSOUT_PACKAGE_LIBDIR}" RUNTIME package_runtime DEV package_dev)
  set(SYSOUT_PACKAGE_COMPONENTS package_runtime package_dev)
endif()
include(SysoutPackage)
