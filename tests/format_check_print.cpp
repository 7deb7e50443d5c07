// SPDX-License-Identifier: MIT
// sysout::print in a program with no C library and no C++ runtime, which
// reports through its exit status alone, as format_check.c does for the C
// functions: 0 when every row came out as written, otherwise the number of
// the first row that did not. Built with the same flags, at the same three
// levels, so no optimisation level may make print need libgcc, memset or
// anything else that such a program lacks.
#include <sysout/format.h>

#include "start.h"

namespace {

char got[128];
sysout_size_t got_length;

bool same(const char *want, sysout_ssize_t result) {
    const sysout_size_t length = strlen(want);
    if (got_length != length || result != static_cast<sysout_ssize_t>(length)) return false;
    for (sysout_size_t i = 0; i < length; ++i)
        if (got[i] != want[i]) return false;
    return true;
}

int object;

}  // namespace

// Keeps what each append hands over, one after another.
extern "C" sysout_ssize_t buffered_syscall_write(int, const char *buf,
                                                 sysout_size_t count) noexcept {
    for (sysout_size_t i = 0; i < count && got_length < sizeof got; ++i) got[got_length++] = buf[i];
    return static_cast<sysout_ssize_t>(count);
}

static SYSOUT_NORETURN void program_main(void) {
    int row = 0;
    const auto check = [&](const char *want, sysout_ssize_t result) {
        ++row;
        if (!same(want, result)) syscall_exit(row);
        got_length = 0;
    };
    char text[] = "text";
    const signed char sc = -128;
    const unsigned char uc = 255;
    const short s = -32768;
    const unsigned short us = 65535;
    check("A text text", sysout::print(1, 'A', ' ', text, ' ', "text"));
    check("true false", sysout::print(1, true, ' ', false));
    check("-128 255 -32768 65535", sysout::print(1, sc, ' ', uc, ' ', s, ' ', us));
    check("-2147483648 4294967295", sysout::print(1, -2147483647 - 1, ' ', 4294967295u));
    check("-9223372036854775808 18446744073709551615",
          sysout::print(1, -9223372036854775807LL - 1, ' ', 18446744073709551615ULL));
    check("0x0 0x10", sysout::print(1, nullptr, ' ', reinterpret_cast<int *>(16)));
    check("65 66 67", sysout::print(1, L'A', ' ', u'B', ' ', U'C'));
    check("(null)", sysout::print(1, static_cast<const char *>(nullptr)));
    check("", sysout::print(1));
    // An address as wide as the processor's pointers, whatever they are.
    const sysout_ssize_t n = sysout::print(1, &object);
    ++row;
    if (n < 3 || got[0] != '0' || got[1] != 'x' || got_length != static_cast<sysout_size_t>(n))
        syscall_exit(row);
    syscall_exit(0);
}
