// SPDX-License-Identifier: MIT
// System calls on Linux hppa (PA-RISC, 32-bit).
// Entry (uname -m: parisc): `ble 0x100(%sr2, %r0)`.
//
// Calling convention: the call number goes in r20 and the arguments in
// r26, r25, r24 (then r23 to r21); a branch to the kernel's gateway page,
// `ble 0x100(%sr2, %r0)`, enters the kernel and puts the return address
// in r31. The instruction after the branch (its delay slot) runs before
// the kernel does, so it is a nop here. The result comes back in r28.
//
// Besides r28 and r31 the kernel is taken to change whatever a call may:
// r1, r2 (rp), r20 to r26 and r29. r19, which position-independent code
// keeps its linkage table in (and which the compiler will not let an asm
// statement clobber there), r27 (dp) and r30 (sp) come back unchanged.
#ifndef SYSOUT_ARCH_HPPA_H
#define SYSOUT_ARCH_HPPA_H

#define SYSOUT_NR_write 4
#define SYSOUT_NR_exit_group 222
#define SYSOUT_NR_read 3
#define SYSOUT_NR_openat 275

#define SYSOUT_HPPA_GATEWAY "ble 0x100(%%sr2, %%r0)\n\tnop"
#define SYSOUT_HPPA_CLOBBERS "r1", "r2", "r21", "r22", "r23", "r29", "r31", "memory"

namespace sysout::detail {

[[gnu::always_inline]] inline long arch_syscall1(long nr, long arg0) {
    register long r20 __asm__("r20") = nr;
    register long r26 __asm__("r26") = arg0;
    register long r28 __asm__("r28");
    __asm__ volatile(SYSOUT_HPPA_GATEWAY
                     : "=r"(r28), "+r"(r20), "+r"(r26)
                     :
                     : "r24", "r25", SYSOUT_HPPA_CLOBBERS);
    return r28;
}

[[gnu::always_inline]] inline long arch_syscall3(long nr, long arg0, long arg1, long arg2) {
    register long r20 __asm__("r20") = nr;
    register long r26 __asm__("r26") = arg0;
    register long r25 __asm__("r25") = arg1;
    register long r24 __asm__("r24") = arg2;
    register long r28 __asm__("r28");
    __asm__ volatile(SYSOUT_HPPA_GATEWAY
                     : "=r"(r28), "+r"(r20), "+r"(r26), "+r"(r25), "+r"(r24)
                     :
                     : SYSOUT_HPPA_CLOBBERS);
    return r28;
}

}  // namespace sysout::detail

#undef SYSOUT_HPPA_GATEWAY
#undef SYSOUT_HPPA_CLOBBERS

#endif
