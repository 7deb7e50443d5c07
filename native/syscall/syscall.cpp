// SPDX-License-Identifier: MIT
// The direct system calls: each is exactly one kernel entry.
#include "syscall.h"

using sysout::detail::_internal_syscall_exit;
using sysout::detail::_internal_syscall_write;

sysout_ssize_t syscall_write(int fd, const char *buf, sysout_size_t count) noexcept {
    return _internal_syscall_write(fd, buf, count);
}

void syscall_exit(int code) noexcept { _internal_syscall_exit(code); }
