# SPDX-License-Identifier: MIT
# The flag sets shared between targets, each defined once as an INTERFACE
# target that the targets link PRIVATE.

# sysout_freestanding: compile and link a program or library that has no C
# library at all: the library itself, the demos, and the consumer tests that
# build the demo from an install (which take the plain lists).
set(SYSOUT_FREESTANDING_COMPILE_FLAGS
  -ffreestanding -fno-builtin -nostdinc -fno-stack-protector)
set(SYSOUT_FREESTANDING_LINK_FLAGS -nostdlib -Wl,-z,defs)
add_library(sysout_freestanding INTERFACE)
target_compile_options(sysout_freestanding INTERFACE
  ${SYSOUT_FREESTANDING_COMPILE_FLAGS}
  $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>
  # GCC turns byte loops into calls to memcpy, memset and strlen.
  $<$<COMPILE_LANG_AND_ID:C,GNU>:-fno-tree-loop-distribute-patterns>
  $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-fno-tree-loop-distribute-patterns>)
# Instrumented builds take their runtimes from the host, so there the link
# checks are off; nothing linked without a C library is built then.
if(NOT SYSOUT_INSTRUMENTED)
  target_link_options(sysout_freestanding INTERFACE ${SYSOUT_FREESTANDING_LINK_FLAGS})
endif()

# sysout_hardened: the protections that the library, the archive and both
# demos carry.
# - Asynchronous unwind tables, and their index (PT_GNU_EH_FRAME), through
#   which backtraces, profilers and crash reporters pass the library's
#   frames. GCC does not ask the linker for the index in a -static link,
#   and riscv64's GCC makes no tables by default. Exceptions stay off:
#   the tables need no personality routine and nothing at run time.
# - A stack that cannot run code, and full RELRO: everything the loader
#   fills, the PLT's slots included, at load (BIND_NOW) and then read-only.
# - The processor's control-flow marks, below.
#
# What each processor (CMAKE_SYSTEM_PROCESSOR) adds; one without an entry
# adds nothing. riscv64 has no control-flow marks that GCC 12 or clang 14
# make.
# - x86_64: IBT and SHSTK. Every function that an indirect call may reach
#   starts with endbr64, and the objects carry both features in their GNU
#   property note. The linker keeps a feature only if every object has it,
#   and a library without them turns both off in every process that loads
#   it, so an object without the marks fails the link.
# - aarch64: BTI and PAC: landing pads, and signed return addresses.
# - armv7l, armv5tel (arm EABI): every function's unwind entry names one
#   of the personality routines __aeabi_unwind_cpp_pr0 to pr2, only so that
#   a static link with the C runtime pulls it in; an unwinder walking the
#   tables uses its own. The assembler defines the three names locally in
#   each object, so that nothing is left undefined and nothing more is
#   exported.
# - riscv64: binutils 2.40's default linker script places .got, which holds
#   the PLT's slots, after the end of RELRO; this script fragment moves it
#   in, next to .dynamic.
set(SYSOUT_HARDENED_COMPILE_FLAGS_x86_64 -fcf-protection=full)
set(SYSOUT_HARDENED_LINK_FLAGS_x86_64 -Wl,-z,cet-report=error)
set(SYSOUT_HARDENED_COMPILE_FLAGS_aarch64 -mbranch-protection=standard)
set(SYSOUT_HARDENED_COMPILE_FLAGS_armv7l
  -Wa,--defsym,__aeabi_unwind_cpp_pr0=0 -Wa,--defsym,__aeabi_unwind_cpp_pr1=0
  -Wa,--defsym,__aeabi_unwind_cpp_pr2=0)
set(SYSOUT_HARDENED_COMPILE_FLAGS_armv5tel ${SYSOUT_HARDENED_COMPILE_FLAGS_armv7l})
set(SYSOUT_HARDENED_LINK_FLAGS_riscv64 "-Wl,-T,${CMAKE_CURRENT_LIST_DIR}/riscv64-got-in-relro.ld")
add_library(sysout_hardened INTERFACE)
target_compile_options(sysout_hardened INTERFACE
  -fasynchronous-unwind-tables ${SYSOUT_HARDENED_COMPILE_FLAGS_${CMAKE_SYSTEM_PROCESSOR}})
# As with the freestanding link checks: off where the host's runtimes come in.
if(NOT SYSOUT_INSTRUMENTED)
  target_link_options(sysout_hardened INTERFACE
    -Wl,--eh-frame-hdr -Wl,-z,noexecstack -Wl,-z,relro -Wl,-z,now
    ${SYSOUT_HARDENED_LINK_FLAGS_${CMAKE_SYSTEM_PROCESSOR}})
endif()

# sysout_sanitizers: ASan and UBSan, stopping at the first report, for the
# test-only library, the tests and the fuzzer. Empty unless SYSOUT_SANITIZE.
add_library(sysout_sanitizers INTERFACE)
if(SYSOUT_SANITIZE)
  target_compile_options(sysout_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all)
  target_link_options(sysout_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

# sysout_coverage: gcov's line and branch counters, for the test-only
# library. Atomic updates, since some tests write from several threads at
# once. Empty unless SYSOUT_COVERAGE.
add_library(sysout_coverage INTERFACE)
if(SYSOUT_COVERAGE)
  target_compile_options(sysout_coverage INTERFACE --coverage -fprofile-update=atomic)
  target_link_options(sysout_coverage INTERFACE --coverage)
endif()
