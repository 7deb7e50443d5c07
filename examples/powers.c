/* SPDX-License-Identifier: MIT */
/*
 * Numbers without a C library, through sysout/format.h: the powers of two
 * up to 2^63, in decimal and in hexadecimal, and the same negated, one line
 * each, all through the buffer and out in a few writes.
 */
#include <sysout.h>
#include <sysout/format.h>

#include <sysout/start.h>

int sysout_main(int argc, char **argv, char **envp) {
    unsigned k;
    (void)argc;
    (void)argv;
    (void)envp;
    /* Doubled by addition: on a 32-bit processor a 64-bit shift by a
     * variable count is a call into libgcc at -Os, which this program,
     * linked without it, does not have. */
    sysout_uint64_t power = 1;
    for (k = 0; k < 64; ++k, power += power) {
        buffered_syscall_write_str(1, "2^");
        buffered_syscall_write_u64(1, k);
        buffered_syscall_write_str(1, " = ");
        buffered_syscall_write_u64(1, power);
        /* The caller writes the prefix; the digits are padded to 16. */
        buffered_syscall_write_str(1, " = 0x");
        buffered_syscall_write_hex(1, power, 16);
        buffered_syscall_write_str(1, ", negated: ");
        /* -2^63 is the one negative power that an int64 holds. */
        buffered_syscall_write_i64(
            1, k < 63 ? -(sysout_int64_t)power : -(sysout_int64_t)(power - 1) - 1);
        buffered_syscall_write_char(1, '\n');
    }
    buffered_syscall_flush(1);
    return 0;
}
