// SPDX-License-Identifier: MIT
// System calls on Linux riscv64 and riscv32.
// Entry (uname -m: riscv64 riscv32): `ecall`.
//
// Calling convention: the call number goes in a7 and the arguments in a0,
// a1, a2 (up to a5); `ecall` returns the result in a0 and preserves every
// other register. Both use the generic system-call table: write is 64, exit_group 94. long
// is as wide as the registers: 64 bits on riscv64, 32 on riscv32.
#ifndef SYSOUT_ARCH_RISCV_H
#define SYSOUT_ARCH_RISCV_H

#define SYSOUT_NR_write 64
#define SYSOUT_NR_exit_group 94
#define SYSOUT_NR_read 63
#define SYSOUT_NR_openat 56

namespace sysout::detail {

[[gnu::always_inline]] inline long arch_syscall1(long nr, long arg0) {
    register long a7 __asm__("a7") = nr;
    register long a0 __asm__("a0") = arg0;
    __asm__ volatile("ecall" : "+r"(a0) : "r"(a7) : "memory");
    return a0;
}

[[gnu::always_inline]] inline long arch_syscall3(long nr, long arg0, long arg1, long arg2) {
    register long a7 __asm__("a7") = nr;
    register long a0 __asm__("a0") = arg0;
    register long a1 __asm__("a1") = arg1;
    register long a2 __asm__("a2") = arg2;
    __asm__ volatile("ecall" : "+r"(a0) : "r"(a7), "r"(a1), "r"(a2) : "memory");
    return a0;
}

}  // namespace sysout::detail

#endif
