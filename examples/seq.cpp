// SPDX-License-Identifier: MIT
// sysout-seq [-w] [-s SEPARATOR] [FIRST [INCREMENT]] LAST: the integers
// from FIRST (1) to LAST by INCREMENT (1), negative steps included, one
// after another with SEPARATOR ("\n") between them and a newline after
// the last; -w pads them with zeros to one width, that of the longer of
// FIRST and LAST as written (a leading '+' aside). Integers only, from
// -2^63 to 2^63 - 1, with no C library.
//
// Every number goes out through the buffer, which reports no error: a
// write that fails (a full disk, /dev/full) is dropped, and the exit
// status is still 0.
#include <sysout/start.h>

#include "tool.h"

namespace {

const char program[] = "sysout-seq";

struct number {
    sysout_int64_t value;
    unsigned width;  // as written, for -w
};

// Parses [+-]digits that fit in 64 bits.
bool parse(const char *text, number &out) {
    const char *p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (!*p) return false;
    // The magnitude, up to 2^63 (the most negative value's).
    const sysout_uint64_t limit = (sysout_uint64_t{1} << 63) - (negative ? 0 : 1);
    sysout_uint64_t magnitude = 0;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        const unsigned digit = static_cast<unsigned>(*p - '0');
        // magnitude * 10 + digit > limit, without a run-time division (a
        // call into libgcc on a 32-bit processor). Both limits have the
        // same tenth.
        constexpr sysout_uint64_t tenth = ((sysout_uint64_t{1} << 63) - 1) / 10;
        if (magnitude > tenth || (magnitude == tenth && digit > limit - tenth * 10)) return false;
        magnitude = magnitude * 10 + digit;
    }
    out.value = negative ? static_cast<sysout_int64_t>(0 - magnitude)
                         : static_cast<sysout_int64_t>(magnitude);
    out.width = static_cast<unsigned>(p - text) - (*text == '+');
    return true;
}

// An argument that is a number, not an option: "-" then a digit.
bool negative_number(const char *arg) { return arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9'; }

int usage(const char *what, const char *arg = "") {
    tool::complain(program, what, arg);
    return 1;
}

}  // namespace

int sysout_main(int argc, char **argv, char **) {
    bool equal_width = false;
    const char *separator = "\n";
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] && !negative_number(argv[i]); ++i) {
        const char *arg = argv[i];
        if (tool::same(arg, "--")) {
            ++i;
            break;
        }
        for (++arg; *arg; ++arg) {
            if (*arg == 'w') {
                equal_width = true;
            } else if (*arg == 's') {
                if (arg[1]) {
                    separator = arg + 1;
                } else if (i + 1 < argc) {
                    separator = argv[++i];
                } else {
                    return usage("option requires an argument -- 's'");
                }
                break;
            } else {
                return usage("invalid option: ", argv[i]);
            }
        }
    }
    const int operands = argc - i;
    if (operands < 1) return usage("missing operand");
    if (operands > 3) return usage("extra operand ", argv[i + 3]);
    // Set field by field: at -Os GCC copies an initialised struct from a
    // constant with memcpy (m68k, mips).
    number first, step, last;
    first.value = step.value = 1;
    first.width = step.width = 1;
    if (!parse(argv[argc - 1], last)) return usage("invalid integer argument: ", argv[argc - 1]);
    if (operands >= 2 && !parse(argv[i], first))
        return usage("invalid integer argument: ", argv[i]);
    if (operands == 3 && !parse(argv[i + 1], step))
        return usage("invalid integer argument: ", argv[i + 1]);
    if (step.value == 0) return usage("invalid Zero increment value: ", argv[i + 1]);

    const unsigned width = !equal_width ? 0 : first.width > last.width ? first.width : last.width;
    const sysout_size_t separator_length = strlen(separator);
    // The distance to the next value, in the unsigned type, where every
    // difference of two 64-bit values fits, so nothing overflows.
    const bool up = step.value > 0;
    const sysout_uint64_t stride = up ? static_cast<sysout_uint64_t>(step.value)
                                      : 0 - static_cast<sysout_uint64_t>(step.value);
    sysout_int64_t value = first.value;
    if (up ? value > last.value : value < last.value) return 0;
    for (;;) {
        buffered_syscall_write_i64_padded(1, value, width, '0');
        const sysout_uint64_t left =
            up ? static_cast<sysout_uint64_t>(last.value) - static_cast<sysout_uint64_t>(value)
               : static_cast<sysout_uint64_t>(value) - static_cast<sysout_uint64_t>(last.value);
        if (left < stride) break;
        value = static_cast<sysout_int64_t>(static_cast<sysout_uint64_t>(value) +
                                            (up ? stride : 0 - stride));
        buffered_syscall_write(1, separator, separator_length);
    }
    buffered_syscall_write_char(1, '\n');
    buffered_syscall_flush(1);
    return 0;
}
