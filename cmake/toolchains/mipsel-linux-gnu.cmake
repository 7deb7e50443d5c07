# SPDX-License-Identifier: MIT
# Cross build for Linux on 32-bit little-endian mips with the o32 ABI
# (Debian mipsel), with Debian's g++-mipsel-linux-gnu; the tests run under
# qemu-user (qemu-mipsel).
set(CMAKE_SYSTEM_PROCESSOR mips)
set(SYSOUT_TARGET_TRIPLE mipsel-linux-gnu)
set(SYSOUT_QEMU qemu-mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
