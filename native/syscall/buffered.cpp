// Buffered output: one process-wide 4096-byte buffer in front of write(2).
//
// The buffer is flushed only when it is exactly full, and every byte passes
// through it, so a caller that writes in small pieces costs one system call
// per 4096 bytes. The state is file-local, zero at load, and unlocked: the
// buffered functions are for one thread at a time.
#include "internal.h"

namespace {

constexpr size_t syscall_buf_size = 4096;

alignas(64) char syscall_buf[syscall_buf_size];
size_t syscall_buf_len;  // pending bytes at the front of syscall_buf

// Unaligned, alias-anything views of 4, 8 and 16 bytes. Copying through
// them keeps the copy inline and free of memcpy calls, which compilers emit
// for variable-size (and, in clang, large constant-size) __builtin_memcpy.
// (GNU attribute syntax: only on a typedef can aligned lower an alignment.)
typedef unsigned int u32u __attribute__((__may_alias__, __aligned__(1)));
typedef unsigned long long u64u __attribute__((__may_alias__, __aligned__(1)));
typedef char v16u
    __attribute__((__vector_size__(16), __may_alias__, __aligned__(1)));

// Copies the first and the last sizeof(T) bytes of an n-byte range, for
// sizeof(T) <= n <= 2 * sizeof(T). A macro, not a template: a template
// argument would drop the typedef's alignment and make the moves aligned.
#define COPY_HEAD_AND_TAIL(T, d, s, n)                                   \
    do {                                                                 \
        const T head_ = *reinterpret_cast<const T *>(s);                 \
        const T tail_ = *reinterpret_cast<const T *>((s) + (n) - sizeof(T)); \
        *reinterpret_cast<T *>(d) = head_;                               \
        *reinterpret_cast<T *>((d) + (n) - sizeof(T)) = tail_;           \
    } while (0)

// Copies n bytes from the caller's range into the buffer. The two never
// overlap, so loading a block's head and tail before storing them (the
// blocks may overlap each other) gives what a forward byte copy gives.
// Nothing outside the caller's n bytes is read; a zero n reads nothing.
[[gnu::always_inline]] inline void copy_into(char *d, const char *s, size_t n) {
    if (n < 16) {
        if (n >= 8) {
            COPY_HEAD_AND_TAIL(u64u, d, s, n);
        } else if (n >= 4) {
            COPY_HEAD_AND_TAIL(u32u, d, s, n);
        } else if (n != 0) {
            // 1 to 3 bytes: first, middle and last cover them all.
            const char a = s[0], b = s[n / 2], c = s[n - 1];
            d[0] = a;
            d[n / 2] = b;
            d[n - 1] = c;
        }
        return;
    }
    if (n <= 32) {
        COPY_HEAD_AND_TAIL(v16u, d, s, n);
        return;
    }
#ifdef SYSOUT_ARCH_BULK_COPY_MIN
    // Long runs (up to a whole buffer at a time) go to the processor's
    // own block move where it has a fast one.
    if (n >= SYSOUT_ARCH_BULK_COPY_MIN) {
        arch_copy_forward(d, s, n);
        return;
    }
#endif
    // 32-byte steps, then the last 32 bytes, which may overlap the final
    // step. A loop of vector moves, never a call.
    const size_t last = n - 32;
    for (size_t i = 0; i < last; i += 32) {
        const v16u a = *reinterpret_cast<const v16u *>(s + i);
        const v16u b = *reinterpret_cast<const v16u *>(s + i + 16);
        *reinterpret_cast<v16u *>(d + i) = a;
        *reinterpret_cast<v16u *>(d + i + 16) = b;
    }
    COPY_HEAD_AND_TAIL(v16u, d + last, s + last, 32);
}

#undef COPY_HEAD_AND_TAIL

// The piece fills the buffer at least once: top it up, flush, repeat, and
// leave the remainder pending. Kept out of line so that the common case in
// buffered_syscall_write stays a compare, a copy and a store.
[[gnu::noinline]] ssize_t fill_and_flush(int fd, const char *buf,
                                         size_t count) {
    const size_t total = count;
    size_t len = syscall_buf_len;
    while (count >= syscall_buf_size - len) {
        const size_t room = syscall_buf_size - len;
        copy_into(syscall_buf + len, buf, room);
        syscall_buf_len = syscall_buf_size;
        buf += room;
        count -= room;
        // A call of the exported name, which binds like any other caller's
        // call: a program that interposes its own flush sees every one.
        buffered_syscall_flush(fd);
        len = syscall_buf_len;
    }
    copy_into(syscall_buf + len, buf, count);
    syscall_buf_len = len + count;
    return static_cast<ssize_t>(total);
}

}  // namespace

ssize_t buffered_syscall_write(int fd, const char *buf, size_t count) noexcept {
    const size_t len = syscall_buf_len;
    if (__builtin_expect(count < syscall_buf_size - len, 1)) {
        copy_into(syscall_buf + len, buf, count);
        syscall_buf_len = len + count;
        return static_cast<ssize_t>(count);
    }
    return fill_and_flush(fd, buf, count);
}

void buffered_syscall_flush(int fd) noexcept {
    const char *pending = syscall_buf;
    size_t left = syscall_buf_len;
    while (left != 0) {
        const ssize_t done = _internal_syscall_write(fd, pending, left);
        if (done > 0 && static_cast<size_t>(done) <= left) {
            // A short write: the kernel will take the rest if asked again.
            pending += done;
            left -= static_cast<size_t>(done);
        } else if (done != kernel_eintr) {
            // An error, or a write that took nothing: asking again would
            // fail the same way or spin, so drop what is left.
            break;
        }
        // EINTR: interrupted before any byte was taken; ask again.
    }
    syscall_buf_len = 0;
}
