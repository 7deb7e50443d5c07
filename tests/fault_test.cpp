// Faults that the kernel really produces, each met by the direct and the
// buffered functions: what the caller sees, and what reaches the
// descriptor. Nothing crashes, no accepted byte is doubled or reordered,
// and no byte of a failed flush turns up later on another descriptor.
#include <elf.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <thread>

#include "support.h"

using namespace sysout_test;

namespace {

constexpr size_t kBuf = SYSOUT_BUFFER_SIZE;

// A descriptor that fails, and a way to read whatever did reach it.
struct Sink {
    int fd = -1;
    int reader = -1;  // -1: nothing can reach it
    std::vector<int> to_close;
    ~Sink() {
        for (int f : to_close) close(f);
    }
};

struct Fault {
    const char *name;
    std::unique_ptr<Sink> (*make)();
    // What syscall_write of 10000 bytes returns, then what a second call
    // returns: the kernel's raw results.
    ssize_t first, second;
};

void PrintTo(const Fault &f, std::ostream *os) { *os << f.name; }

std::unique_ptr<Sink> closed_fd() {
    auto s = std::make_unique<Sink>();
    s->fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    close(s->fd);
    return s;
}

std::unique_ptr<Sink> pipe_read_end() {
    auto s = std::make_unique<Sink>();
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) abort();
    s->fd = p[0];
    s->to_close = {p[0], p[1]};
    return s;
}

std::unique_ptr<Sink> dev_full() {
    auto s = std::make_unique<Sink>();
    s->fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    s->to_close = {s->fd};
    return s;
}

// The reader is gone; SIGPIPE is ignored for the whole test program (see
// main below), so the write fails with EPIPE instead of killing it.
std::unique_ptr<Sink> broken_pipe() {
    auto s = std::make_unique<Sink>();
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) abort();
    close(p[0]);
    s->fd = p[1];
    s->to_close = {p[1]};
    return s;
}

// A non-blocking pipe of one page: a large write is cut short, and once
// the pipe is full every further write meets EAGAIN.
std::unique_ptr<Sink> full_nonblocking_pipe() {
    auto s = std::make_unique<Sink>();
    int p[2];
    one_page_pipe(p, O_NONBLOCK);
    s->fd = p[1];
    s->reader = p[0];
    s->to_close = {p[0], p[1]};
    return s;
}

using Faults = WithEmptyBuffer<::testing::TestWithParam<Fault>>;

TEST_P(Faults, DirectWriteReturnsTheKernelsError) {
    const Fault &f = GetParam();
    auto sink = f.make();
    const std::string data = pattern(10000, 1);
    EXPECT_EQ(syscall_write(sink->fd, data.data(), data.size()), f.first);
    EXPECT_EQ(syscall_write(sink->fd, data.data(), data.size()), f.second);
    if (sink->reader >= 0) {
        // Exactly the bytes the kernel said it took, once.
        EXPECT_EQ(read_available(sink->reader), data.substr(0, f.first > 0 ? static_cast<size_t>(f.first) : 0));
    }
}

TEST_P(Faults, BufferedBytesOfAFailedFlushAreGoneForGood) {
    const Fault &f = GetParam();
    auto sink = f.make();
    const std::string filler = pattern(kBuf, 9);
    if (sink->reader >= 0) {
        // Fill the pipe first, so that every flush meets EAGAIN.
        ASSERT_EQ(syscall_write(sink->fd, filler.data(), filler.size()), static_cast<ssize_t>(kBuf));
    }
    const std::string doomed = pattern(kBuf + 904, 2);
    // The flush inside fails; the call still reports every byte taken.
    EXPECT_EQ(buffered_syscall_write(sink->fd, doomed.data(), doomed.size()),
              static_cast<ssize_t>(doomed.size()));
    buffered_syscall_flush(sink->fd);  // the remaining 904 fail too

    SeqPacketPair good;
    buffered_syscall_flush(good.writer);
    EXPECT_EQ(good.records(), std::vector<std::string>{}) << "failed bytes reached another descriptor";
    buffered_syscall_write(good.writer, "after", 5);
    buffered_syscall_flush(good.writer);
    EXPECT_EQ(good.records(), std::vector<std::string>{"after"});
    if (sink->reader >= 0) {
        EXPECT_EQ(read_available(sink->reader), filler);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kernel, Faults,
    ::testing::Values(Fault{"ClosedDescriptorEBADF", closed_fd, -9, -9},
                      Fault{"PipeReadEndEBADF", pipe_read_end, -9, -9},
                      Fault{"DevFullENOSPC", dev_full, -28, -28},
                      Fault{"ReaderGoneEPIPE", broken_pipe, -32, -32},
                      Fault{"NonBlockingPipeShortThenEAGAIN", full_nonblocking_pipe, 4096, -11}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FaultsDirect, AnInterruptedWriteReturnsEINTRAndIsNotRetried) {
    InterruptingSignal sig;
    int p[2];
    one_page_pipe(p);
    ASSERT_EQ(syscall_write(p[1], "<", 1), 1);  // a one-page write must now wait
    std::atomic<pid_t> tid{0};
    std::atomic<ssize_t> result{1};
    const std::string data = pattern(kBuf, 3);
    std::thread writer([&] {
        tid = gettid();
        result = syscall_write(p[1], data.data(), data.size());
    });
    ASSERT_TRUE(wait_until([&] { return tid != 0 && thread_state(tid) == 'S'; }));
    pthread_kill(writer.native_handle(), SIGUSR1);
    writer.join();
    EXPECT_EQ(result, -4);
    EXPECT_EQ(sig.deliveries(), 1);
    EXPECT_EQ(read_available(p[0]), "<");
    close(p[0]);
    close(p[1]);
}

TEST(FaultsDirect, ANullBufferIsEFAULTAndNothingArrives) {
    SeqPacketPair sock;
    EXPECT_EQ(syscall_write(sock.writer, nullptr, 16), -14);
    EXPECT_EQ(sock.records(), std::vector<std::string>{});
}

// --- A tracer that shortens a write at syscall entry. ---

// The count is the third argument register of write(2).
#if defined(__x86_64__)
using Regs = struct user_regs_struct;
unsigned long long &count_register(Regs &r) { return r.rdx; }
#elif defined(__aarch64__)
using Regs = struct user_regs_struct;
unsigned long long &count_register(Regs &r) { return r.regs[2]; }
#elif defined(__riscv)
}  // namespace
#include <asm/ptrace.h>  // the C library's <sys/user.h> has no registers here
namespace {
using Regs = struct user_regs_struct;
unsigned long &count_register(Regs &r) { return r.a2; }
#endif

bool get_regs(pid_t pid, Regs &r) {
    struct iovec io = {&r, sizeof r};
    return ptrace(PTRACE_GETREGSET, pid, reinterpret_cast<void *>(NT_PRSTATUS), &io) == 0;
}
bool set_regs(pid_t pid, Regs &r) {
    struct iovec io = {&r, sizeof r};
    return ptrace(PTRACE_SETREGSET, pid, reinterpret_cast<void *>(NT_PRSTATUS), &io) == 0;
}

// Runs `body` in a traced child. The child's first write(2) that asks for
// more than `cut` bytes is cut to `cut` at entry, and its count register
// is put back at exit, since the kernel preserves argument registers and
// the program would otherwise see a count it never set. Returns the wait
// status and whether a write was cut.
std::pair<int, bool> traced(size_t cut, const std::function<void()> &body) {
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);  // stopped by SIGSTOP
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void *>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    bool cutting = false, was_cut = false;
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
        if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void *>(sizeof info), &info) <= 0) continue;
        Regs regs;
        if (!get_regs(pid, regs)) continue;
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY && !was_cut && info.entry.nr == SYS_write &&
            info.entry.args[2] > cut) {
            original = count_register(regs);
            count_register(regs) = cut;
            cutting = was_cut = set_regs(pid, regs);
        } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && cutting) {
            count_register(regs) = static_cast<decltype(count_register(regs) + 0)>(original);
            set_regs(pid, regs);
            cutting = false;
        }
    }
    return {status, was_cut};
}

