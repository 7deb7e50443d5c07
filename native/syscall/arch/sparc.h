// SPDX-License-Identifier: MIT
// System calls on Linux sparc: sparc64, and 32-bit sparc (v8plus on a
// 64-bit kernel, or v8), whose programs number their calls alike.
// Entry (uname -m: sparc64): `ta 0x6d`; errors: carry (xcc), +errno.
// Entry (uname -m: sparc): `t 0x10`; errors: carry (icc), +errno.
//
// Calling convention: the call number goes in g1 and the arguments in o0,
// o1, o2 (up to o5); the trap returns the result in o0. sparc64 traps with
// `ta 0x6d`, 32-bit programs with `t 0x10`. An error is not a negative
// number here: the kernel sets the carry flag (of xcc for sparc64, of icc
// for 32-bit programs) and leaves the error number, positive, in o0. The
// branch below skips the negation when carry is clear, so the library sees
// -errno as on every other processor.
//
// Some calls return a second value in o1, so o1 is an output too; the
// condition codes change. The kernel restores every other register,
// register windows included. long is as wide as a program's registers: 64
// bits on sparc64, 32 for 32-bit programs. (sparc64 keeps its stack
// pointer 2047 bytes below the stack, which concerns the kernel and the
// compiler but neither function here.)
#ifndef SYSOUT_ARCH_SPARC_H
#define SYSOUT_ARCH_SPARC_H

#define SYSOUT_NR_write 4
#define SYSOUT_NR_exit_group 188
#define SYSOUT_NR_read 3
#define SYSOUT_NR_openat 284

// Enters the kernel and turns carry plus +errno into -errno.
// (v8plus, a v9 processor running 32-bit code, has the predicted branch;
// using it marks the object v8plus, as the compiler's own code does.)
#if defined(__arch64__)
#  define SYSOUT_SPARC_TRAP "ta 0x6d\n\tbcc,pt %%xcc, 1f\n\tnop\n\tneg %%o0\n1:"
#elif defined(__sparc_v9__)
#  define SYSOUT_SPARC_TRAP "t 0x10\n\tbcc,pt %%icc, 1f\n\tnop\n\tneg %%o0\n1:"
#else
#  define SYSOUT_SPARC_TRAP "t 0x10\n\tbcc 1f\n\tnop\n\tneg %%o0\n1:"
#endif

namespace sysout::detail {

[[gnu::always_inline]] inline long arch_syscall1(long nr, long arg0) {
    register long g1 __asm__("g1") = nr;
    register long o0 __asm__("o0") = arg0;
    __asm__ volatile(SYSOUT_SPARC_TRAP : "+r"(o0) : "r"(g1) : "o1", "cc", "memory");
    return o0;
}

[[gnu::always_inline]] inline long arch_syscall3(long nr, long arg0, long arg1, long arg2) {
    register long g1 __asm__("g1") = nr;
    register long o0 __asm__("o0") = arg0;
    register long o1 __asm__("o1") = arg1;
    register long o2 __asm__("o2") = arg2;
    __asm__ volatile(SYSOUT_SPARC_TRAP : "+r"(o0), "+r"(o1) : "r"(g1), "r"(o2) : "cc", "memory");
    return o0;
}

}  // namespace sysout::detail

#undef SYSOUT_SPARC_TRAP

#endif
