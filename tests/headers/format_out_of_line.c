/* SPDX-License-Identifier: MIT */
/*
 * Every function of sysout/format.h, and nothing of this file's own: the
 * table below only takes their addresses, so that built with -fno-inline
 * each is compiled on its own, at the level the header gives it, and the
 * object holds the header's code alone (format_no_libgcc.sh).
 */
#include <sysout/format.h>

typedef void (*sysout_test_function)(void);
#define FUNCTION(f) ((sysout_test_function)(f))

extern const sysout_test_function sysout_test_format_functions[];
const sysout_test_function sysout_test_format_functions[] = {
    FUNCTION(buffered_syscall_write_str),
    FUNCTION(buffered_syscall_write_char),
    FUNCTION(buffered_syscall_write_u64),
    FUNCTION(buffered_syscall_write_i64),
    FUNCTION(buffered_syscall_write_hex),
    FUNCTION(buffered_syscall_write_f64),
    FUNCTION(buffered_syscall_write_f32),
    FUNCTION(buffered_syscall_write_u64_padded),
    FUNCTION(buffered_syscall_write_i64_padded),
    FUNCTION(sysout_format_u64),
    FUNCTION(sysout_format_i64),
    FUNCTION(sysout_format_hex),
    FUNCTION(sysout_format_u64_padded),
    FUNCTION(sysout_format_i64_padded),
    FUNCTION(sysout_format_f64),
    FUNCTION(sysout_format_f32),
};
