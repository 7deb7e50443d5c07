// The direct system calls: each is exactly one kernel entry.
#include "internal.h"

ssize_t syscall_write(int fd, const char *buf, size_t count) noexcept {
    return _internal_syscall_write(fd, buf, count);
}

void syscall_exit(int code) noexcept { _internal_syscall_exit(code); }
