# SPDX-License-Identifier: MIT
# The flag sets shared between targets, each defined once as an INTERFACE
# target that the targets link PRIVATE.

# sysout_freestanding: compile and link a program or library that has no C
# library at all: the library itself, the demos, and the consumer tests that
# build the demo from an install (which take the plain lists).
set(SYSOUT_FREESTANDING_COMPILE_FLAGS
  -ffreestanding -fno-builtin -nostdinc -fno-stack-protector)
set(SYSOUT_FREESTANDING_LINK_FLAGS -nostdlib -Wl,-z,defs)
add_library(sysout_freestanding INTERFACE)
target_compile_options(sysout_freestanding INTERFACE
  ${SYSOUT_FREESTANDING_COMPILE_FLAGS}
  $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>
  # GCC turns byte loops into calls to memcpy, memset and strlen.
  $<$<COMPILE_LANG_AND_ID:C,GNU>:-fno-tree-loop-distribute-patterns>
  $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-fno-tree-loop-distribute-patterns>)
# Instrumented builds take their runtimes from the host, so there the link
# checks are off; nothing linked without a C library is built then.
if(NOT SYSOUT_INSTRUMENTED)
  target_link_options(sysout_freestanding INTERFACE ${SYSOUT_FREESTANDING_LINK_FLAGS})
endif()

# sysout_hardened: the protections that the library, the archive and both
# demos carry.
# - Asynchronous unwind tables, and their index (PT_GNU_EH_FRAME), through
#   which backtraces, profilers and crash reporters pass the library's
#   frames. GCC does not ask the linker for the index in a -static link,
#   and riscv64's GCC makes no tables by default. Exceptions stay off:
#   the tables need no personality routine and nothing at run time.
# - A stack that cannot run code, and full RELRO: everything the loader
#   fills, the PLT's slots included, at load (BIND_NOW) and then read-only.
# - The processor's own flags, from the hardening column of its row in
#   cmake/processors.txt, where the reasons for each are given. A flag
#   that one linker's fault calls for is written gnu-ld:<flag> (or
#   lld:<flag>), and one for the library's own objects alone
#   library:<flag> (SYSOUT_LIBRARY_COMPILE_FLAGS, native/CMakeLists.txt).

# Which linker the compiler links with: gnu-ld, lld, or nothing when it
# says neither. clang links with GNU ld unless told -fuse-ld=lld, as the
# cross toolchain file tells it.
separate_arguments(link_probe UNIX_COMMAND
  "${CMAKE_CXX_COMPILER_ARG1} ${CMAKE_CXX_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS}")
if(CMAKE_CXX_COMPILER_TARGET)
  list(APPEND link_probe "--target=${CMAKE_CXX_COMPILER_TARGET}")
endif()
execute_process(COMMAND "${CMAKE_CXX_COMPILER}" ${link_probe} -Wl,--version
  OUTPUT_VARIABLE linker_version ERROR_QUIET)
if(linker_version MATCHES "(^|\n)GNU ld ")
  set(SYSOUT_LINKER gnu-ld)
elseif(linker_version MATCHES "(^|\n)[^\n]*LLD [0-9]")
  set(SYSOUT_LINKER lld)
else()
  set(SYSOUT_LINKER "")
endif()

set(SYSOUT_HARDENED_COMPILE_FLAGS)
set(SYSOUT_HARDENED_LINK_FLAGS)
set(SYSOUT_LIBRARY_COMPILE_FLAGS)
foreach(flag IN LISTS SYSOUT_ROW_hardening)
  # A file of the tree is named from its top.
  string(REGEX REPLACE ",cmake/" ",${PROJECT_SOURCE_DIR}/cmake/" flag "${flag}")
  if(flag MATCHES "^(gnu-ld|lld):(.+)$")
    if(NOT CMAKE_MATCH_1 STREQUAL SYSOUT_LINKER)
      message(STATUS "${SYSOUT_PROCESSOR}: ${CMAKE_MATCH_2} is for ${CMAKE_MATCH_1}; "
        "the link here is ${SYSOUT_LINKER}'s, without it")
      continue()
    endif()
    set(flag "${CMAKE_MATCH_2}")
  elseif(flag MATCHES "^library:(.+)$")
    list(APPEND SYSOUT_LIBRARY_COMPILE_FLAGS "${CMAKE_MATCH_1}")
    continue()
  endif()
  if(flag MATCHES "^-Wl,")
    list(APPEND SYSOUT_HARDENED_LINK_FLAGS "${flag}")
  else()
    list(APPEND SYSOUT_HARDENED_COMPILE_FLAGS "${flag}")
  endif()
endforeach()
add_library(sysout_hardened INTERFACE)
target_compile_options(sysout_hardened INTERFACE
  -fasynchronous-unwind-tables ${SYSOUT_HARDENED_COMPILE_FLAGS})
# As with the freestanding link checks: off where the host's runtimes come in.
if(NOT SYSOUT_INSTRUMENTED)
  target_link_options(sysout_hardened INTERFACE
    -Wl,--eh-frame-hdr -Wl,-z,noexecstack -Wl,-z,relro -Wl,-z,now ${SYSOUT_HARDENED_LINK_FLAGS})
endif()

# sysout_sanitizers: ASan and UBSan, stopping at the first report, for the
# test-only library, the tests and the fuzzer. Empty unless SYSOUT_SANITIZE.
add_library(sysout_sanitizers INTERFACE)
if(SYSOUT_SANITIZE)
  target_compile_options(sysout_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all)
  target_link_options(sysout_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

# sysout_coverage: gcov's line and branch counters, for the test-only
# library. Atomic updates, since some tests write from several threads at
# once. Empty unless SYSOUT_COVERAGE.
add_library(sysout_coverage INTERFACE)
if(SYSOUT_COVERAGE)
  target_compile_options(sysout_coverage INTERFACE --coverage -fprofile-update=atomic)
  target_link_options(sysout_coverage INTERFACE --coverage)
endif()

# sysout_has_debug_info(<variable>): whether the library's objects get
# debugging information: whether the last -g option of the C++ flags and
# the build type's is any but -g0. Any build type may carry it (Debian's
# None, CXXFLAGS=-g with Release), not only Debug and RelWithDebInfo.
function(sysout_has_debug_info out)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
  separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${type}}")
  list(FILTER flags INCLUDE REGEX "^-g")
  list(POP_BACK flags last)
  if(last AND NOT last STREQUAL "-g0")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()
