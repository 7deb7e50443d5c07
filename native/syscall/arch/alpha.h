// SPDX-License-Identifier: MIT
// System calls on Linux alpha.
// Entry (uname -m: alpha): `callsys`; errors: a3, +errno.
//
// Calling convention: the call number goes in v0 ($0) and the arguments in
// a0, a1, a2 ($16 to $18); `callsys` returns the result in v0. An error is
// not a negative number here: the kernel sets a3 ($19) nonzero and leaves
// the error number, positive, in v0. The functions below negate it, so the
// library sees -errno as on every other processor.
//
// Besides v0 and a3 (written on every call), `callsys` is taken to change
// whatever a call may: t0 to t7 ($1 to $8), the argument registers, a4 to
// t11 ($20 to $25), ra ($26), pv ($27) and at ($28). gp ($29) and sp come
// back unchanged. long is 64 bits wide, as wide as the registers.
#ifndef SYSOUT_ARCH_ALPHA_H
#define SYSOUT_ARCH_ALPHA_H

#define SYSOUT_NR_write 4
#define SYSOUT_NR_exit_group 405
#define SYSOUT_NR_read 3
#define SYSOUT_NR_openat 450

#define SYSOUT_ALPHA_CLOBBERS                                                                      \
  "$1", "$2", "$3", "$4", "$5", "$6", "$7", "$8", "$20", "$21", "$22", "$23", "$24", "$25", "$26", \
      "$27", "$28", "memory"

namespace sysout::detail {

[[gnu::always_inline]] inline long arch_syscall1(long nr, long arg0) {
    register long v0 __asm__("$0") = nr;
    register long a0 __asm__("$16") = arg0;
    register long a3 __asm__("$19");
    __asm__ volatile("callsys"
                     : "+r"(v0), "=r"(a3), "+r"(a0)
                     :
                     : "$17", "$18", SYSOUT_ALPHA_CLOBBERS);
    return a3 != 0 ? -v0 : v0;
}

[[gnu::always_inline]] inline long arch_syscall3(long nr, long arg0, long arg1, long arg2) {
    register long v0 __asm__("$0") = nr;
    register long a0 __asm__("$16") = arg0;
    register long a1 __asm__("$17") = arg1;
    register long a2 __asm__("$18") = arg2;
    register long a3 __asm__("$19");
    __asm__ volatile("callsys"
                     : "+r"(v0), "=r"(a3), "+r"(a0), "+r"(a1), "+r"(a2)
                     :
                     : SYSOUT_ALPHA_CLOBBERS);
    return a3 != 0 ? -v0 : v0;
}

}  // namespace sysout::detail

#undef SYSOUT_ALPHA_CLOBBERS

#endif
