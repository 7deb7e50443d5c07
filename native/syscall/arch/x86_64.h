// SPDX-License-Identifier: MIT
// System calls on Linux x86-64, and x32 (x86-64 with 32-bit pointers).
// Entry (uname -m: x86_64): `syscall`.
//
// Calling convention: the call number goes in rax and the arguments in rdi,
// rsi, rdx (then r10, r8, r9); the `syscall` instruction returns the result
// in rax and overwrites rcx (the return address) and r11 (the flags).
//
// x32 programs enter the kernel the same way, with bit 30 set in every call
// number, and long, size_t and pointers 32 bits wide. The kernel reads each
// argument register whole, 64 bits, but the x32 calling convention leaves
// bits 32-63 of a 32-bit argument undefined (clang leaves them set where a
// 64-bit value was before), so each argument is widened, zero-extended, to
// 64 bits before it is bound to its register: a count or pointer with a
// stray upper half would make the kernel read past the caller's bytes.
#ifndef SYSOUT_ARCH_X86_64_H
#define SYSOUT_ARCH_X86_64_H

#if defined(__ILP32__)
#  define SYSOUT_NR_write (0x40000000 + 1)
#  define SYSOUT_NR_exit_group (0x40000000 + 231)
#  define SYSOUT_NR_read (0x40000000 + 0)
#  define SYSOUT_NR_openat (0x40000000 + 257)
#else
#  define SYSOUT_NR_write 1
#  define SYSOUT_NR_exit_group 231
#  define SYSOUT_NR_read 0
#  define SYSOUT_NR_openat 257
#endif

namespace sysout::detail {

#if defined(__ILP32__)
typedef unsigned long long arch_register;
#else
typedef long arch_register;
#endif

// An argument as its register holds it (on x86-64 itself, unchanged).
[[gnu::always_inline]] inline arch_register arch_widen(long a) {
#if defined(__ILP32__)
    // GCC takes the upper half of a pointer that it was passed as zero,
    // and would drop the widening of one: the empty asm hides where the
    // value came from.
    __asm__("" : "+r"(a));
#endif
    return static_cast<arch_register>(static_cast<unsigned long>(a));
}

// Only exit_group comes here.
[[gnu::always_inline]] inline long arch_syscall1(long nr, long arg0) {
    register long rax __asm__("rax") = nr;
    register arch_register rdi __asm__("rdi") = arch_widen(arg0);
    __asm__ volatile("syscall" : "+r"(rax) : "r"(rdi) : "rcx", "r11", "memory");
    return rax;
}

[[gnu::always_inline]] inline long arch_syscall3(long nr, long arg0, long arg1, long arg2) {
    register long rax __asm__("rax") = nr;
    register arch_register rdi __asm__("rdi") = arch_widen(arg0);
    register arch_register rsi __asm__("rsi") = arch_widen(arg1);
    register arch_register rdx __asm__("rdx") = arch_widen(arg2);
    __asm__ volatile("syscall" : "+r"(rax) : "r"(rdi), "r"(rsi), "r"(rdx) : "rcx", "r11", "memory");
    return rax;
}

// Long runs of the copy into the buffer go to the processor's own block
// move. `rep movsb` is a forward byte copy by definition (the ABI keeps the
// direction flag clear), and processors with fast string moves (ERMS) run
// it in whole cache lines, faster than any loop of the baseline's 16-byte
// moves. It costs a start-up of some tens of cycles, though: measured on an
// Intel and an AMD server part, it lost to the copy's loop by a third at
// 512 bytes and broke even near 1024. Processors without fast string moves
// start it slower still, so the switch stays at the upper end of that
// range rather than below.
#define SYSOUT_ARCH_BULK_COPY_MIN 1024

// The instruction reads rdi, rsi and rcx whole; on x32 its 32-bit address
// size makes it read edi, esi and ecx, whatever the upper halves hold.
#if defined(__ILP32__)
#  define SYSOUT_ARCH_REP_MOVSB "addr32 rep movsb"
#else
#  define SYSOUT_ARCH_REP_MOVSB "rep movsb"
#endif

// (d is written through by the instruction, which a checker cannot see.)
// NOLINTNEXTLINE(readability-non-const-parameter)
[[gnu::always_inline]] inline void arch_bulk_copy(char *d, const char *s, sysout_size_t n) {
    __asm__ volatile(SYSOUT_ARCH_REP_MOVSB : "+D"(d), "+S"(s), "+c"(n) : : "memory");
}

// Whether the block move suits these two places. Where the source lies 1
// to 31 bytes before the destination, modulo a page, the move's loads
// meet the page offsets of the stores that it has just made, and wait for
// them: measured on an AMD server part (Zen 3), 64 KiB took four times as
// long there as at any other distance, where the copy's own loop took
// about a tenth longer than the move. The distance is tested on each call,
// from the two addresses.
[[gnu::always_inline]] inline bool arch_bulk_copy_suits(const char *d, const char *s) {
    const sysout_size_t behind =
        (reinterpret_cast<sysout_size_t>(d) - reinterpret_cast<sysout_size_t>(s)) & 4095;
    return behind - 1 >= 31;
}

}  // namespace sysout::detail

#endif
