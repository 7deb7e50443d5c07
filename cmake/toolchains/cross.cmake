# SPDX-License-Identifier: MIT
# Cross build for the processor that SYSOUT_PROCESSOR names, a row of
# cmake/processors.txt:
#   cmake -S . -B build/mips --toolchain cmake/toolchains/cross.cmake -DSYSOUT_PROCESSOR=mips
# (the preset `port` does the same for SYSOUT_PORT in the environment).
# The row gives the compiler and its target flags, the target's root for
# libraries and headers, and the qemu-user program that CTest runs the tests
# under.
include("${CMAKE_CURRENT_LIST_DIR}/../SysoutProcessors.cmake")
if(NOT SYSOUT_PROCESSOR)
  sysout_processor_names(names)
  list(JOIN names " " names)
  message(FATAL_ERROR "Set SYSOUT_PROCESSOR (or SYSOUT_PORT for the preset) to a row of "
    "cmake/processors.txt: ${names}")
endif()
# CMake reads this file again in each of its test projects, which see only
# the variables named here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SYSOUT_PROCESSOR SYSOUT_COMPILER)
sysout_processor_row(${SYSOUT_PROCESSOR})
# SYSOUT_COMPILER builds the row with another compiler than its own, in
# the compiler column's terms (clang-19 for a GCC row): a user may build the
# sources that way, and each compiler lowers the copy's loads and stores in
# its own way (.ci/run's strict_alignment stage).
if(SYSOUT_COMPILER)
  set(SYSOUT_ROW_compiler ${SYSOUT_COMPILER})
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${SYSOUT_ROW_processor})
set(SYSOUT_TARGET_ROOT /usr/${SYSOUT_ROW_triple})
set(target_flags ${SYSOUT_ROW_flags})
set(row_linker ${SYSOUT_ROW_link_flags})
if(SYSOUT_ROW_compiler MATCHES "^clang(-[0-9]+)?$")
  set(version "${CMAKE_MATCH_1}")
  set(CMAKE_C_COMPILER ${SYSOUT_ROW_compiler})
  set(CMAKE_CXX_COMPILER clang++${version})
  set(CMAKE_C_COMPILER_TARGET ${SYSOUT_ROW_triple})
  set(CMAKE_CXX_COMPILER_TARGET ${SYSOUT_ROW_triple})
  # -fuse-ld=lld tells the driver that the linker is lld (hexagon's driver
  # passes GNU ld's emulation options to any other); --ld-path names it.
  # A row whose processor lld does not know names its own linker instead.
  if(NOT row_linker)
    set(row_linker -fuse-ld=lld --ld-path=ld.lld${version})
  endif()
  foreach(tool AR NM OBJDUMP RANLIB)
    string(TOLOWER ${tool} name)
    set(CMAKE_${tool} llvm-${name}${version})
  endforeach()
elseif(SYSOUT_ROW_compiler MATCHES "^(.+-)?gcc$")
  set(CMAKE_C_COMPILER ${SYSOUT_ROW_compiler})
  set(CMAKE_CXX_COMPILER ${CMAKE_MATCH_1}g++)
else()
  message(FATAL_ERROR "cmake/processors.txt: ${SYSOUT_PROCESSOR}: compiler "
    "'${SYSOUT_ROW_compiler}' is neither <prefix>-gcc nor clang-<version>")
endif()
set(link_flags ${row_linker} ${target_flags})
list(JOIN target_flags " " target_flags)
list(JOIN link_flags " " link_flags)
foreach(lang C CXX)
  set(CMAKE_${lang}_FLAGS_INIT "${target_flags}")
endforeach()
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "${link_flags}")
endforeach()

# Look for the target's libraries and headers in its own root only.
set(CMAKE_FIND_ROOT_PATH ${SYSOUT_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A processor with a C library runs every test program, the libc-free demo
# included, under emulation. -L points the emulated dynamic loader at the
# target's root, and LD_LIBRARY_PATH keeps it there: otherwise it also
# consults the host's loader cache, which lists the host's own 32-bit x86 C
# library (/usr/lib32) ahead of the cross one, and a C library from another
# build than its loader breaks in odd places (a forked child spins).
if(SYSOUT_ROW_tier EQUAL 1 AND SYSOUT_ROW_emulator)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SYSOUT_ROW_emulator} -L ${SYSOUT_TARGET_ROOT}
    -E LD_LIBRARY_PATH=${SYSOUT_TARGET_ROOT}/lib)
elseif(NOT SYSOUT_ROW_tier EQUAL 1)
  # Nothing to link a test program against: CMake's compiler checks stop
  # at an object.
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
endif()
