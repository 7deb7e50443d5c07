// SPDX-License-Identifier: MIT
// System calls on Linux mips: mips64el with the n64 ABI, mipsel and mips
// (big-endian) with o32.
//
// Calling convention: the call number goes in v0 ($2) and the arguments in
// a0, a1, a2 ($4 to $6); `syscall` returns the result in v0. An error is
// not a negative number here: the kernel sets a3 ($7) nonzero and leaves
// the error number, positive, in v0. The functions below negate it, so the
// library sees -errno as on every other processor.
//
// `syscall` may change $1 (at), $3 (v1), $8 to $15, $24, $25 (t9), hi and
// lo; it writes a3 on every call, so a3 is an output.
//
// The two ABIs number their system calls from different bases (n64 from
// 5000, o32 from 4000). long is 64 bits wide on n64 and 32 on o32, as wide
// as the registers that carry it in each.
#ifndef SYSOUT_ARCH_MIPS_H
#define SYSOUT_ARCH_MIPS_H

#if _MIPS_SIM == _ABI64
#  define SYSOUT_NR_write 5001
#  define SYSOUT_NR_exit_group 5205
#elif _MIPS_SIM == _ABIO32
#  define SYSOUT_NR_write 4004
#  define SYSOUT_NR_exit_group 4246
#else
#  error "sysout: no system-call numbers for this mips ABI"
#endif

#define SYSOUT_MIPS_CLOBBERS                                                                  \
  "$1", "$3", "$8", "$9", "$10", "$11", "$12", "$13", "$14", "$15", "$24", "$25", "hi", "lo", \
      "memory"

namespace sysout::detail {

[[gnu::always_inline]] inline long arch_syscall1(long nr, long a0) {
    register long v0 __asm__("$2") = nr;
    register long a0_ __asm__("$4") = a0;
    register long a3 __asm__("$7");
    __asm__ volatile("syscall" : "+r"(v0), "=r"(a3) : "r"(a0_) : SYSOUT_MIPS_CLOBBERS);
    return a3 != 0 ? -v0 : v0;
}

[[gnu::always_inline]] inline long arch_syscall3(long nr, long a0, long a1, long a2) {
    register long v0 __asm__("$2") = nr;
    register long a0_ __asm__("$4") = a0;
    register long a1_ __asm__("$5") = a1;
    register long a2_ __asm__("$6") = a2;
    register long a3 __asm__("$7");
    __asm__ volatile("syscall"
                     : "+r"(v0), "=r"(a3)
                     : "r"(a0_), "r"(a1_), "r"(a2_)
                     : SYSOUT_MIPS_CLOBBERS);
    return a3 != 0 ? -v0 : v0;
}

}  // namespace sysout::detail

#undef SYSOUT_MIPS_CLOBBERS

#endif
