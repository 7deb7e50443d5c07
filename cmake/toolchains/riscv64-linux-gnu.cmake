# SPDX-License-Identifier: MIT
# Cross build for Linux on riscv64, with Debian's g++-riscv64-linux-gnu; the
# tests run under qemu-user (qemu-riscv64).
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(SYSOUT_TARGET_TRIPLE riscv64-linux-gnu)
set(SYSOUT_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
