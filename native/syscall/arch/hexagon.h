// SPDX-License-Identifier: MIT
// System calls on Linux hexagon.
// Entry (uname -m: hexagon): `trap0(#1)`.
//
// Calling convention: the call number goes in r6 and the arguments in r0,
// r1, r2 (up to r5); `trap0(#1)` returns the result in r0 and preserves
// every other register. hexagon uses the generic system-call table: write
// is 64, exit_group 94.
#ifndef SYSOUT_ARCH_HEXAGON_H
#define SYSOUT_ARCH_HEXAGON_H

#define SYSOUT_NR_write 64
#define SYSOUT_NR_exit_group 94
#define SYSOUT_NR_read 63
#define SYSOUT_NR_openat 56

namespace sysout::detail {

[[gnu::always_inline]] inline long arch_syscall1(long nr, long arg0) {
    register long r6 __asm__("r6") = nr;
    register long r0 __asm__("r0") = arg0;
    __asm__ volatile("trap0(#1)" : "+r"(r0) : "r"(r6) : "memory");
    return r0;
}

[[gnu::always_inline]] inline long arch_syscall3(long nr, long arg0, long arg1, long arg2) {
    register long r6 __asm__("r6") = nr;
    register long r0 __asm__("r0") = arg0;
    register long r1 __asm__("r1") = arg1;
    register long r2 __asm__("r2") = arg2;
    __asm__ volatile("trap0(#1)" : "+r"(r0) : "r"(r6), "r"(r1), "r"(r2) : "memory");
    return r0;
}

}  // namespace sysout::detail

#endif
