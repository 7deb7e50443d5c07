// SPDX-License-Identifier: MIT
// Picks the processor's system-call header: the one place in the sources
// that knows which processor the library is built for.
//
// Each arch/<proc>.h holds only system-call facts and defines:
//   SYSOUT_NR_write, SYSOUT_NR_exit_group
//     the library's two system-call numbers, as macros, and
//   SYSOUT_NR_read, SYSOUT_NR_openat
//     those of the example tools, which read (the tests check all four
//     against the toolchain's <sys/syscall.h>);
//   long arch_syscall1(long nr, long arg0)
//   long arch_syscall3(long nr, long arg0, long arg1, long arg2)
//     in namespace sysout::detail, always inline: one system-call
//     instruction with a "memory" clobber (the kernel reads the caller's
//     bytes, so every store to them must be done before it), returning
//     the kernel's result as the library reports it: a count, or a negated
//     error number from -4095 to -1. A processor that signals errors
//     another way (a flag beside a positive number) turns them into that
//     form here;
//   optionally, SYSOUT_ARCH_BULK_COPY_MIN and
//   void arch_bulk_copy(char *d, const char *s, sysout_size_t n)
//   bool arch_bulk_copy_suits(const char *d, const char *s)
//     the processor's own forward block move, which the copy into the
//     buffer uses for a piece of at least that many bytes where the two
//     places suit it;
//   and, only where the compiler's __builtin_trap would call abort (which
//   the library does not have), SYSOUT_ARCH_TRAP(): a statement that stops
//   the process.
// The rest of the library is written against these two numbers and two
// functions. A new processor is one such file, its line below, and its row
// in cmake/processors.txt (compiler, emulator, hardening flags, and what
// the checks of its built files expect); CONTRIBUTING.md says how.
#ifndef SYSOUT_ARCH_H
#define SYSOUT_ARCH_H

#include "sysout.h"

#if defined(__x86_64__)
#  include "arch/x86_64.h"
#elif defined(__aarch64__) && !defined(__ILP32__)
#  include "arch/aarch64.h"
#elif defined(__riscv)
#  include "arch/riscv.h"
#elif defined(__i386__)
#  include "arch/i386.h"
#elif defined(__arm__) && defined(__ARM_EABI__)
#  include "arch/arm.h"
#elif defined(__powerpc__)
#  include "arch/powerpc.h"
#elif defined(__s390x__)
#  include "arch/s390x.h"
#elif defined(__mips__)
#  include "arch/mips.h"
#elif defined(__alpha__)
#  include "arch/alpha.h"
#elif defined(__hppa__) && !defined(__LP64__)
#  include "arch/hppa.h"
#elif defined(__m68k__)
#  include "arch/m68k.h"
#elif defined(__sparc__)
#  include "arch/sparc.h"
#elif defined(__sh__) && defined(__LITTLE_ENDIAN__)
#  include "arch/sh.h"
#elif defined(__loongarch__) && __loongarch_grlen == 64
#  include "arch/loongarch64.h"
#elif defined(__hexagon__)
#  include "arch/hexagon.h"
#else
#  error "sysout: no system-call header for this processor"
#endif

#endif
