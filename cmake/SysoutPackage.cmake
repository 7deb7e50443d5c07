# SPDX-License-Identifier: MIT
# Packages of the install tree, made by `cpack` in the build folder: a
# .tar.gz and a Debian package, sysout_<version>_<arch>.deb. Both carry the
# licence and the changelog, in the places Debian gives them.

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
        # Not released yet: the time of this build (or SOURCE_DATE_EPOCH).
        set(distribution UNRELEASED)
        string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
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

set(doc "${PROJECT_BINARY_DIR}/doc")
sysout_debian_changelog("${PROJECT_SOURCE_DIR}/CHANGELOG.md" "${doc}/changelog")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/CHANGELOG.md")
if(NOT SYSOUT_GZIP)
  message(FATAL_ERROR "gzip not found: the Debian package's changelog is compressed")
endif()
# -n: no name or time stamp inside, so the same text makes the same file.
execute_process(COMMAND "${SYSOUT_GZIP}" -9n -c "${doc}/changelog"
  OUTPUT_FILE "${doc}/changelog.gz" COMMAND_ERROR_IS_FATAL ANY)
install(FILES "${doc}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DOCDIR}"
  RENAME copyright)

set(CPACK_PACKAGE_NAME sysout)
set(CPACK_PACKAGE_VENDOR "the sysout authors")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "sysout is a small library through which a program writes to file
descriptors, buffers its output and ends its process by entering the
kernel directly. It needs no other library at run time, not even the C
library, so programs with and without one can use it.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SYSOUT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
if(CMAKE_CROSSCOMPILING)
  # CPack would name the host's architecture; ask dpkg for the target's.
  execute_process(COMMAND "${CMAKE_C_COMPILER}" -dumpmachine
    OUTPUT_VARIABLE triple OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND dpkg-architecture -qDEB_HOST_ARCH -t "${triple}"
    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
endif()
include(CPack)
