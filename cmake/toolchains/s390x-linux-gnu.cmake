# SPDX-License-Identifier: MIT
# Cross build for Linux on 64-bit IBM Z, big-endian (Debian s390x), with
# Debian's g++-s390x-linux-gnu; the tests run under qemu-user (qemu-s390x).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(SYSOUT_TARGET_TRIPLE s390x-linux-gnu)
set(SYSOUT_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
