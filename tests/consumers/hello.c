/* SPDX-License-Identifier: MIT */
/* A C program with the C library, using sysout beside it: both headers. */
#include <stdio.h>
#include <string.h>

#include <sysout.h>
#include <sysout/format.h>

/* Built from a CMake package, which passes the version it reported: the
 * header found beside it must name the same. */
#ifdef CONSUMER_VERSION_MAJOR
#  if !defined(SYSOUT_VERSION_MAJOR) || SYSOUT_VERSION_MAJOR != CONSUMER_VERSION_MAJOR || \
      SYSOUT_VERSION_MINOR != CONSUMER_VERSION_MINOR ||                                   \
      SYSOUT_VERSION_PATCH != CONSUMER_VERSION_PATCH
#    error "sysout.h and the CMake package name different versions"
#  endif
#endif

int main(void) {
    const char *line = CONSUMER_LINE;
    buffered_syscall_write(1, line, strlen(line));
    buffered_syscall_write_char(1, '\n');
    buffered_syscall_flush(1);
    return 0;
}
