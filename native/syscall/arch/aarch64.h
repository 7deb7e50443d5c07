// SPDX-License-Identifier: MIT
// System calls on Linux aarch64, little- or big-endian.
// Entry (uname -m: aarch64 aarch64_be): `svc #0`.
//
// Calling convention: the call number goes in x8 and the arguments in x0,
// x1, x2 (up to x5); `svc #0` returns the result in x0 and preserves every
// other register. aarch64 uses the generic system-call table: write is 64, exit_group 94.
#ifndef SYSOUT_ARCH_AARCH64_H
#define SYSOUT_ARCH_AARCH64_H

#define SYSOUT_NR_write 64
#define SYSOUT_NR_exit_group 94
#define SYSOUT_NR_read 63
#define SYSOUT_NR_openat 56

namespace sysout::detail {

[[gnu::always_inline]] inline long arch_syscall1(long nr, long arg0) {
    register long x8 __asm__("x8") = nr;
    register long x0 __asm__("x0") = arg0;
    __asm__ volatile("svc #0" : "+r"(x0) : "r"(x8) : "memory");
    return x0;
}

[[gnu::always_inline]] inline long arch_syscall3(long nr, long arg0, long arg1, long arg2) {
    register long x8 __asm__("x8") = nr;
    register long x0 __asm__("x0") = arg0;
    register long x1 __asm__("x1") = arg1;
    register long x2 __asm__("x2") = arg2;
    __asm__ volatile("svc #0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2) : "memory");
    return x0;
}

}  // namespace sysout::detail

#endif