class Tracer : public WithEmptyBuffer<> {
protected:
    void SetUp() override {
#ifdef SYSOUT_TEST_EMULATED
        GTEST_SKIP() << "qemu-user cannot trace the program it emulates: no ptrace for this processor here";
#endif
        if (under_valgrind()) GTEST_SKIP() << "valgrind performs the system calls itself; a tracer would edit its registers";
        WithEmptyBuffer::SetUp();
    }
};

TEST_F(Tracer, AShortenedFlushWriteIsContinued) {
    SeqPacketPair sock;
    const std::string data = pattern(kBuf, 4);
    auto [status, cut] = traced(1000, [&] {
        buffered_syscall_write(sock.writer, data.data(), data.size());
        syscall_exit(buffered_syscall_write(sock.writer, "", 0) == 0 ? 0 : 1);
    });
    ASSERT_TRUE(cut) << "the tracer never cut a write";
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const auto records = sock.records();
    EXPECT_EQ(sizes(records), (std::vector<size_t>{1000, kBuf - 1000}));
    EXPECT_EQ(concat(records), data);
}

TEST_F(Tracer, AShortenedDirectWriteReturnsTheShortCount) {
    SeqPacketPair sock;
    const std::string data = pattern(kBuf, 5);
    auto [status, cut] = traced(1000, [&] {
        const ssize_t n = syscall_write(sock.writer, data.data(), data.size());
        syscall_exit(n == 1000 ? 0 : 1);
    });
    ASSERT_TRUE(cut);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "syscall_write did not return the kernel's short count";
    EXPECT_EQ(sock.records(), std::vector<std::string>{data.substr(0, 1000)});
}

// --- Several threads at once. ---

TEST(Concurrency, DirectWritesFromManyThreadsLandWhole) {
    SeqPacketPair sock;
    constexpr int kThreads = 8, kEach = 200;
    std::set<std::string> sent;
    std::vector<std::vector<std::string>> messages(kThreads);
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kEach; ++i) {
            messages[t].push_back(std::to_string(t) + ":" + std::to_string(i) + ":" +
                                  pattern(100 + static_cast<size_t>((t * 37 + i * 11) % 900), t * 1000u + i));
            sent.insert(messages[t].back());
        }
    std::vector<std::string> received;
    std::thread reader([&] {
        std::string buf(2048, '\0');
        while (received.size() < kThreads * kEach) {
            ssize_t n = recv(sock.reader, &buf[0], buf.size(), MSG_TRUNC);
            if (n <= 0) break;
            received.emplace_back(buf.data(), static_cast<size_t>(n));
        }
    });
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            for (const auto &m : messages[t])
                if (syscall_write(sock.writer, m.data(), m.size()) != static_cast<ssize_t>(m.size())) ++failures;
        });
    for (auto &w : writers) w.join();
    reader.join();
    EXPECT_EQ(failures, 0);
    ASSERT_EQ(received.size(), sent.size());
    EXPECT_EQ(std::set<std::string>(received.begin(), received.end()), sent);
}

}  // namespace

int main(int argc, char **argv) {
    signal(SIGPIPE, SIG_IGN);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
