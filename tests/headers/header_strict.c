/* SPDX-License-Identifier: MIT */
/* The public header after the C library's <string.h>, under the strictest
 * warnings a user may pass (GCC: -Wredundant-decls, clang: -Weverything;
 * see CMakeLists.txt): its strlen repeats <string.h>'s declaration. */
#include <string.h>
#include <sysout.h>
#include <sysout/format.h>

typedef char header_strict_c_size[sizeof(sysout_size_t) == sizeof(size_t) ? 1 : -1];

/* sysout/format.h under the same warnings. */
int header_strict_c_format(void);
int header_strict_c_format(void) {
    char text[SYSOUT_FORMAT_F64_MAX];
    return (int)(buffered_syscall_write_i64(-1, -1) + buffered_syscall_write_f64(-1, 0.5) +
                 buffered_syscall_write_f32(-1, 0.5f)) +
           (int)(sysout_format_f64(text, 1.0) + sysout_format_f32(text, 1.0f));
}
