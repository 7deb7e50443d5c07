// SPDX-License-Identifier: MIT
// The processor header's kernel facts against the kernel headers of the
// toolchain that built this test, for whichever processor that is:
// compiling is the check.
#include <asm/unistd.h>
#include <errno.h>
#include <sys/syscall.h>

#include "syscall.h"

// The kernel's own numbers, and the C library's names for them.
static_assert(SYSOUT_NR_write == __NR_write, "write's number differs from the kernel's");
static_assert(SYSOUT_NR_exit_group == __NR_exit_group,
              "exit_group's number differs from the kernel's");
static_assert(SYSOUT_NR_write == SYS_write, "write's number differs from the C library's");
static_assert(SYSOUT_NR_exit_group == SYS_exit_group,
              "exit_group's number differs from the C library's");
// And those of the example tools.
static_assert(SYSOUT_NR_read == __NR_read, "read's number differs from the kernel's");
static_assert(SYSOUT_NR_openat == __NR_openat, "openat's number differs from the kernel's");

// The one error number the library acts on (a flush asks again on it).
static_assert(sysout::detail::kernel_eintr == -EINTR, "EINTR differs on this processor");

// The arguments travel as long: a count and a pointer must fit unchanged.
static_assert(sizeof(long) >= sizeof(sysout_size_t) && sizeof(long) >= sizeof(const char *),
              "a count or a pointer would be cut on its way to the kernel");
