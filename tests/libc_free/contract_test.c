/* SPDX-License-Identifier: MIT */
/*
 * The library's contract, driven by a program with no C library: for
 * processors with no C library for the GoogleTest suite to run on, and on
 * every other one too. It links with libsysout.a alone and reports through
 * its exit status: 0 when every check held, otherwise the number of the
 * first that failed (enum failure).
 *
 * What it asks of the kernel is fixed, so that the host can check every
 * write in a log of the program's system calls (strace_test.py): the
 * buffer's flushes must be exactly those that the contract requires, with
 * exactly these counts, and there must be no others. The bytes written go
 * to standard output, and are the first bytes of the pattern that
 * pattern_byte() gives, in order, so that the host can check them too.
 */
#include <sysout.h>

#include <sysout/start.h>

enum failure {
    FAILED_BAD_DESCRIPTOR = 10, /* syscall_write(-1, ...) gave other than -9 */
    FAILED_DIRECT_WRITE,        /* syscall_write gave other than its count */
    FAILED_BUFFERED_RETURN,     /* buffered_syscall_write gave other than its count */
    FAILED_STRLEN               /* strlen counted wrong */
};

#define EBADF 9
#define OUT 1
#define BUF SYSOUT_BUFFER_SIZE

/* Byte i of the output. Within each 256-byte run the bytes are all
 * different, and each run is shifted differently from every other in the
 * output, so a byte that is dropped, repeated or moved by a block does not
 * match by luck. (No division: several of these processors would call a
 * helper from the compiler's runtime for it, which is not linked.) */
static char pattern_byte(sysout_size_t i) { return (char)(i * 167u + (i >> 8) * 59u + 29u); }

/* All that the program writes: 7 bytes, 4096, then 3 * 4096 - 1. */
static char pattern[7 + BUF + 3 * BUF - 1];

static SYSOUT_NORETURN void fail(enum failure why) { syscall_exit((int)why); }

static void buffered(sysout_size_t from, sysout_size_t count) {
    if (buffered_syscall_write(OUT, pattern + from, count) != (sysout_ssize_t)count)
        fail(FAILED_BUFFERED_RETURN);
}

/* strlen of a run of high-bit bytes (they are negative as plain chars), of
 * every length up to 40, starting at every alignment from 0 to 15, with
 * nonzero bytes after the terminator that it must not count. */
static void check_strlen(void) {
    static char area[16 + 40 + 16] __attribute__((__aligned__(16)));
    unsigned align, len, i;
    for (align = 0; align < 16; ++align) {
        for (len = 0; len <= 40; ++len) {
            for (i = 0; i < sizeof area; ++i) area[i] = (char)(0x80u | (i * 29u + 1u));
            area[align + len] = 0;
            if (strlen(area + align) != len) fail(FAILED_STRLEN);
        }
    }
}

/* A write that the kernel refuses (-9, EBADF), of count `step`: it marks
 * in the log of system calls where the program is, so that each flush is
 * seen to happen in the step that requires it. */
static void mark(sysout_size_t step) {
    if (syscall_write(-1, pattern, step) != -EBADF) fail(FAILED_BAD_DESCRIPTOR);
}

int sysout_main(int argc, char **argv, char **envp) {
    sysout_size_t i;
    (void)argc;
    (void)argv;
    (void)envp;
    for (i = 0; i < sizeof pattern; ++i) pattern[i] = pattern_byte(i);

    /* The kernel's error, as -errno, on every processor. */
    mark(1);

    /* One write of 7 bytes, at once. */
    if (syscall_write(OUT, pattern, 7) != 7) fail(FAILED_DIRECT_WRITE);

    /* 4095 bytes stay in the buffer; the next byte fills it, and it goes
     * out whole, in one write. */
    buffered(7, BUF - 1);
    mark(2);
    buffered(7 + BUF - 1, 1);
    mark(3);

    /* 3 * 4096 - 1 bytes in one piece: two full buffers go out, one write
     * each, and 4095 bytes wait for the flush, which writes them at once. */
    buffered(7 + BUF, 3 * BUF - 1);
    mark(4);
    buffered_syscall_flush(OUT);
    mark(5);

    /* Nothing is pending: no write at all. */
    buffered_syscall_flush(OUT);
    mark(6);

    check_strlen();
    return 0;
}
