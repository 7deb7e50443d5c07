/*
 * sysout: write to file descriptors and end the process straight through
 * the kernel, with no C library underneath.
 *
 * This header is the whole public interface. It includes nothing, so it
 * compiles in a program built with -nostdlib -ffreestanding (even with
 * -nostdinc), and it agrees with the C library's own declaration of strlen
 * when both are seen in one translation unit. It is valid C89 and later,
 * and C++98 and later, for GCC and clang.
 *
 * Results that come from the kernel are returned as the kernel gave them:
 * a count of bytes, or a negated error number such as -9 (EBADF). Nothing
 * here sets errno, checks an argument, allocates, locks or logs.
 */
#ifndef SYSOUT_H
#define SYSOUT_H

/* The version of this header. The build reads it from here, so the CMake
 * package and sysout.pc always carry the same. */
#define SYSOUT_VERSION_MAJOR 0
#define SYSOUT_VERSION_MINOR 2
#define SYSOUT_VERSION_PATCH 0

/* The one export marker: the library is built with hidden visibility and
 * these five declarations are all that it makes visible. */
#define SYSOUT_API __attribute__((__visibility__("default")))

/* GCC and clang accept this spelling in every C and C++ dialect. */
#define SYSOUT_NORETURN __attribute__((__noreturn__))

#ifdef __cplusplus
/* The C library declares strlen non-throwing in C++; a redeclaration must
 * say the same. None of these functions can throw. */
#  if __cplusplus >= 201103L
#    define SYSOUT_NOEXCEPT noexcept
#  else
#    define SYSOUT_NOEXCEPT throw()
#  endif
extern "C" {
#else
#  define SYSOUT_NOEXCEPT
#endif

/* The declarations below stay quiet under a user's strictest warnings:
 * clang's -Wc++98-compat would flag the noexcept that C++11 and later
 * need, and -Wredundant-decls the strlen that repeats <string.h>'s. */
#pragma GCC diagnostic push
#ifdef __clang__
#  pragma clang diagnostic ignored "-Wc++98-compat"
#endif

/* The capacity in bytes of the one process-wide buffer of
 * buffered_syscall_write, fixed when the library is built. */
#define SYSOUT_BUFFER_SIZE 4096

/* The same types as the C library's size_t and ssize_t, spelled from the
 * compiler's own macros so that no header is needed. */
typedef __SIZE_TYPE__ sysout_size_t;
typedef __PTRDIFF_TYPE__ sysout_ssize_t;

/*
 * syscall_write - one write(2) system call.
 *
 * fd, buf and count go to the kernel unchanged and unchecked: a count of 0,
 * a null buf or a closed descriptor are all the kernel's to judge.
 * Returns the number of bytes the kernel took (0 to count; fewer than count
 * is possible on pipes, sockets and terminals, and is not continued), or a
 * negated error number (-9 for a descriptor that is not open, -14 for an
 * unreadable buf, -4 when a signal interrupted it before any byte; none is
 * retried). Bypasses the buffer: bytes still pending there come after these.
 * Stateless; safe from any thread, at any time.
 * Never checks its arguments, sets errno, continues a short write, retries
 * or touches the buffer.
 */
SYSOUT_API sysout_ssize_t syscall_write(int fd, const char *buf,
                                        sysout_size_t count) SYSOUT_NOEXCEPT;

/*
 * syscall_exit - one exit_group(2) system call; never returns.
 *
 * Ends every thread of the process at once. The parent sees the low eight
 * bits of code as the exit status (256 gives 0, -1 gives 255).
 * Flushes nothing: bytes pending in the buffer are lost, so call
 * buffered_syscall_flush first. Runs no exit handlers and no finalisers.
 * Safe from any thread. Never fails and never returns.
 */
SYSOUT_API SYSOUT_NORETURN void syscall_exit(int code) SYSOUT_NOEXCEPT;

/*
 * buffered_syscall_write - append count bytes to the process-wide buffer.
 *
 * The buffer holds 4096 bytes. Each time it becomes exactly full it is
 * flushed to fd, so n bytes written into a buffer holding k bytes cause
 * (k + n) / 4096 writes of 4096 bytes each, and leave the remainder
 * pending. Every byte passes through the buffer, however large count is.
 * The buffer remembers no descriptor: pending bytes go to the descriptor
 * of whichever call flushes them.
 * Returns count, always: the bytes accepted into the buffer, not those that
 * reached fd. A count of 0 does nothing and does not read buf. buf must
 * point to count readable bytes; it is not kept after the call.
 * Never checks its arguments, sets errno, reports a failed flush (its bytes
 * are dropped, see buffered_syscall_flush), locks, or flushes at exit.
 * Not thread-safe: one thread at a time, never from a signal handler that
 * may interrupt another buffered call.
 */
SYSOUT_API sysout_ssize_t buffered_syscall_write(int fd, const char *buf,
                                                 sysout_size_t count)
    SYSOUT_NOEXCEPT;

/*
 * buffered_syscall_flush - write every pending byte to fd; empty the buffer.
 *
 * Does nothing when no byte is pending. Otherwise writes the pending bytes
 * in one write(2), and only asks the kernel again when it took fewer bytes
 * than were pending (a short write: it goes on with the rest) or was
 * interrupted before taking any (EINTR: it asks again). Any other error
 * (EBADF, ENOSPC, EPIPE, EAGAIN, ...) or a write of 0 bytes stops it, and
 * what was not written is discarded: it never reaches another descriptor
 * later. The buffer is empty afterwards in every case.
 * Never reports anything, sets errno, locks, or runs by itself at exit.
 * Not thread-safe, as buffered_syscall_write.
 */
SYSOUT_API void buffered_syscall_flush(int fd) SYSOUT_NOEXCEPT;

/*
 * strlen - the number of bytes before the first zero byte of s.
 *
 * Reads s one byte at a time and never past the terminator, so a string
 * that ends at the last byte of a readable page is safe. Every nonzero byte
 * counts, whatever its high bit. Constant stack, stateless, safe from any
 * thread. Never checks s (it must not be null and must be terminated) and
 * never calls anything, the C library's strlen included.
 */
#pragma GCC diagnostic ignored "-Wredundant-decls"
SYSOUT_API sysout_size_t strlen(const char *s) SYSOUT_NOEXCEPT;

#pragma GCC diagnostic pop

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* SYSOUT_H */
