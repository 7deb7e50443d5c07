// SPDX-License-Identifier: MIT
// System calls on Linux s390x (64-bit, big-endian).
// Entry (uname -m: s390x): `svc 0`.
//
// Calling convention: the call number goes in r1 and the arguments in r2,
// r3, r4 (up to r7); `svc 0` returns the result in r2 and preserves every
// other register. (`svc n` with the number in the instruction works only below 256; r1
// serves for every number.)
#ifndef SYSOUT_ARCH_S390X_H
#define SYSOUT_ARCH_S390X_H

#define SYSOUT_NR_write 4
#define SYSOUT_NR_exit_group 248
#define SYSOUT_NR_read 3
#define SYSOUT_NR_openat 288

namespace sysout::detail {

// "d": a general register (the ones named here).
[[gnu::always_inline]] inline long arch_syscall1(long nr, long arg0) {
    register long r1 __asm__("r1") = nr;
    register long r2 __asm__("r2") = arg0;
    __asm__ volatile("svc 0" : "+d"(r2) : "d"(r1) : "memory");
    return r2;
}

[[gnu::always_inline]] inline long arch_syscall3(long nr, long arg0, long arg1, long arg2) {
    register long r1 __asm__("r1") = nr;
    register long r2 __asm__("r2") = arg0;
    register long r3 __asm__("r3") = arg1;
    register long r4 __asm__("r4") = arg2;
    __asm__ volatile("svc 0" : "+d"(r2) : "d"(r1), "d"(r3), "d"(r4) : "memory");
    return r2;
}

}  // namespace sysout::detail

#endif
