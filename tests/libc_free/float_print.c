/* SPDX-License-Identifier: MIT */
/*
 * Prints every value of float_values.h on a line of its own, twice: once
 * appended by buffered_syscall_write_f64 (or _f32), once formatted into an
 * array by sysout_format_f64 (or _f32) and appended from there. A program
 * with no C library and no libgcc, built at -O0, -O2 and -Os, whose output
 * the host compares byte for byte with float_expected.txt, which
 * std::to_chars made (float_expected.cpp).
 */
#include "own_code.h"

#include <sysout/format.h>

#include <sysout/start.h>
#include "float_values.h"

/* Through a union, so the program holds no floating-point constant of its
 * own. */
static double double_of(sysout_uint64_t bits) {
    union {
        sysout_uint64_t bits;
        double value;
    } u;
    u.bits = bits;
    return u.value;
}

static float float_of(__UINT32_TYPE__ bits) {
    union {
        __UINT32_TYPE__ bits;
        float value;
    } u;
    u.bits = bits;
    return u.value;
}

int sysout_main(int argc, char **argv, char **envp) {
    (void)argc;
    (void)argv;
    (void)envp;
    char text[SYSOUT_FORMAT_F64_MAX];
    sysout_size_t i;
    for (i = 0; i < sizeof double_values / sizeof double_values[0]; ++i) {
        const double v = double_of(double_values[i]);
        buffered_syscall_write_f64(1, v);
        buffered_syscall_write_char(1, ' ');
        buffered_syscall_write(1, text, sysout_format_f64(text, v));
        buffered_syscall_write_char(1, '\n');
    }
    for (i = 0; i < sizeof float_values / sizeof float_values[0]; ++i) {
        const float v = float_of(float_values[i]);
        buffered_syscall_write_f32(1, v);
        buffered_syscall_write_char(1, ' ');
        buffered_syscall_write(1, text, sysout_format_f32(text, v));
        buffered_syscall_write_char(1, '\n');
    }
    buffered_syscall_flush(1);
    return 0;
}
