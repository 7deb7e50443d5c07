// SPDX-License-Identifier: MIT
// System calls on Linux powerpc: ppc64le (ELFv2), ppc64 (big-endian, ELFv1)
// and 32-bit powerpc (big-endian), which enter the kernel alike.
// Entry (uname -m: ppc64le ppc64 ppc): `sc`; errors: cr0.SO, +errno.
//
// Calling convention: the call number goes in r0 and the arguments in r3,
// r4, r5 (up to r8); `sc` returns the result in r3. An error is not a
// negative number here: the kernel sets the summary-overflow bit of cr0 and
// leaves the error number, positive, in r3. The `bns` below skips the
// negation when the bit is clear, so the library sees -errno as on every
// other processor.
//
// `sc` may change r0 and r4 to r12, ctr, xer and cr0 (the registers that a
// call may clobber, less r3, which carries the result). The arguments'
// registers are among them, so they are outputs as well as inputs. long is
// as wide as the registers: 64 bits on ppc64, 32 on powerpc.
#ifndef SYSOUT_ARCH_POWERPC_H
#define SYSOUT_ARCH_POWERPC_H

#define SYSOUT_NR_write 4
#define SYSOUT_NR_exit_group 234
#define SYSOUT_NR_read 3
#define SYSOUT_NR_openat 286

// Enters the kernel and turns cr0.SO plus +errno into -errno.
#define SYSOUT_PPC_SC "sc\n\tbns+ 1f\n\tneg 3, 3\n1:"

namespace sysout::detail {

[[gnu::always_inline]] inline long arch_syscall1(long nr, long arg0) {
    register long r0 __asm__("r0") = nr;
    register long r3 __asm__("r3") = arg0;
    __asm__ volatile(SYSOUT_PPC_SC
                     : "+r"(r0), "+r"(r3)
                     :
                     : "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11", "r12", "ctr", "xer", "cr0",
                       "memory");
    return r3;
}

[[gnu::always_inline]] inline long arch_syscall3(long nr, long arg0, long arg1, long arg2) {
    register long r0 __asm__("r0") = nr;
    register long r3 __asm__("r3") = arg0;
    register long r4 __asm__("r4") = arg1;
    register long r5 __asm__("r5") = arg2;
    __asm__ volatile(SYSOUT_PPC_SC
                     : "+r"(r0), "+r"(r3), "+r"(r4), "+r"(r5)
                     :
                     : "r6", "r7", "r8", "r9", "r10", "r11", "r12", "ctr", "xer", "cr0", "memory");
    return r3;
}

}  // namespace sysout::detail

#undef SYSOUT_PPC_SC

#endif
