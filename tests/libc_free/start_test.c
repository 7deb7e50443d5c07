/* SPDX-License-Identifier: MIT */
/*
 * sysout/start.h in a program with no C library: it writes what its entry
 * point handed it, for the host to compare byte for byte (strace_test.py).
 * argc in decimal and a newline; each argument, then a zero byte, which no
 * argument holds; the value of SYSOUT_START_TEST, then a zero byte, or
 * "unset"; the page size from the auxiliary vector in decimal; "random"
 * if the vector has the address of its random bytes, and a newline. It
 * exits with status 40 + argc.
 */
#include <sysout.h>
#include <sysout/format.h>
#include <sysout/start.h>

static const char name[] = "SYSOUT_START_TEST=";

/* The value of the variable, or a null pointer. */
static const char *variable(char **envp) {
    for (; *envp; ++envp) {
        const char *entry = *envp;
        sysout_size_t i = 0;
        while (name[i] && entry[i] == name[i]) ++i;
        if (!name[i]) return entry + i;
    }
    return 0;
}

int sysout_main(int argc, char **argv, char **envp) {
    const char *value = variable(envp);
    int i;
    buffered_syscall_write_u64(1, (sysout_uint64_t)argc);
    buffered_syscall_write_char(1, '\n');
    for (i = 0; i < argc; ++i) {
        buffered_syscall_write_str(1, argv[i]);
        buffered_syscall_write_char(1, '\0');
    }
    if (argv[argc]) return 1; /* argv ends with a null pointer */
    if (value) {
        buffered_syscall_write_str(1, value);
        buffered_syscall_write_char(1, '\0');
    } else {
        buffered_syscall_write_str(1, "unset");
    }
    buffered_syscall_write_u64(1, sysout_auxv(SYSOUT_AT_PAGESZ));
    if (sysout_auxv(SYSOUT_AT_RANDOM)) buffered_syscall_write_str(1, " random");
    buffered_syscall_write_char(1, '\n');
    buffered_syscall_flush(1);
    return 40 + argc;
}
