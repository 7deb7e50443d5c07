/* SPDX-License-Identifier: MIT */
/* The public header from C, beside the C library's own declarations of
 * strlen, size_t and ssize_t, which it must agree with. Compiled as C11
 * with warnings as errors. */
#include <string.h>
#include <sys/types.h>

#include <sysout.h>

_Static_assert(_Generic((sysout_size_t)0, size_t : 1, default : 0), "sysout_size_t is size_t");
_Static_assert(_Generic((sysout_ssize_t)0, ssize_t : 1, default : 0), "sysout_ssize_t is ssize_t");
_Static_assert(_Generic(&strlen, size_t (*)(const char *) : 1, default : 0),
               "one strlen type for both headers");

/* With -Werror=return-type this compiles only if syscall_exit is noreturn. */
int header_c_exit_never_returns(int code) { syscall_exit(code); }

/* Writes "from C" through the buffer and "direct" straight away. */
void header_c_write(int fd) {
    const char *text = "from C";
    buffered_syscall_write(fd, text, strlen(text));
    syscall_write(fd, "direct", 6);
    buffered_syscall_flush(fd);
}
