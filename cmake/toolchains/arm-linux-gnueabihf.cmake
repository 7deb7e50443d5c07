# SPDX-License-Identifier: MIT
# Cross build for Linux on 32-bit arm with hardware floating point (Debian
# armhf: ARMv7, Thumb-2 code), with Debian's g++-arm-linux-gnueabihf; the
# tests run under qemu-user (qemu-arm).
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(SYSOUT_TARGET_TRIPLE arm-linux-gnueabihf)
set(SYSOUT_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
