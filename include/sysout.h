/* SPDX-License-Identifier: MIT */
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
 * Each function's full contract is in its manual page, named below;
 * sysout(7) is the overview.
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

/* One write(2) system call, arguments unchanged; returns the kernel's
 * answer: a count of bytes, or a negated error number. See syscall_write(3). */
SYSOUT_API sysout_ssize_t syscall_write(int fd, const char *buf,
                                        sysout_size_t count) SYSOUT_NOEXCEPT;

/* One exit_group(2) system call: ends every thread, flushes nothing, never
 * returns. See syscall_exit(3). */
SYSOUT_API SYSOUT_NORETURN void syscall_exit(int code) SYSOUT_NOEXCEPT;

/* Appends count bytes to the process-wide buffer, writing it to fd each time
 * it is full; returns count (at most SSIZE_MAX bytes are taken in one call).
 * See buffered_syscall_write(3). */
SYSOUT_API sysout_ssize_t buffered_syscall_write(int fd, const char *buf,
                                                 sysout_size_t count) SYSOUT_NOEXCEPT;

/* Writes every pending byte to fd and empties the buffer; reports nothing.
 * A program's own function of this name sees every flush, should forward to
 * this one (dlsym(RTLD_NEXT, ...)), and must not call the buffered
 * functions; a full buffer that it leaves unwritten is written by
 * buffered_syscall_write itself. See buffered_syscall_flush(3). */
SYSOUT_API void buffered_syscall_flush(int fd) SYSOUT_NOEXCEPT;

#pragma GCC diagnostic ignored "-Wredundant-decls"
/* The number of bytes before the first zero byte of s, read one at a time.
 * Beside the C library the loader may bind the whole program's strlen to
 * this one; -Wl,-lc -lsysout (CMake: sysout::after_libc) keeps the C
 * library's. See sysout(7). */
SYSOUT_API sysout_size_t strlen(const char *s) SYSOUT_NOEXCEPT;

#pragma GCC diagnostic pop

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* SYSOUT_H */
