# SPDX-License-Identifier: MIT
# Cross build for Linux on 64-bit little-endian POWER (Debian ppc64el), with
# Debian's g++-powerpc64le-linux-gnu; the tests run under qemu-user (qemu-
# ppc64le).
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(SYSOUT_TARGET_TRIPLE powerpc64le-linux-gnu)
set(SYSOUT_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
