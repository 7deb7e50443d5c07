# SPDX-License-Identifier: MIT
# Cross build for Linux on aarch64, with Debian's g++-aarch64-linux-gnu; the
# tests run under qemu-user (qemu-aarch64).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(SYSOUT_TARGET_TRIPLE aarch64-linux-gnu)
set(SYSOUT_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
