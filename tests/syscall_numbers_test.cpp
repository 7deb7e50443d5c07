// The system-call numbers of the processor header, and the one error
// number the library acts on, against the kernel headers of the toolchain
// that built this test: compiling is the check.
#include <errno.h>
#include <sys/syscall.h>

#include "arch.h"
#include "syscall.h"

static_assert(SYSOUT_NR_write == SYS_write, "write's number differs from the kernel's");
static_assert(SYSOUT_NR_exit_group == SYS_exit_group, "exit_group's number differs from the kernel's");
static_assert(sysout::detail::kernel_eintr == -EINTR, "the flush would not know EINTR");
