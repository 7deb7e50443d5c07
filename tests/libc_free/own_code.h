/* SPDX-License-Identifier: MIT */
/*
 * The libc-free test programs' own code, compiled as sysout_start(3) tells
 * a user of GCC for 32-bit powerpc at -Os to compile theirs: as at -O2,
 * since a returning function's registers are restored there through
 * libgcc's _restgpr_*, which the programs lack. (The headers take care of
 * their own functions.) Included first, before the sysout headers: GCC
 * takes a function's level from where it is first declared, and
 * sysout/start.h declares sysout_main.
 */
#ifndef SYSOUT_TEST_OWN_CODE_H
#define SYSOUT_TEST_OWN_CODE_H

#if defined(__GNUC__) && !defined(__clang__) && defined(__powerpc__) && !defined(__powerpc64__) && \
    defined(__OPTIMIZE_SIZE__)
#  pragma GCC optimize("O2")
#endif

#endif
