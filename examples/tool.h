// SPDX-License-Identifier: MIT
// What the example tools need beyond sysout, which writes and nothing
// else: reading, opening a file, writing every byte of a piece directly,
// and a message on standard error. The system calls go through the
// library's own per-processor entry (native/syscall/arch.h, by way of
// syscall.h), which also turns each processor's error convention into a
// negated error number, and each processor's numbers are in its header.
#ifndef SYSOUT_EXAMPLE_TOOL_H
#define SYSOUT_EXAMPLE_TOOL_H

#include <sysout.h>
#include <sysout/format.h>

#include "../native/syscall/syscall.h"

namespace tool {

constexpr int at_fdcwd = -100;
using sysout::detail::kernel_eintr;

// One read(2): a count, 0 at the end, or a negated error number.
inline long read(int fd, char *buf, sysout_size_t count) {
    return sysout::detail::arch_syscall3(SYSOUT_NR_read, fd, reinterpret_cast<long>(buf),
                                         static_cast<long>(count));
}

// Opens path for reading: a descriptor, or a negated error number.
inline long open_read_only(const char *path) {
    return sysout::detail::arch_syscall3(SYSOUT_NR_openat, at_fdcwd, reinterpret_cast<long>(path),
                                         0);
}

// Writes every byte of [buf, buf + count) with syscall_write, continuing
// after a short write or EINTR; false at the first other error.
inline bool write_all(int fd, const char *buf, sysout_size_t count) {
    while (count > 0) {
        const sysout_ssize_t n = syscall_write(fd, buf, count);
        if (n == kernel_eintr) continue;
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
