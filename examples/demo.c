/* SPDX-License-Identifier: MIT */
/*
 * A program with no C library at all: its own entry point (sysout/start.h), no
 * libc, no start files. It links against libsysout.so or libsysout.a
 * alone, measures its lines with the library's strlen, prints them
 * through the buffer, flushes once, and ends with a status of its choosing.
 */
#include <sysout.h>

#include <sysout/start.h>
#include "demo_lines.h"

static const char *const lines[] = {DEMO_LINES};

int sysout_main(int argc, char **argv, char **envp) {
    unsigned i;
    (void)argc;
    (void)argv;
    (void)envp;
    for (i = 0; i < sizeof lines / sizeof lines[0]; ++i)
        buffered_syscall_write(1, lines[i], strlen(lines[i]));
    /* Nothing is flushed at exit: without this call the lines are lost. */
    buffered_syscall_flush(1);
    return DEMO_EXIT_STATUS;
}
