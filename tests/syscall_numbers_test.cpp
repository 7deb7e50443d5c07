// The processor header's system-call numbers against the kernel headers of
// the toolchain that built this test: compiling is the check.
#include <sys/syscall.h>

#include "arch.h"

static_assert(SYSOUT_NR_write == SYS_write, "write's number differs from the kernel's");
static_assert(SYSOUT_NR_exit_group == SYS_exit_group, "exit_group's number differs from the kernel's");
