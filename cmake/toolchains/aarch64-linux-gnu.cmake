# Cross build for Linux on aarch64 with Debian's cross compilers
# (g++-aarch64-linux-gnu); the tests run under qemu-user (qemu-aarch64).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(SYSOUT_TARGET_ROOT /usr/aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Look for the target's libraries and headers in its own root only.
set(CMAKE_FIND_ROOT_PATH ${SYSOUT_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest runs every test program, the libc-free demo included, under
# emulation; -L points the emulated dynamic loader at the target's root.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${SYSOUT_TARGET_ROOT})
