// SPDX-License-Identifier: MIT
// System calls on Linux sh (SuperH: sh4, little-endian).
// Entry (uname -m: sh4): `trapa #31`.
//
// Calling convention: the call number goes in r3 and the arguments in r4,
// r5, r6 (then r7, r0, r1); `trapa #31`, the entry for any number of
// arguments, returns the result in r0. Some calls return a second value in
// r1, so r1 is an output too; every other register comes back unchanged.
#ifndef SYSOUT_ARCH_SH_H
#define SYSOUT_ARCH_SH_H

#define SYSOUT_NR_write 4
#define SYSOUT_NR_exit_group 252
#define SYSOUT_NR_read 3
#define SYSOUT_NR_openat 295

// GCC has no trap instruction for sh: its __builtin_trap calls abort. An
// undefined instruction stops the process (SIGILL) instead.
#define SYSOUT_ARCH_TRAP()            \
  do {                                \
    __asm__ volatile(".word 0xfffd"); \
    __builtin_unreachable();          \
  } while (0)

namespace sysout::detail {

[[gnu::always_inline]] inline long arch_syscall1(long nr, long arg0) {
    register long r3 __asm__("r3") = nr;
    register long r4 __asm__("r4") = arg0;
    register long r0 __asm__("r0");
    __asm__ volatile("trapa #31" : "=r"(r0) : "r"(r3), "r"(r4) : "r1", "memory");
    return r0;
}

[[gnu::always_inline]] inline long arch_syscall3(long nr, long arg0, long arg1, long arg2) {
    register long r3 __asm__("r3") = nr;
    register long r4 __asm__("r4") = arg0;
    register long r5 __asm__("r5") = arg1;
    register long r6 __asm__("r6") = arg2;
    register long r0 __asm__("r0");
    __asm__ volatile("trapa #31" : "=r"(r0) : "r"(r3), "r"(r4), "r"(r5), "r"(r6) : "r1", "memory");
    return r0;
}

}  // namespace sysout::detail

#endif
