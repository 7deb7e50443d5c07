/* SPDX-License-Identifier: MIT */
/*
 * The libc-free test programs' own code, compiled as the manual tells a
 * user of these two compilers to compile theirs (the headers take care of
 * their own functions):
 * - GCC for 32-bit powerpc at -Os, as at -O2 (sysout_start(3)): a
 *   returning function's registers are restored there through libgcc's
 *   _restgpr_*, which the programs lack;
 * - GCC for sh, at -O0 (sysout_format(3), BUGS): from -O1 up it loses
 *   compares in any code, such as a program's own loops.
 * Included first, before the sysout headers: GCC takes a function's level
 * from where it is first declared, and sysout/start.h declares sysout_main.
 */
#ifndef SYSOUT_TEST_OWN_CODE_H
#define SYSOUT_TEST_OWN_CODE_H

#if defined(__GNUC__) && !defined(__clang__) && defined(__powerpc__) && !defined(__powerpc64__) && \
    defined(__OPTIMIZE_SIZE__)
#  pragma GCC optimize("O2")
#elif defined(__GNUC__) && !defined(__clang__) && defined(__sh__)
#  pragma GCC optimize("O0")
#endif

#endif
