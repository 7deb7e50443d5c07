// SPDX-License-Identifier: MIT
// System calls on Linux x86-64, and x32 (x86-64 with 32-bit pointers).
//
// Calling convention: the call number goes in rax and the arguments in rdi,
// rsi, rdx (then r10, r8, r9); the `syscall` instruction returns the result
// in rax and overwrites rcx (the return address) and r11 (the flags). A
// result from -4095 to -1 is an error number, negated.
//
// x32 programs enter the kernel the same way, with bit 30 set in every call
// number, and long, size_t and pointers 32 bits wide: each 32-bit value is
// held zero-extended in its 64-bit register, and the kernel reads the low
// 32 bits.
#ifndef SYSOUT_ARCH_X86_64_H
#define SYSOUT_ARCH_X86_64_H

#if defined(__ILP32__)
#  define SYSOUT_NR_write (0x40000000 + 1)
#  define SYSOUT_NR_exit_group (0x40000000 + 231)
#else
#  define SYSOUT_NR_write 1
#  define SYSOUT_NR_exit_group 231
#endif

namespace sysout::detail {

// Only exit_group comes here.
[[gnu::always_inline]] inline long arch_syscall1(long nr, long a0) {
    register long rax __asm__("rax") = nr;
    register long rdi __asm__("rdi") = a0;
    __asm__ volatile("syscall" : "+r"(rax) : "r"(rdi) : "rcx", "r11", "memory");
    return rax;
}

[[gnu::always_inline]] inline long arch_syscall3(long nr, long a0, long a1, long a2) {
    register long rax __asm__("rax") = nr;
    register long rdi __asm__("rdi") = a0;
    register long rsi __asm__("rsi") = a1;
    register long rdx __asm__("rdx") = a2;
    __asm__ volatile("syscall" : "+r"(rax) : "r"(rdi), "r"(rsi), "r"(rdx) : "rcx", "r11", "memory");
    return rax;
}

}  // namespace sysout::detail

#endif
