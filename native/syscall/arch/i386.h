// SPDX-License-Identifier: MIT
// System calls on Linux i386.
// Entry (uname -m: i686): `int $0x80`.
//
// Calling convention: the call number goes in eax and the arguments in ebx,
// ecx, edx (then esi, edi, ebp); `int $0x80` returns the result in eax and
// preserves every other register. `int $0x80` is the entry that every i386 kernel (and
// qemu-i386) has; the faster vDSO entry would need the loader's help.
// size_t and long are 32 bits wide here, as wide as the registers, so a
// count reaches the kernel whole.
#ifndef SYSOUT_ARCH_I386_H
#define SYSOUT_ARCH_I386_H

#define SYSOUT_NR_write 4
#define SYSOUT_NR_exit_group 252
#define SYSOUT_NR_read 3
#define SYSOUT_NR_openat 295

namespace sysout::detail {

// ebx is free for operands: GCC and clang keep position-independent code's
// GOT pointer wherever they like, and ebx is no longer reserved for it.
[[gnu::always_inline]] inline long arch_syscall1(long nr, long arg0) {
    long ret = nr;
    __asm__ volatile("int $0x80" : "+a"(ret) : "b"(arg0) : "memory");
    return ret;
}

[[gnu::always_inline]] inline long arch_syscall3(long nr, long arg0, long arg1, long arg2) {
    long ret = nr;
    __asm__ volatile("int $0x80" : "+a"(ret) : "b"(arg0), "c"(arg1), "d"(arg2) : "memory");
    return ret;
}

}  // namespace sysout::detail

#endif
