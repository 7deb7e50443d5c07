# SPDX-License-Identifier: MIT
# Cross build for Linux on 32-bit arm with software floating point (Debian
# armel: ARMv5TE), with Debian's g++-arm-linux-gnueabi; the tests run under
# qemu-user (qemu-arm).
set(CMAKE_SYSTEM_PROCESSOR armv5tel)
set(SYSOUT_TARGET_TRIPLE arm-linux-gnueabi)
set(SYSOUT_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
