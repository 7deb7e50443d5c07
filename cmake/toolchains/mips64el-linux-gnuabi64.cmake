# SPDX-License-Identifier: MIT
# Cross build for Linux on 64-bit little-endian mips with the n64 ABI
# (Debian mips64el), with Debian's g++-mips64el-linux-gnuabi64; the tests
# run under qemu-user (qemu-mips64el).
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(SYSOUT_TARGET_TRIPLE mips64el-linux-gnuabi64)
set(SYSOUT_QEMU qemu-mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
