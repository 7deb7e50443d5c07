// SPDX-License-Identifier: MIT
// System calls on Linux arm (EABI), for armhf and armel alike.
//
// Calling convention: the call number goes in r7 and the arguments in r0,
// r1, r2 (up to r6); `svc #0` returns the result in r0 and preserves every
// other register. A result from -4095 to -1 is an error number, negated.
// size_t and long are 32 bits wide here, as wide as the registers.
//
// r7 is Thumb-2's frame pointer: at -O0, or with -fno-omit-frame-pointer,
// the compiler refuses to hand it to an operand. So the number goes in any
// register, and the instruction sequence itself parks r7 in ip (r12, which
// a call may clobber anyway), loads the number, enters the kernel and puts
// r7 back. This works in ARM and Thumb code, at every optimisation level.
//
// This file holds the processor's system-call facts; the rest of the
// library is written against these two numbers and two functions.
#ifndef SYSOUT_ARCH_ARM_H
#define SYSOUT_ARCH_ARM_H

#define SYSOUT_NR_write 4
#define SYSOUT_NR_exit_group 248

// The sequence around the kernel entry; the number is operand %[nr].
#define SYSOUT_ARM_SVC "mov ip, r7\n\tmov r7, %[nr]\n\tsvc #0\n\tmov r7, ip"

namespace sysout::detail {

[[gnu::always_inline]] inline long arch_syscall1(long nr, long a0) {
    register long r0 __asm__("r0") = a0;
    __asm__ volatile(SYSOUT_ARM_SVC : "+r"(r0) : [nr] "r"(nr) : "ip", "memory");
    return r0;
}

// "memory": the kernel reads the caller's bytes, so every store to them
// must be done before the instruction.
[[gnu::always_inline]] inline long arch_syscall3(long nr, long a0, long a1,
                                                 long a2) {
    register long r0 __asm__("r0") = a0;
    register long r1 __asm__("r1") = a1;
    register long r2 __asm__("r2") = a2;
    __asm__ volatile(SYSOUT_ARM_SVC
                     : "+r"(r0)
                     : [nr] "r"(nr), "r"(r1), "r"(r2)
                     : "ip", "memory");
    return r0;
}

}  // namespace sysout::detail

#undef SYSOUT_ARM_SVC

#endif
