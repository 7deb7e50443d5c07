/* SPDX-License-Identifier: MIT */
/*
 * What the demo prints, line by line, and the status it exits with: the
 * demo and the tests that check it (tests/unit/demo_test.cpp, and through it
 * the consumer that rebuilds the demo) read them from here alone.
 */
#ifndef SYSOUT_DEMO_LINES_H
#define SYSOUT_DEMO_LINES_H

#define DEMO_EXIT_STATUS 3
#define DEMO_STRINGIFY(x) #x
#define DEMO_STATUS_TEXT(x) DEMO_STRINGIFY(x)

/* The initialiser of an array of strings, one per line. */
/* clang-format off */
#define DEMO_LINES                                                          \
    "sysout demo: no C library in this process.\n",                         \
    "Each line is measured with strlen and buffered;\n",                    \
    "one flush hands all of them to the kernel in a single write.\n",       \
    "Exiting with status " DEMO_STATUS_TEXT(DEMO_EXIT_STATUS) " through exit_group.\n"
/* clang-format on */

#endif
