# The flag sets shared between targets, each defined once as an INTERFACE
# target that the targets link PRIVATE.

# sysout_freestanding: compile and link a program or library that has no C
# library at all: the library itself, the demo, and the consumer test that
# builds the demo from pkg-config's flags (which takes the plain lists).
set(SYSOUT_FREESTANDING_COMPILE_FLAGS
  -ffreestanding -fno-builtin -nostdinc -fno-stack-protector
  -fno-asynchronous-unwind-tables -fno-unwind-tables)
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
if(NOT SYSOUT_SANITIZE AND NOT SYSOUT_BUILD_FUZZER)
  target_link_options(sysout_freestanding INTERFACE ${SYSOUT_FREESTANDING_LINK_FLAGS})
endif()

# sysout_sanitizers: ASan and UBSan, stopping at the first report, for the
# test-only library, the tests and the fuzzer. Empty unless SYSOUT_SANITIZE.
add_library(sysout_sanitizers INTERFACE)
if(SYSOUT_SANITIZE)
  target_compile_options(sysout_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all)
  target_link_options(sysout_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
