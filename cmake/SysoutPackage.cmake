# SPDX-License-Identifier: MIT
# Packages, made by `cpack` in the build folder: a .tar.gz of the install
# tree, and the Debian packages libsysout, libsysout-dev and
# libsysout-dbgsym, always laid out for /usr (see SysoutInstall.cmake).

set(SYSOUT_PACKAGE_MAINTAINER "the sysout authors <sysout@example.org>"
  CACHE STRING "Maintainer named in the Debian package and its changelog")

# Debian's copyright file, and its changelog: a native package's must be in
# Debian's own format, compressed, so CHANGELOG.md is converted, one entry
# per release.
function(sysout_debian_changelog markdown out)
  file(READ "${markdown}" text)
  set(result "")
  set(entry_open FALSE)
  while(NOT text STREQUAL "")
    string(FIND "${text}" "\n" eol)
    if(eol EQUAL -1)
      set(line "${text}")
      set(text "")
    else()
      string(SUBSTRING "${text}" 0 ${eol} line)
      math(EXPR eol "${eol} + 1")
      string(SUBSTRING "${text}" ${eol} -1 text)
    endif()
    if(line MATCHES "^## \\[([0-9.]+)\\] - (.*)$")
      set(version "${CMAKE_MATCH_1}")
      set(when "${CMAKE_MATCH_2}")
      if(entry_open)
        string(APPEND result "\n -- ${SYSOUT_PACKAGE_MAINTAINER}  ${date}\n\n")
      endif()
      if(when MATCHES "^[0-9]+-[0-9]+-[0-9]+$")
        set(distribution unstable)
        execute_process(COMMAND date -u -R -d "${when} 00:00:00"
          OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      else()
        # Not released yet: the packages' own time (below).
        set(distribution UNRELEASED)
        execute_process(COMMAND date -u -R -d "@${SYSOUT_SOURCE_DATE_EPOCH}"
          OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      endif()
      string(APPEND result "sysout (${version}) ${distribution}; urgency=medium\n")
      set(entry_open TRUE)
    elseif(NOT entry_open)
      # The preamble, before the first release.
    elseif(line MATCHES "^### (.*)$")
      string(APPEND result "\n  * ${CMAKE_MATCH_1}:\n")
    elseif(line MATCHES "^- (.*)$")
      string(APPEND result "    - ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^  +(.*)$")
      string(APPEND result "      ${CMAKE_MATCH_1}\n")
    endif()
  endwhile()
  if(entry_open)
    string(APPEND result "\n -- ${SYSOUT_PACKAGE_MAINTAINER}  ${date}\n")
  endif()
  file(WRITE "${out}" "${result}")
endfunction()

# The time that the packages give their files, and an unreleased version
# its changelog entry: SOURCE_DATE_EPOCH, or else the time of the last
# commit, so that two builds of one commit make the same packages. (The
# packages of amd64 and i386 share the changelog, which must be the same
# in both for them to install side by side.)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(SYSOUT_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git -C "${PROJECT_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE SYSOUT_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT SYSOUT_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    string(TIMESTAMP SYSOUT_SOURCE_DATE_EPOCH "%s" UTC)
  endif()
endif()
sysout_debian_changelog("${PROJECT_SOURCE_DIR}/CHANGELOG.md" "${SYSOUT_DOC_STAGE}/changelog")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/CHANGELOG.md")
if(NOT SYSOUT_GZIP)
  message(FATAL_ERROR "gzip not found: the Debian package's changelog is compressed")
endif()
# -n: no name or time stamp inside, so the same text makes the same file.
execute_process(COMMAND "${SYSOUT_GZIP}" -9n -c "${SYSOUT_DOC_STAGE}/changelog"
  OUTPUT_FILE "${SYSOUT_DOC_STAGE}/changelog.gz" COMMAND_ERROR_IS_FATAL ANY)

set(CPACK_PACKAGE_NAME sysout)
set(CPACK_PACKAGE_VENDOR "the sysout authors")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
# Settings for one generator at a time (the .tar.gz is stripped; the
# Debian packages' debugging information goes into -dbgsym instead).
configure_file("${PROJECT_SOURCE_DIR}/cmake/SysoutCPackOptions.cmake.in"
  "${PROJECT_BINARY_DIR}/SysoutCPackOptions.cmake" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/SysoutCPackOptions.cmake")

# The Debian packages, one per component, as Debian splits a library:
# libsysout, the shared library alone, and libsysout-dev, what a build
# needs, which depends on the libsysout of the same version. CPack adds
# libsysout-dbgsym, which holds the library's debugging information.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${SYSOUT_PACKAGE_COMPONENTS})
list(GET SYSOUT_PACKAGE_COMPONENTS 0 runtime)
list(GET SYSOUT_PACKAGE_COMPONENTS 1 dev)
string(TOUPPER "${runtime}" runtime)
string(TOUPPER "${dev}" dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SYSOUT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SOURCE sysout)
# Debugging information goes into libsysout-dbgsym, in a build that has it.
if(CMAKE_BUILD_TYPE MATCHES "^(Debug|RelWithDebInfo)$")
  set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
endif()
# What CPack cannot write, among it Multi-Arch: same (every file that the
# packages of two architectures share is the same, so amd64 and i386
# install side by side).
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/SysoutDebianFinish.cmake")
set(description_body "sysout is a small library through which a program writes to file
descriptors, buffers its output and ends its process by entering the
kernel directly. It needs no other library at run time, not even the C
library, so programs with and without one can use it.")
set(CPACK_DEBIAN_${runtime}_PACKAGE_NAME ${SYSOUT_RUNTIME_PACKAGE})
set(CPACK_DEBIAN_${runtime}_PACKAGE_SECTION libs)
# CPack begins each description with the project's as its summary.
set(CPACK_DEBIAN_${runtime}_DESCRIPTION "${description_body}

This package holds the shared library.")
set(CPACK_DEBIAN_${dev}_PACKAGE_NAME ${SYSOUT_DEV_PACKAGE})
set(CPACK_DEBIAN_${dev}_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_${dev}_PACKAGE_DEPENDS "${SYSOUT_RUNTIME_PACKAGE} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_${dev}_DESCRIPTION "${description_body}

This package holds the header, the static archive, the CMake package,
the pkg-config modules and the manual pages.")

# The runtime package's control files.
# - symbols: what dpkg-shlibdeps reads to give a program linked with
#   -lsysout its dependency on this package. The library has no soname,
#   so dpkg-shlibdeps would take it for a private library, but it reads a
#   symbols file first, and matches the file's first line against the
#   program's NEEDED entry: `libsysout.so`, as a link by name records.
#   Each export dates from the first release of this minor version, since
#   before 1.0 a minor release may change the interface.
# - triggers: the loader's cache is rebuilt once dpkg has installed the
#   library (ldconfig, which libc-bin runs).
set(SYSOUT_SYMBOLS_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0")
set(control "${PROJECT_BINARY_DIR}/debian")
configure_file("${PROJECT_SOURCE_DIR}/cmake/debian/libsysout.symbols.in" "${control}/symbols" @ONLY)
file(WRITE "${control}/triggers" "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_${runtime}_PACKAGE_CONTROL_EXTRA "${control}/symbols" "${control}/triggers")
set(CPACK_DEBIAN_${runtime}_PACKAGE_CONTROL_STRICT_PERMISSION ON)

if(CMAKE_CROSSCOMPILING)
  # CPack would name the host's architecture; ask dpkg for the target's.
  execute_process(COMMAND "${CMAKE_C_COMPILER}" -dumpmachine
    OUTPUT_VARIABLE triple OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND dpkg-architecture -qDEB_HOST_ARCH -t "${triple}"
    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
endif()
include(CPack)
