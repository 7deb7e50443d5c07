// SPDX-License-Identifier: MIT
// System calls on Linux m68k.
// Entry (uname -m: m68k): `trap #0`.
//
// Calling convention: the call number goes in d0 and the arguments in d1,
// d2, d3 (then d4, d5, a0); `trap #0` returns the result in d0 and
// preserves every other register.
#ifndef SYSOUT_ARCH_M68K_H
#define SYSOUT_ARCH_M68K_H

#define SYSOUT_NR_write 4
#define SYSOUT_NR_exit_group 247
#define SYSOUT_NR_read 3
#define SYSOUT_NR_openat 288

// clang's __builtin_trap for m68k calls abort; GCC's is `trap #7`, which
// stops the process (SIGILL), and so is this.
#ifdef __clang__
#  define SYSOUT_ARCH_TRAP()       \
    do {                           \
      __asm__ volatile("trap #7"); \
      __builtin_unreachable();     \
    } while (0)
#endif

namespace sysout::detail {

[[gnu::always_inline]] inline long arch_syscall1(long nr, long arg0) {
    register long d0 __asm__("d0") = nr;
    register long d1 __asm__("d1") = arg0;
    __asm__ volatile("trap #0" : "+r"(d0) : "r"(d1) : "memory");
    return d0;
}

[[gnu::always_inline]] inline long arch_syscall3(long nr, long arg0, long arg1, long arg2) {
    register long d0 __asm__("d0") = nr;
    register long d1 __asm__("d1") = arg0;
    register long d2 __asm__("d2") = arg1;
    register long d3 __asm__("d3") = arg2;
    __asm__ volatile("trap #0" : "+r"(d0) : "r"(d1), "r"(d2), "r"(d3) : "memory");
    return d0;
}

}  // namespace sysout::detail

#endif
