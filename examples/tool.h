// SPDX-License-Identifier: MIT
// What the example tools need beyond sysout, which writes and nothing
// else: reading, opening a file, writing every byte of a piece directly,
// and a message on standard error. The system calls go through the
// library's own per-processor entry (native/syscall/arch.h), which also
// turns each processor's error convention into a negated error number.
#ifndef SYSOUT_EXAMPLE_TOOL_H
#define SYSOUT_EXAMPLE_TOOL_H

#include <sysout.h>
#include <sysout/format.h>

#include "../native/syscall/arch.h"

namespace tool {

// read is one below write in every processor's table here; openat has a
// number of its own (from each processor's <asm/unistd.h>).
constexpr long nr_read = SYSOUT_NR_write - 1;
#if defined(__x86_64__)
constexpr long nr_openat = nr_read + 257;  // x32's numbers carry its bit, as read's does
#elif defined(__i386__) || defined(__sh__)
constexpr long nr_openat = 295;
#elif defined(__aarch64__) || defined(__riscv) || defined(__loongarch__) || defined(__hexagon__)
constexpr long nr_openat = 56;
#elif defined(__arm__)
constexpr long nr_openat = 322;
#elif defined(__powerpc__)
constexpr long nr_openat = 286;
#elif defined(__s390x__) || defined(__m68k__)
constexpr long nr_openat = 288;
#elif defined(__mips__) && _MIPS_SIM == _ABIO32
constexpr long nr_openat = 4288;
#elif defined(__mips__) && _MIPS_SIM == _ABIN32
constexpr long nr_openat = 6251;
#elif defined(__mips__)
constexpr long nr_openat = 5247;
#elif defined(__alpha__)
constexpr long nr_openat = 450;
#elif defined(__hppa__)
constexpr long nr_openat = 275;
#elif defined(__sparc__)
constexpr long nr_openat = 284;
#endif

constexpr int at_fdcwd = -100;
constexpr int eintr = 4;

// One read(2): a count, 0 at the end, or a negated error number.
inline long read(int fd, char *buf, sysout_size_t count) {
    return sysout::detail::arch_syscall3(nr_read, fd, reinterpret_cast<long>(buf),
                                         static_cast<long>(count));
}

// Opens path for reading: a descriptor, or a negated error number.
inline long open_read_only(const char *path) {
    return sysout::detail::arch_syscall3(nr_openat, at_fdcwd, reinterpret_cast<long>(path), 0);
}

// Writes every byte of [buf, buf + count) with syscall_write, continuing
// after a short write or EINTR; false at the first other error.
inline bool write_all(int fd, const char *buf, sysout_size_t count) {
    while (count > 0) {
        const sysout_ssize_t n = syscall_write(fd, buf, count);
        if (n == -eintr) continue;
        if (n <= 0) return false;
        buf += n;
        count -= static_cast<sysout_size_t>(n);
    }
    return true;
}

// "<program>: <a>[<b>]\n" on standard error, directly.
inline void complain(const char *program, const char *a, const char *b = "") {
    write_all(2, program, strlen(program));
    write_all(2, ": ", 2);
    write_all(2, a, strlen(a));
    write_all(2, b, strlen(b));
    write_all(2, "\n", 1);
}

inline bool same(const char *a, const char *b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

}  // namespace tool

#endif
