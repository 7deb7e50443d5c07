// SPDX-License-Identifier: MIT
// System calls on Linux riscv64 and riscv32.
//
// Calling convention: the call number goes in a7 and the arguments in a0,
// a1, a2 (up to a5); `ecall` returns the result in a0 and preserves every
// other register. A result from -4095 to -1 is an error number, negated.
// Both use the generic system-call table: write is 64, exit_group 94. long
// is as wide as the registers: 64 bits on riscv64, 32 on riscv32.
#ifndef SYSOUT_ARCH_RISCV_H
#define SYSOUT_ARCH_RISCV_H

#define SYSOUT_NR_write 64
#define SYSOUT_NR_exit_group 94

namespace sysout::detail {

[[gnu::always_inline]] inline long arch_syscall1(long nr, long a0) {
    register long a7_ __asm__("a7") = nr;
    register long a0_ __asm__("a0") = a0;
    __asm__ volatile("ecall" : "+r"(a0_) : "r"(a7_) : "memory");
    return a0_;
}

[[gnu::always_inline]] inline long arch_syscall3(long nr, long a0, long a1, long a2) {
    register long a7_ __asm__("a7") = nr;
    register long a0_ __asm__("a0") = a0;
    register long a1_ __asm__("a1") = a1;
    register long a2_ __asm__("a2") = a2;
    __asm__ volatile("ecall" : "+r"(a0_) : "r"(a7_), "r"(a1_), "r"(a2_) : "memory");
    return a0_;
}

}  // namespace sysout::detail

#endif
