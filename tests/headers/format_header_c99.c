/* SPDX-License-Identifier: MIT */
/* sysout/format.h in the oldest C dialect it promises, pedantic, with the
 * conversion warnings a careful user turns on. Compiling is the test. */
#include <sysout/format.h>

int format_header_c99_compiles(void);
int format_header_c99_compiles(void) {
    return (int)(buffered_syscall_write_str(-1, "") + buffered_syscall_write_char(-1, 'c') +
                 buffered_syscall_write_u64(-1, 1) + buffered_syscall_write_i64(-1, -1) +
                 buffered_syscall_write_hex(-1, 1, 2) + buffered_syscall_write_f64(-1, 0.5) +
                 buffered_syscall_write_f32(-1, 0.5f));
}

sysout_size_t format_header_c99_into_array(char *out);
sysout_size_t format_header_c99_into_array(char *out) {
    return sysout_format_f64(out, -1e300) + sysout_format_f32(out, 1e-40f);
}
