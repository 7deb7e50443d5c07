# SPDX-License-Identifier: MIT
# Shared part of the cross toolchain files. Each file sets three facts of
# its processor and includes this one:
#   CMAKE_SYSTEM_PROCESSOR  the processor, as `uname -m` names it there
#   SYSOUT_TARGET_TRIPLE    Debian's triple: the cross compilers' prefix and
#                           the target's root under /usr
#   SYSOUT_QEMU             the qemu-user program that runs its code
# This file adds Debian's cross compilers, the target's own root for
# libraries and headers, and qemu-user to run what CTest runs.
foreach(fact CMAKE_SYSTEM_PROCESSOR SYSOUT_TARGET_TRIPLE SYSOUT_QEMU)
  if(NOT ${fact})
    message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE}: the toolchain file must set ${fact}")
  endif()
endforeach()

set(CMAKE_SYSTEM_NAME Linux)
set(SYSOUT_TARGET_ROOT /usr/${SYSOUT_TARGET_TRIPLE})
set(CMAKE_C_COMPILER ${SYSOUT_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${SYSOUT_TARGET_TRIPLE}-g++)

# Look for the target's libraries and headers in its own root only.
set(CMAKE_FIND_ROOT_PATH ${SYSOUT_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest runs every test program, the libc-free demo included, under
# emulation. -L points the emulated dynamic loader at the target's root,
# and LD_LIBRARY_PATH keeps it there: otherwise it also consults the host's
# loader cache, which lists the host's own 32-bit x86 C library
# (/usr/lib32) ahead of the cross one, and a C library from another build
# than its loader breaks in odd places (a forked child spins).
set(CMAKE_CROSSCOMPILING_EMULATOR ${SYSOUT_QEMU} -L ${SYSOUT_TARGET_ROOT}
  -E LD_LIBRARY_PATH=${SYSOUT_TARGET_ROOT}/lib)
