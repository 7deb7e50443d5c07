/* SPDX-License-Identifier: MIT */
/*
 * sysout/format.h over a seeded sweep, in a program with no C library:
 * for every length of number from 1 to 64 bits, values from a xorshift
 * generator, each written through the library's buffer as one line
 *   <u64> <i64> <hex, at least min digits>
 * format_sweep.py makes the same values on the host and compares each
 * line with its own formatting, so the processor needs no snprintf.
 */
#include "own_code.h"

#include <sysout/format.h>

#include <sysout/start.h>

/* GCC for sh loses compares at -O1 and above in any code, this program's
 * own loop among them (sysout_format(3), BUGS): the header guards its own
 * functions, and this program's are compiled at -O0 there, as the page
 * tells the header's users to. */
#if defined(__GNUC__) && !defined(__clang__) && defined(__sh__)
#  pragma GCC optimize("O0")
#endif

/* What format_sweep.py expects: keep the two in step. */
#define VALUES_PER_LENGTH 200
#define HEX_MIN_DIGITS_CYCLE 18 /* 0 to 17: past the widest padding */

static sysout_uint64_t state = 0x9e3779b97f4a7c15u;

static sysout_uint64_t next(void) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

int sysout_main(int argc, char **argv, char **envp) {
    (void)argc;
    (void)argv;
    (void)envp;
    /* The lengths by their masks, doubled by addition, and the cycles by
     * counters: a shift by a variable count, and a remainder, are calls
     * into libgcc on some processors. */
    sysout_uint64_t mask = 1;
    unsigned length, i, third = 0, min_digits = 0;
    for (length = 1; length <= 64; ++length, mask += mask + 1) {
        for (i = 0; i < VALUES_PER_LENGTH; ++i) {
            sysout_uint64_t v = next() & mask;
            /* Half of them with the top bit of the length set. */
            if (i & 1) v |= mask ^ mask >> 1;
            buffered_syscall_write_u64(1, v);
            buffered_syscall_write_char(1, ' ');
            /* Negated on every third line, through the unsigned type. */
            buffered_syscall_write_i64(1, (sysout_int64_t)(third == 0 ? 0 - v : v));
            buffered_syscall_write_char(1, ' ');
            buffered_syscall_write_hex(1, v, min_digits);
            buffered_syscall_write_char(1, '\n');
            if (++third == 3) third = 0;
            if (++min_digits == HEX_MIN_DIGITS_CYCLE) min_digits = 0;
        }
    }
    buffered_syscall_flush(1);
    return 0;
}
