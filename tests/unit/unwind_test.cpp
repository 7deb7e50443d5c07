// SPDX-License-Identifier: MIT
// Unwinding through the library: a backtrace taken from a signal handler
// while a thread is blocked in syscall_write (where a hang watchdog or a
// profiler samples it) must go on past the library's frame into its
// callers'. That needs the library's unwind tables.
#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "support.h"

using namespace sysout_test;

namespace {

// One backtrace per delivery of the signal, for the first few.
constexpr int kSamples = 16;
constexpr int kMaxFrames = 64;
void *frames[kSamples][kMaxFrames];
int frame_counts[kSamples];
std::atomic<int> deliveries;  // lock-free, so safe in a handler

void take_backtrace(int) {
    const int i = deliveries.fetch_add(1);
    if (i < kSamples) frame_counts[i] = backtrace(frames[i], kMaxFrames);
}

// Where blocked_write returns to in its caller: a frame two above the
// library's.
void *volatile caller_return;

[[gnu::noinline]] ssize_t blocked_write(int fd, const char *buf, size_t n) {
    // (sparc's return address register holds the call's own address; the
    // unwinder reports where the call returns to, 8 bytes on.)
    caller_return = __builtin_extract_return_addr(__builtin_return_address(0));
    const ssize_t r = syscall_write(fd, buf, n);
    __asm__ volatile("" ::: "memory");  // not a tail call: keep this frame
    return r;
}

// Whether a frame's address is that return address. Thumb code's return
// addresses carry bit 0, which the unwinder drops from the ones it reports.
bool is_return_address(void *frame, void *ret) {
#if defined(__arm__)
    return (reinterpret_cast<uintptr_t>(frame) | 1) == (reinterpret_cast<uintptr_t>(ret) | 1);
#else
    return frame == ret;
#endif
}

bool in_library(void *pc) {
    Dl_info info;
    return dladdr(pc, &info) != 0 && info.dli_fname != nullptr &&
           std::string(info.dli_fname).find("libsysout.so") != std::string::npos;
}

TEST(Unwind, ABacktraceFromASignalReachesTheCallersOfABlockedWrite) {
#if defined(SYSOUT_TEST_EMULATOR) && \
    (defined(__i386__) || defined(__powerpc__) || defined(__hppa__))
    // There the unwinder misreads the signal frame that qemu-user builds
    // around a blocked system call: on ppc64el and hppa it finds no pc in
    // the library, on 32-bit powerpc it aborts, and on i386 the program
    // ends in std::terminate after the handler returns. On i386 the test
    // passes on the real kernel.
    GTEST_SKIP() << "qemu-user's signal frame around a blocked system call is not one the unwinder "
                    "reads here";
#endif
    // The first backtrace loads the unwinder, which is not safe in a handler.
    void *warm_up[4];
    ASSERT_GT(backtrace(warm_up, 4), 0);

    // No SA_RESTART: the signal ends the write with EINTR.
    struct sigaction sa = {}, old = {};
    sa.sa_handler = take_backtrace;
    sigemptyset(&sa.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR2, &sa, &old), 0);

    int p[2];
    one_page_pipe(p);
    const std::string page = pattern(4096, 7);
    ASSERT_EQ(syscall_write(p[1], page.data(), page.size()), 4096);  // full: the next write waits
    deliveries = 0;
    const pid_t me = gettid();
    const pthread_t self = pthread_self();
    std::atomic<bool> done{false};
    std::thread poke([&] {
        // The thread may sleep elsewhere a moment before the write, and a
        // signal then ends nothing: signal it until the write has ended.
        for (int i = 0; i < 500 && !done; ++i) {
            if (thread_state(me) == 'S') pthread_kill(self, SIGUSR2);
            struct timespec ms10 = {0, 10000000};
            nanosleep(&ms10, nullptr);
        }
        if (!done) read_available(p[0]);  // never interrupted: let it finish
    });
    const ssize_t r = blocked_write(p[1], page.data(), page.size());
    done = true;
    poke.join();
    sigaction(SIGUSR2, &old, nullptr);
    close(p[0]);
    close(p[1]);
    ASSERT_EQ(r, -EINTR) << "the signal did not interrupt the write";

    // The backtrace taken in the write is the one with the library's frame.
    std::string listing;
    int library_frame = -1, caller_frame = -1;
    for (int s = 0; s < std::min<int>(deliveries, kSamples) && library_frame < 0; ++s) {
        listing.clear();
        caller_frame = -1;
        for (int i = 0; i < frame_counts[s]; ++i) {
            Dl_info info{};
            dladdr(frames[s][i], &info);
            listing += "\n  " + std::to_string(i) + ": " + (info.dli_fname ? info.dli_fname : "?") +
                       " " + (info.dli_sname ? info.dli_sname : "");
            if (library_frame < 0 && in_library(frames[s][i])) library_frame = i;
            if (is_return_address(frames[s][i], caller_return)) caller_frame = i;
        }
    }
    ASSERT_GE(library_frame, 0) << "no backtrace has a frame in the library:" << listing;
    EXPECT_GT(caller_frame, library_frame) << "the backtrace stops at the library:" << listing;
}

}  // namespace
