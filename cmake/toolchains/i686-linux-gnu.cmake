# SPDX-License-Identifier: MIT
# Cross build for Linux on i386 (Debian i386), with Debian's g++-i686-linux-
# gnu; the tests run under qemu-user (qemu-i386).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(SYSOUT_TARGET_TRIPLE i686-linux-gnu)
set(SYSOUT_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
