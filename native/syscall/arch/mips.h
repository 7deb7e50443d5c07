// SPDX-License-Identifier: MIT
// System calls on Linux mips, either byte order, release 2 or 6: the o32,
// n32 and n64 ABIs.
// Entry (uname -m: mips mips64): `syscall`; errors: a3, +errno.
//
// Calling convention: the call number goes in v0 ($2) and the arguments in
// a0, a1, a2 ($4 to $6); `syscall` returns the result in v0. An error is
// not a negative number here: the kernel sets a3 ($7) nonzero and leaves
// the error number, positive, in v0. The functions below negate it, so the
// library sees -errno as on every other processor.
//
// `syscall` may change $1 (at), $3 (v1), $8 to $15, $24, $25 (t9), and hi
// and lo where they exist (release 6 has none); it writes a3 on every call,
// so a3 is an output.
//
// The three ABIs number their system calls from different bases (o32 from
// 4000, n64 from 5000, n32 from 6000). long is 64 bits wide on n64 and 32
// on o32 and n32 (whose registers are 64 bits wide, with every 32-bit value
// held sign-extended, as the kernel reads it).
#ifndef SYSOUT_ARCH_MIPS_H
#define SYSOUT_ARCH_MIPS_H

#if _MIPS_SIM == _ABI64
#  define SYSOUT_NR_write 5001
#  define SYSOUT_NR_exit_group 5205
#  define SYSOUT_NR_read 5000
#  define SYSOUT_NR_openat 5247
#elif _MIPS_SIM == _ABIO32
#  define SYSOUT_NR_write 4004
#  define SYSOUT_NR_exit_group 4246
#  define SYSOUT_NR_read 4003
#  define SYSOUT_NR_openat 4288
#elif _MIPS_SIM == _ABIN32
#  define SYSOUT_NR_write 6001
#  define SYSOUT_NR_exit_group 6205
#  define SYSOUT_NR_read 6000
#  define SYSOUT_NR_openat 6251
#else
#  error "sysout: no system-call numbers for this mips ABI"
#endif

#if __mips_isa_rev >= 6
#  define SYSOUT_MIPS_CLOBBERS \
    "$1", "$3", "$8", "$9", "$10", "$11", "$12", "$13", "$14", "$15", "$24", "$25", "memory"
#else
#  define SYSOUT_MIPS_CLOBBERS                                                                  \
    "$1", "$3", "$8", "$9", "$10", "$11", "$12", "$13", "$14", "$15", "$24", "$25", "hi", "lo", \
        "memory"
#endif

namespace sysout::detail {

[[gnu::always_inline]] inline long arch_syscall1(long nr, long arg0) {
    register long v0 __asm__("$2") = nr;
    register long a0 __asm__("$4") = arg0;
    register long a3 __asm__("$7");
    __asm__ volatile("syscall" : "+r"(v0), "=r"(a3) : "r"(a0) : SYSOUT_MIPS_CLOBBERS);
    return a3 != 0 ? -v0 : v0;
}

[[gnu::always_inline]] inline long arch_syscall3(long nr, long arg0, long arg1, long arg2) {
    register long v0 __asm__("$2") = nr;
    register long a0 __asm__("$4") = arg0;
    register long a1 __asm__("$5") = arg1;
    register long a2 __asm__("$6") = arg2;
    register long a3 __asm__("$7");
    __asm__ volatile("syscall"
                     : "+r"(v0), "=r"(a3)
                     : "r"(a0), "r"(a1), "r"(a2)
                     : SYSOUT_MIPS_CLOBBERS);
    return a3 != 0 ? -v0 : v0;
}

}  // namespace sysout::detail

#undef SYSOUT_MIPS_CLOBBERS

#endif
