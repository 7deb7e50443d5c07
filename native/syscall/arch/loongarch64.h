// SPDX-License-Identifier: MIT
// System calls on Linux loongarch64.
// Entry (uname -m: loongarch64): `syscall 0`.
//
// Calling convention: the call number goes in a7 and the arguments in a0,
// a1, a2 (up to a6); `syscall 0` returns the result in a0. The kernel does
// not restore the temporaries t0 to t8; every other register comes back
// unchanged. loongarch64 uses the generic system-call table: write is 64,
// exit_group 94.
#ifndef SYSOUT_ARCH_LOONGARCH64_H
#define SYSOUT_ARCH_LOONGARCH64_H

#define SYSOUT_NR_write 64
#define SYSOUT_NR_exit_group 94
#define SYSOUT_NR_read 63
#define SYSOUT_NR_openat 56

#define SYSOUT_LOONGARCH_CLOBBERS \
  "$t0", "$t1", "$t2", "$t3", "$t4", "$t5", "$t6", "$t7", "$t8", "memory"

namespace sysout::detail {

[[gnu::always_inline]] inline long arch_syscall1(long nr, long arg0) {
    register long a7 __asm__("$a7") = nr;
    register long a0 __asm__("$a0") = arg0;
    __asm__ volatile("syscall 0" : "+r"(a0) : "r"(a7) : SYSOUT_LOONGARCH_CLOBBERS);
    return a0;
}

[[gnu::always_inline]] inline long arch_syscall3(long nr, long arg0, long arg1, long arg2) {
    register long a7 __asm__("$a7") = nr;
    register long a0 __asm__("$a0") = arg0;
    register long a1 __asm__("$a1") = arg1;
    register long a2 __asm__("$a2") = arg2;
    __asm__ volatile("syscall 0"
                     : "+r"(a0)
                     : "r"(a7), "r"(a1), "r"(a2)
                     : SYSOUT_LOONGARCH_CLOBBERS);
    return a0;
}

}  // namespace sysout::detail

#undef SYSOUT_LOONGARCH_CLOBBERS

#endif
