// SPDX-License-Identifier: MIT
// Buffered output: one process-wide buffer of SYSOUT_BUFFER_SIZE (4096)
// bytes in front of write(2).
//
// The buffer is flushed only when it is exactly full, and every byte passes
// through it, so a caller that writes in small pieces costs one system call
// per 4096 bytes. The state is file-local, zero at load, and unlocked: the
// buffered functions are for one thread at a time.
//
// syscall_buf_len only ever covers bytes already copied. A read of the
// caller's bytes may fault (a truncated file mapping, a piece that runs
// into an unmapped page), and a program that recovers with siglongjmp and
// flushes must then find only bytes it handed over, never older output
// left in the buffer.
#include "copy.h"
#include "syscall.h"

using sysout::detail::_internal_syscall_write;
using sysout::detail::copy_into;
using sysout::detail::copy_long;
using sysout::detail::copy_short;
using sysout::detail::kernel_eintr;

namespace {

constexpr sysout_size_t syscall_buf_size = SYSOUT_BUFFER_SIZE;

// The most that one call accepts: more would read as a negative result.
// Only on a 32-bit processor can a piece that large exist.
constexpr sysout_size_t largest_piece = static_cast<sysout_size_t>(__PTRDIFF_MAX__);

alignas(64) char syscall_buf[syscall_buf_size];
sysout_size_t syscall_buf_len;  // pending bytes at the front of syscall_buf

// Stores a new syscall_buf_len once the copy before it is done. The count is
// file-local and its address never escapes, so without the fence the
// compiler could store it before the copy's loads: a load that faults is
// nothing the language sees. The fence emits no instruction.
[[gnu::always_inline]] inline void count_copied(sysout_size_t len) {
    __atomic_signal_fence(__ATOMIC_SEQ_CST);
    syscall_buf_len = len;
}

// Moves the n bytes at syscall_buf + from to the front of the buffer, the
// first byte first. The two ranges may overlap, and the destination lies
// below the source, so each byte is read before the move stores over it.
// A loop of bytes: it runs only after a short write, beside which its cost
// does not show, and it stays a loop (the library is built without the
// loop distribution that would turn it into a call of memmove).
[[gnu::cold]] void move_to_front(sysout_size_t from, sysout_size_t n) {
    for (sysout_size_t i = 0; i < n; ++i) syscall_buf[i] = syscall_buf[from + i];
}

// The library's own flush. After a short write the bytes still to write
// move to the front of the buffer, and syscall_buf_len becomes their
// count, before the next write: a program that leaves an interrupted
// write by siglongjmp then finds pending exactly the bytes that the kernel
// has not taken, and its next flush writes each of them once. The common
// case, one write that takes everything, moves nothing.
void write_pending(int fd) {
    sysout_size_t left = syscall_buf_len;
    while (left != 0) {
        const sysout_ssize_t done = _internal_syscall_write(fd, syscall_buf, left);
        if (static_cast<sysout_size_t>(done) == left) break;
        // The kernel never reports more than it was given; should anything
        // else, it is taken as an error rather than run past the buffer.
        if (done > 0 && static_cast<sysout_size_t>(done) < left) {
            // A short write: the kernel will take the rest if asked again.
            left -= static_cast<sysout_size_t>(done);
            move_to_front(static_cast<sysout_size_t>(done), left);
            syscall_buf_len = left;
            // Stored now, not at the end: a handler that jumps out of the
            // next write must find it.
            __atomic_signal_fence(__ATOMIC_SEQ_CST);
        } else if (done != kernel_eintr) {
            // An error, or a write that took nothing: asking again would
            // fail the same way or spin, so drop what is left.
            break;
        }
        // EINTR: interrupted before any byte was taken; ask again.
    }
    syscall_buf_len = 0;
}

// The piece fills the buffer at least once: top it up, flush, repeat, and
// leave the remainder pending. Kept out of line so that the common case in
// buffered_syscall_write stays a compare, a copy and a store.
[[gnu::noinline]] sysout_ssize_t fill_and_flush(int fd, const char *buf, sysout_size_t count) {
    if (count > largest_piece) count = largest_piece;
    const sysout_size_t total = count;
    sysout_size_t len = syscall_buf_len;
    while (count >= syscall_buf_size - len) {
        const sysout_size_t room = syscall_buf_size - len;
        copy_into(syscall_buf + len, buf, room);
        count_copied(syscall_buf_size);
        buf += room;
        count -= room;
        // A call of the exported name, which binds like any other caller's
        // call: a program that interposes its own flush sees every one.
        buffered_syscall_flush(fd);
        // Still full: that call reached a flush that did not forward, or
        // the flush of another copy of the library loaded in the same
        // process. Either way these bytes are still this buffer's to
        // write.
        if (syscall_buf_len == syscall_buf_size) write_pending(fd);
        len = syscall_buf_len;
    }
    copy_into(syscall_buf + len, buf, count);
    count_copied(len + count);
    return static_cast<sysout_ssize_t>(total);
}

}  // namespace

// The common case is a piece that leaves the buffer short of full. Only a
// count near the top of size_t makes len + count wrap, and such a count is
// longer than 64 bytes: the short pieces, the commonest, need no more than
// the one compare, and only the longer ones are also checked against the
// whole buffer. A count that fails either check takes the loop above,
// which copies at most the room left before each flush.
sysout_ssize_t buffered_syscall_write(int fd, const char *buf, sysout_size_t count) noexcept {
    const sysout_size_t len = syscall_buf_len;
    const sysout_size_t end = len + count;
    if (__builtin_expect(end < syscall_buf_size, 1)) {
        if (copy_short(syscall_buf + len, buf, count)) {
            count_copied(end);
            return static_cast<sysout_ssize_t>(count);
        }
        // (An empty piece, too, leaves by the way out below.)
        if (count - 1 < syscall_buf_size - 1) {
            copy_long(syscall_buf + len, buf, count);
            count_copied(end);
            return static_cast<sysout_ssize_t>(count);
        }
    }
    return fill_and_flush(fd, buf, count);
}

void buffered_syscall_flush(int fd) noexcept { write_pending(fd); }
