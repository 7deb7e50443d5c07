// SPDX-License-Identifier: MIT
// Buffered output: one process-wide buffer of SYSOUT_BUFFER_SIZE (4096)
// bytes in front of write(2).
//
// The buffer is flushed only when it is exactly full, and every byte passes
// through it, so a caller that writes in small pieces costs one system call
// per 4096 bytes. The state is file-local, zero at load, and unlocked: the
// buffered functions are for one thread at a time.
#include "copy.h"
#include "syscall.h"

using sysout::detail::_internal_syscall_write;
using sysout::detail::copy_into;
using sysout::detail::kernel_eintr;

namespace {

constexpr sysout_size_t syscall_buf_size = SYSOUT_BUFFER_SIZE;

alignas(64) char syscall_buf[syscall_buf_size];
sysout_size_t syscall_buf_len;  // pending bytes at the front of syscall_buf

// The piece fills the buffer at least once: top it up, flush, repeat, and
// leave the remainder pending. Kept out of line so that the common case in
// buffered_syscall_write stays a compare, a copy and a store.
[[gnu::noinline]] sysout_ssize_t fill_and_flush(int fd, const char *buf, sysout_size_t count) {
    const sysout_size_t total = count;
    sysout_size_t len = syscall_buf_len;
    while (count >= syscall_buf_size - len) {
        const sysout_size_t room = syscall_buf_size - len;
        copy_into(syscall_buf + len, buf, room);
        syscall_buf_len = syscall_buf_size;
        buf += room;
        count -= room;
        // A call of the exported name, which binds like any other caller's
        // call: a program that interposes its own flush sees every one.
        buffered_syscall_flush(fd);
        len = syscall_buf_len;
        if (len == syscall_buf_size) {
            // A replacement that did not forward left the buffer full:
            // drop it, as a failed flush would, rather than spin.
            len = 0;
            syscall_buf_len = 0;
        }
    }
    copy_into(syscall_buf + len, buf, count);
    syscall_buf_len = len + count;
    return static_cast<sysout_ssize_t>(total);
}

}  // namespace

// The common case is a piece that leaves the buffer short of full. The new
// fill is computed once, compared and stored as it is. (The sum cannot
// wrap for any count that describes readable memory.) It is stored before
// the copy so that each of the copy's size classes ends in its own return,
// with no jump to a shared epilogue.
sysout_ssize_t buffered_syscall_write(int fd, const char *buf, sysout_size_t count) noexcept {
    const sysout_size_t len = syscall_buf_len;
    const sysout_size_t end = len + count;
    if (__builtin_expect(end < syscall_buf_size, 1)) {
        syscall_buf_len = end;
        copy_into(syscall_buf + len, buf, count);
        return static_cast<sysout_ssize_t>(count);
    }
    return fill_and_flush(fd, buf, count);
}

void buffered_syscall_flush(int fd) noexcept {
    const char *pending = syscall_buf;
    sysout_size_t left = syscall_buf_len;
    while (left != 0) {
        const sysout_ssize_t done = _internal_syscall_write(fd, pending, left);
        // The kernel never reports more than it was given; should anything
        // else, it is taken as an error rather than run past the buffer.
        if (done > 0 && static_cast<sysout_size_t>(done) <= left) {
            // A short write: the kernel will take the rest if asked again.
            pending += done;
            left -= static_cast<sysout_size_t>(done);
        } else if (done != kernel_eintr) {
            // An error, or a write that took nothing: asking again would
            // fail the same way or spin, so drop what is left.
            break;
        }
        // EINTR: interrupted before any byte was taken; ask again.
    }
    syscall_buf_len = 0;
}
