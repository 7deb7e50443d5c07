// SPDX-License-Identifier: MIT
// float_print.c's lines through sysout::print, with no C library and no
// C++ runtime: each value once by print, once from sysout_format_f64 (or
// _f32) into an array. The host compares the output with
// float_expected.txt.
#include "own_code.h"

#include <sysout/format.h>

#include <sysout/start.h>
#include "float_values.h"

namespace {

// Through a union, as GCC and clang define it: a fixed-size memcpy would
// be a call of memcpy for clang at -O0 on mips, which the program lacks.
template <class To, class From>
To same_bits(From bits) {
    static_assert(sizeof(To) == sizeof(From), "same size");
    union {
        From bits;
        To value;
    } u;
    u.bits = bits;
    return u.value;
}

}  // namespace

int sysout_main(int, char **, char **) {
    char text[SYSOUT_FORMAT_F64_MAX];
    for (const sysout_uint64_t bits : double_values) {
        const double v = same_bits<double>(bits);
        sysout::print(1, v, ' ');
        buffered_syscall_write(1, text, sysout_format_f64(text, v));
        sysout::print(1, '\n');
    }
    for (const __UINT32_TYPE__ bits : float_values) {
        const float v = same_bits<float>(bits);
        sysout::print(1, v, ' ');
        buffered_syscall_write(1, text, sysout_format_f32(text, v));
        sysout::print(1, '\n');
    }
    buffered_syscall_flush(1);
    return 0;
}
