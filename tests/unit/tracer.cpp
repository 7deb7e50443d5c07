// SPDX-License-Identifier: MIT
#include "tracer.h"

#include "support.h"

#include <elf.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>

// Under emulation there is nothing to trace (see why_no_tracer), so only a
// processor that runs the tests natively needs its count register here.
#ifndef SYSOUT_TEST_EMULATED
#  include <sys/user.h>
#  if defined(__riscv) || defined(__powerpc64__)
#    include <asm/ptrace.h>  // the C library's <sys/user.h> has no registers here
#  elif defined(__mips__)
#    include <asm/reg.h>  // where a register sits in the NT_PRSTATUS set
#    include <sys/procfs.h>
#  endif

namespace {

// The count is the third argument register of write(2).
#  if defined(__x86_64__)
using Regs = struct user_regs_struct;
unsigned long long &count_register(Regs &r) { return r.rdx; }
#  elif defined(__aarch64__)
using Regs = struct user_regs_struct;
unsigned long long &count_register(Regs &r) { return r.regs[2]; }
#  elif defined(__riscv)
using Regs = struct user_regs_struct;
unsigned long &count_register(Regs &r) { return r.a2; }
#  elif defined(__i386__)
using Regs = struct user_regs_struct;
long &count_register(Regs &r) { return r.edx; }
#  elif defined(__arm__)
using Regs = struct user_regs;
unsigned long &count_register(Regs &r) { return r.uregs[2]; }
#  elif defined(__powerpc64__)
using Regs = struct pt_regs;
unsigned long &count_register(Regs &r) { return r.gpr[5]; }
#  elif defined(__s390x__)
using Regs = struct _user_regs_struct;
unsigned long &count_register(Regs &r) { return r.gprs[4]; }
#  elif defined(__mips__)
struct Regs {
    elf_gregset_t r;
};
elf_greg_t &count_register(Regs &r) { return r.r[EF_R6]; }
#  else
#    define SYSOUT_TRACER_NO_REGISTER
#  endif

}  // namespace
#endif

namespace sysout_test {

const char *why_no_tracer() {
#if defined(SYSOUT_TEST_EMULATED)
    return "qemu-user cannot trace the program it emulates: no ptrace for this processor here";
#elif defined(SYSOUT_TRACER_NO_REGISTER)
    return "the tracer does not know this processor's count register (tests/unit/tracer.cpp)";
#else
    if (under_valgrind())
        return "valgrind performs the system calls itself; a tracer would edit its registers";
    return nullptr;
#endif
}

#if defined(SYSOUT_TEST_EMULATED) || defined(SYSOUT_TRACER_NO_REGISTER)
Traced run_with_long_writes_cut(const std::vector<size_t> &, const std::function<void()> &) {
    return {0, false};
}
#else
namespace {

bool get_regs(pid_t pid, Regs &r) {
    struct iovec io = {&r, sizeof r};
    return ptrace(PTRACE_GETREGSET, pid, reinterpret_cast<void *>(NT_PRSTATUS), &io) == 0;
}

bool set_regs(pid_t pid, Regs &r) {
    struct iovec io = {&r, sizeof r};
    return ptrace(PTRACE_SETREGSET, pid, reinterpret_cast<void *>(NT_PRSTATUS), &io) == 0;
}

}  // namespace

// The count register is put back at syscall exit, since the kernel
// preserves argument registers and the program would otherwise see a count
// it never set.
Traced run_with_long_writes_cut(const std::vector<size_t> &cuts,
                                const std::function<void()> &body) {
    const pid_t pid = start_child([&] {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        body();
    });
    int status = 0;
    waitpid(pid, &status, 0);  // stopped by SIGSTOP
    ptrace(PTRACE_SETOPTIONS, pid, nullptr,
           reinterpret_cast<void *>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    bool cutting = false;
    size_t made = 0;
    unsigned long long original = 0;
    int deliver = 0;
    for (;;) {
        ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void *>(static_cast<long>(deliver)));
        deliver = 0;
        if (waitpid(pid, &status, 0) < 0 || WIFEXITED(status) || WIFSIGNALED(status)) break;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            deliver = WSTOPSIG(status);  // a real signal: pass it on
            continue;
        }
        struct __ptrace_syscall_info info;
        if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void *>(sizeof info), &info) <= 0)
            continue;
        Regs regs;
        if (!get_regs(pid, regs)) continue;
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY && made < cuts.size() &&
            info.entry.nr == SYS_write && info.entry.args[2] > cuts[made]) {
            original = count_register(regs);
            count_register(regs) = cuts[made];
            cutting = set_regs(pid, regs);
            if (cutting) ++made;
        } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && cutting) {
            count_register(regs) = static_cast<decltype(count_register(regs) + 0)>(original);
            set_regs(pid, regs);
            cutting = false;
        }
    }
    return {status, made == cuts.size()};
}
#endif

}  // namespace sysout_test
