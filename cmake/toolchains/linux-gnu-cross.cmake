# Shared part of the cross toolchain files: Debian's cross compilers for
# CMAKE_SYSTEM_PROCESSOR, the target's own root for libraries and headers,
# and qemu-user to run what CTest runs.
set(CMAKE_SYSTEM_NAME Linux)
set(SYSOUT_TARGET_TRIPLE ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)
set(SYSOUT_TARGET_ROOT /usr/${SYSOUT_TARGET_TRIPLE})
set(CMAKE_C_COMPILER ${SYSOUT_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${SYSOUT_TARGET_TRIPLE}-g++)

# Look for the target's libraries and headers in its own root only.
set(CMAKE_FIND_ROOT_PATH ${SYSOUT_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest runs every test program, the libc-free demo included, under
# emulation; -L points the emulated dynamic loader at the target's root.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CMAKE_SYSTEM_PROCESSOR} -L ${SYSOUT_TARGET_ROOT})
