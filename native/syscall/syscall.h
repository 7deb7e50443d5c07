// SPDX-License-Identifier: MIT
// The library's two private kernel entries, on top of the processor's
// arch_syscall1 and arch_syscall3. Both expand inline into the single
// system-call instruction; they are never exported and check nothing, so
// the kernel's answer reaches the caller unchanged.
#ifndef SYSOUT_SYSCALL_H
#define SYSOUT_SYSCALL_H

#include "arch.h"
#include "sysout.h"

namespace sysout::detail {

// -EINTR. The library is built without the C library's headers, so the one
// error number it acts on is spelled here.
constexpr sysout_ssize_t kernel_eintr = -4;

[[gnu::always_inline]] inline sysout_ssize_t _internal_syscall_write(int fd, const char *buf,
                                                                     sysout_size_t count) {
    return arch_syscall3(SYSOUT_NR_write, fd, reinterpret_cast<long>(buf),
                         static_cast<long>(count));
}

// The code is widened with its sign; the kernel keeps its low eight bits.
[[gnu::always_inline, noreturn]] inline void _internal_syscall_exit(int code) {
    arch_syscall1(SYSOUT_NR_exit_group, static_cast<long>(code));
    // exit_group does not come back; should it ever, stop here rather than
    // run on into whatever code follows.
#ifdef SYSOUT_ARCH_TRAP
    SYSOUT_ARCH_TRAP();
#else
    __builtin_trap();
#endif
}

}  // namespace sysout::detail

#endif
