// SPDX-License-Identifier: MIT
// System calls on Linux hexagon.
//
// Calling convention: the call number goes in r6 and the arguments in r0,
// r1, r2 (up to r5); `trap0(#1)` returns the result in r0 and preserves
// every other register. A result from -4095 to -1 is an error number,
// negated. hexagon uses the generic system-call table: write is 64,
// exit_group 94.
#ifndef SYSOUT_ARCH_HEXAGON_H
#define SYSOUT_ARCH_HEXAGON_H

#define SYSOUT_NR_write 64
#define SYSOUT_NR_exit_group 94

namespace sysout::detail {

[[gnu::always_inline]] inline long arch_syscall1(long nr, long a0) {
    register long r6 __asm__("r6") = nr;
    register long r0 __asm__("r0") = a0;
    __asm__ volatile("trap0(#1)" : "+r"(r0) : "r"(r6) : "memory");
    return r0;
}

[[gnu::always_inline]] inline long arch_syscall3(long nr, long a0, long a1, long a2) {
    register long r6 __asm__("r6") = nr;
    register long r0 __asm__("r0") = a0;
    register long r1 __asm__("r1") = a1;
    register long r2 __asm__("r2") = a2;
    __asm__ volatile("trap0(#1)" : "+r"(r0) : "r"(r6), "r"(r1), "r"(r2) : "memory");
    return r0;
}

}  // namespace sysout::detail

#endif
