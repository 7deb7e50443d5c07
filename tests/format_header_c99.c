/* SPDX-License-Identifier: MIT */
/* sysout/format.h in the oldest C dialect it promises, pedantic, with the
 * conversion warnings a careful user turns on. Compiling is the test. */
#include <sysout/format.h>

int format_header_c99_compiles(void);
int format_header_c99_compiles(void) {
    return (int)(buffered_syscall_write_str(-1, "") + buffered_syscall_write_char(-1, 'c') +
                 buffered_syscall_write_u64(-1, 1) + buffered_syscall_write_i64(-1, -1) +
                 buffered_syscall_write_hex(-1, 1, 2));
}
