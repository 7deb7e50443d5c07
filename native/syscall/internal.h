// The two private primitives of the system-call layer. Both expand inline
// into the single system-call instruction; they are never exported and
// check nothing, so the kernel's answer reaches the caller unchanged.
#ifndef SYSOUT_INTERNAL_H
#define SYSOUT_INTERNAL_H

#include "arch.h"
#include "sysout.h"

namespace {

using size_t = sysout_size_t;
using ssize_t = sysout_ssize_t;

constexpr ssize_t kernel_eintr = -4;

[[gnu::always_inline]] inline ssize_t _internal_syscall_write(int fd,
                                                              const char *buf,
                                                              size_t count) {
    return arch_syscall3(SYSOUT_NR_write, fd, reinterpret_cast<long>(buf),
                         static_cast<long>(count));
}

// The code is widened with its sign; the kernel keeps its low eight bits.
[[gnu::always_inline, noreturn]] inline void _internal_syscall_exit(int code) {
    arch_syscall1(SYSOUT_NR_exit_group, static_cast<long>(code));
    // exit_group does not come back; should it ever, stop here rather than
    // run on into whatever code follows.
    __builtin_trap();
}

}  // namespace

#endif
