# SPDX-License-Identifier: MIT
# Install rules: the library and the archive, the header, a CMake package
# exporting sysout::sysout and sysout::static, and a pkg-config file.
include(CMakePackageConfigHelpers)

set(SYSOUT_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/sysout")

install(TARGETS sysout sysout_static sysout_after_libc EXPORT sysoutTargets
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}")
# A stripped install (cmake --install --strip, and cpack, which sets
# CPACK_STRIP_FILES) strips the library but not the archive: strip that of
# its debugging information only, as Debian does, so that it keeps its
# symbols.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(SYSOUT_INSTALLED_ARCHIVE "${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:sysout_static>")
else()
  set(SYSOUT_INSTALLED_ARCHIVE "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:sysout_static>")
endif()
if(CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug \"\$ENV{DESTDIR}${SYSOUT_INSTALLED_ARCHIVE}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()
install(FILES "${PROJECT_SOURCE_DIR}/include/sysout.h"
  DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")

# The exported target is marked as having no soname, so that consumers
# link it by name and record "libsysout.so", not its installed path.
install(EXPORT sysoutTargets
  NAMESPACE sysout::
  DESTINATION "${SYSOUT_CMAKE_DIR}")
configure_package_config_file(
  "${PROJECT_SOURCE_DIR}/cmake/sysoutConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/sysoutConfig.cmake"
  INSTALL_DESTINATION "${SYSOUT_CMAKE_DIR}")
# Before 1.0 a minor release may change the interface.
write_basic_package_version_file(
  "${PROJECT_BINARY_DIR}/sysoutConfigVersion.cmake"
  VERSION "${PROJECT_VERSION}"
  COMPATIBILITY SameMinorVersion)
install(FILES
  "${PROJECT_BINARY_DIR}/sysoutConfig.cmake"
  "${PROJECT_BINARY_DIR}/sysoutConfigVersion.cmake"
  DESTINATION "${SYSOUT_CMAKE_DIR}")

# The .pc file finds its prefix from its own place, so the install can be
# moved or made with `cmake --install --prefix`.
set(SYSOUT_PC_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(SYSOUT_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  # The prefix seen from the .pc file's folder: one ".." for each folder
  # of SYSOUT_PC_DIR (lib/pkgconfig gives ${pcfiledir}/../..).
  string(REPLACE "/" ";" pc_dir_parts "${SYSOUT_PC_DIR}")
  set(SYSOUT_PC_PREFIX "\${pcfiledir}")
  foreach(part IN LISTS pc_dir_parts)
    string(APPEND SYSOUT_PC_PREFIX "/..")
  endforeach()
endif()
configure_file("${PROJECT_SOURCE_DIR}/cmake/sysout.pc.in" "${PROJECT_BINARY_DIR}/sysout.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/sysout.pc" DESTINATION "${SYSOUT_PC_DIR}")
include(SysoutPackage)
