// SPDX-License-Identifier: MIT
// System calls on Linux arm (EABI), for armhf and armel alike, and for
// big-endian arm (BE8: data big-endian, code little-endian).
// Entry (uname -m: armv7l armv5tel armv7b): `svc #0`.
//
// Calling convention: the call number goes in r7 and the arguments in r0,
// r1, r2 (up to r6); `svc #0` returns the result in r0 and preserves every
// other register. size_t and long are 32 bits wide here, as wide as the registers.
//
// The library is built as ARM code (-marm), even where the compiler makes
// Thumb-2 by default (armhf). Thumb-2 code keeps its frame pointer in r7:
// at -O0 or with -fno-omit-frame-pointer the compiler refuses r7 to an
// operand (and code that swapped the number into r7 around `svc` anyway
// would hand an unwinder that samples the blocked call, a profiler or a
// crash reporter, a frame pointer of 4). ARM code keeps it in r11. Thumb
// code without a frame pointer may bind r7 as well; with one, binding it
// fails to compile rather than misleading an unwinder. Callers in Thumb
// code reach these functions as they reach any ARM function.
#ifndef SYSOUT_ARCH_ARM_H
#define SYSOUT_ARCH_ARM_H

#define SYSOUT_NR_write 4
#define SYSOUT_NR_exit_group 248
#define SYSOUT_NR_read 3
#define SYSOUT_NR_openat 322

namespace sysout::detail {

[[gnu::always_inline]] inline long arch_syscall1(long nr, long arg0) {
    register long r7 __asm__("r7") = nr;
    register long r0 __asm__("r0") = arg0;
    __asm__ volatile("svc #0" : "+r"(r0) : "r"(r7) : "memory");
    return r0;
}

[[gnu::always_inline]] inline long arch_syscall3(long nr, long arg0, long arg1, long arg2) {
    register long r7 __asm__("r7") = nr;
    register long r0 __asm__("r0") = arg0;
    register long r1 __asm__("r1") = arg1;
    register long r2 __asm__("r2") = arg2;
    __asm__ volatile("svc #0" : "+r"(r0) : "r"(r7), "r"(r1), "r"(r2) : "memory");
    return r0;
}

}  // namespace sysout::detail

#endif
