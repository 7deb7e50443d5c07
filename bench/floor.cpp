// SPDX-License-Identifier: MIT
// The floor: the least that any writer bound by the buffer's rule can
// spend. It takes the same three arguments as buffered_syscall_write and
// keeps the same count of pending bytes, and makes one write(2) of exactly
// SYSOUT_BUFFER_SIZE bytes each time that count reaches a full buffer, to
// the same descriptor; it copies nothing, so what it writes is whatever its
// block holds.
//
// It is a shared library of its own, built with the library's flags, so
// that a call pays what a call of buffered_syscall_write pays: the PLT's
// jump, the landing pad, and a body that no compiler can specialise for
// its caller's constants. It is built for the benchmarks only and never
// installed.
#include "floor.h"
#include "syscall.h"
#include "sysout.h"

using sysout::detail::_internal_syscall_write;

namespace {

constexpr sysout_size_t block_size = SYSOUT_BUFFER_SIZE;

alignas(64) char block[block_size];
sysout_size_t pending;

// Out of line, as the library keeps its own flushing path.
[[gnu::noinline]] void drain(int fd, sysout_size_t count) {
    sysout_size_t len = pending;
    while (count >= block_size - len) {
        count -= block_size - len;
        len = 0;
        _internal_syscall_write(fd, block, block_size);
    }
    pending = len + count;
}

}  // namespace

sysout_ssize_t floor_write(int fd, const char *buf, sysout_size_t count) noexcept {
    // The caller's pointer is read as the library reads it, into a
    // register, and then goes unused: nothing here may depend on it.
    __asm__("" : : "r"(buf));
    // The fewest instructions that keep the count: one add, one compare,
    // one store. (A count so large that the sum wraps is none that a
    // benchmark passes; the library rules it out with its size classes.)
    const sysout_size_t end = pending + count;
    if (__builtin_expect(end < block_size, 1)) {
        pending = end;
        return static_cast<sysout_ssize_t>(count);
    }
    drain(fd, count);
    return static_cast<sysout_ssize_t>(count);
}
