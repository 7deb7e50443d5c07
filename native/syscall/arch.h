// Picks the processor's system-call header. A new processor is one new
// file under arch/ that defines SYSOUT_NR_write, SYSOUT_NR_exit_group,
// arch_syscall1 and arch_syscall3 (and, if it has a fast block move,
// SYSOUT_ARCH_BULK_COPY_MIN and arch_copy_forward), and one line here.
#ifndef SYSOUT_ARCH_H
#define SYSOUT_ARCH_H

#if defined(__x86_64__) && !defined(__ILP32__)
#include "arch/x86_64.h"
#elif defined(__aarch64__) && !defined(__ILP32__)
#include "arch/aarch64.h"
#elif defined(__riscv) && __riscv_xlen == 64
#include "arch/riscv64.h"
#else
#error "sysout: no system-call header for this processor"
#endif

#endif
