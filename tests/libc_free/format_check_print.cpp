// SPDX-License-Identifier: MIT
// sysout::print in a program with no C library and no C++ runtime, which
// reports through its exit status alone, as format_check.c does for the C
// functions: 0 when every row came out as written, otherwise the number of
// the first row that did not. Built with the same flags, at the same three
// levels, so no optimisation level may make print need libgcc, memset or
// anything else that such a program lacks.
#include "own_code.h"

#include <sysout/format.h>

#include <sysout/start.h>

namespace {

char got[128];
sysout_size_t got_length;

int object;
char text[] = "text";  // not on the stack: at -Os its copy there is a call of memcpy

// Ends the process with status `row` unless the appends since the last
// check made `want` and `result` counts it.
void check(int row, const char *want, sysout_ssize_t result) {
    const sysout_size_t length = strlen(want);
    bool same = got_length == length && result == static_cast<sysout_ssize_t>(length);
    for (sysout_size_t i = 0; same && i < length; ++i) same = got[i] == want[i];
    if (!same) syscall_exit(row);
    got_length = 0;
}

}  // namespace

// Keeps what each append hands over, one after another.
extern "C" sysout_ssize_t buffered_syscall_write(int, const char *buf,
                                                 sysout_size_t count) noexcept {
    for (sysout_size_t i = 0; i < count && got_length < sizeof got; ++i) got[got_length++] = buf[i];
    return static_cast<sysout_ssize_t>(count);
}

int sysout_main(int, char **, char **) {
    const signed char sc = -128;
    const unsigned char uc = 255;
    const short s = -32768;
    const unsigned short us = 65535;
    check(1, "A text text", sysout::print(1, 'A', ' ', text, ' ', "text"));
    check(2, "true false", sysout::print(1, true, ' ', false));
    check(3, "-128 255 -32768 65535", sysout::print(1, sc, ' ', uc, ' ', s, ' ', us));
    check(4, "-2147483648 4294967295", sysout::print(1, -2147483647 - 1, ' ', 4294967295u));
    check(5, "-9223372036854775808 18446744073709551615",
          sysout::print(1, -9223372036854775807LL - 1, ' ', 18446744073709551615ULL));
    check(6, "0x0 0x10", sysout::print(1, nullptr, ' ', reinterpret_cast<int *>(16)));
    check(7, "65 66 67", sysout::print(1, L'A', ' ', u'B', ' ', U'C'));
    check(8, "(null)", sysout::print(1, static_cast<const char *>(nullptr)));
    check(9, "", sysout::print(1));
    // An address, as wide as the processor's pointers.
    const sysout_ssize_t n = sysout::print(1, &object);
    if (n < 3 || got[0] != '0' || got[1] != 'x' || got_length != static_cast<sysout_size_t>(n))
        syscall_exit(10);
    return 0;
}
