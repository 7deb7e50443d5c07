// SPDX-License-Identifier: MIT
// Faults that the kernel really produces, each met by the direct and the
// buffered functions: what the caller sees, and what reaches the
// descriptor. Nothing crashes, no accepted byte is doubled or reordered,
// and no byte of a failed flush turns up later on another descriptor.
#include <errno.h>
#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "support.h"
#include "tracer.h"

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
    errno = 0;
    EXPECT_EQ(syscall_write(sink->fd, data.data(), data.size()), f.first);
    EXPECT_EQ(syscall_write(sink->fd, data.data(), data.size()), f.second);
    EXPECT_EQ(errno, 0) << "the library never sets errno";
    if (sink->reader >= 0) {
        // Exactly the bytes the kernel said it took, once.
        EXPECT_EQ(read_available(sink->reader),
                  data.substr(0, f.first > 0 ? static_cast<size_t>(f.first) : 0));
    }
}

TEST_P(Faults, BufferedBytesOfAFailedFlushAreGoneForGood) {
    const Fault &f = GetParam();
    SeqPacketPair good;  // first, so that it cannot take a closed sink's number
    auto sink = f.make();
    const std::string filler = pattern(kBuf, 9);
    if (sink->reader >= 0) {
        // Fill the pipe first, so that every flush meets EAGAIN.
        ASSERT_EQ(syscall_write(sink->fd, filler.data(), filler.size()),
                  static_cast<ssize_t>(kBuf));
    }

    // The flush inside the write fails; the call still reports every byte
    // taken, and only the 904 bytes after the lost buffer remain pending.
    const std::string doomed = pattern(kBuf + 904, 2);
    EXPECT_EQ(buffered_syscall_write(sink->fd, doomed.data(), doomed.size()),
              static_cast<ssize_t>(doomed.size()));
    buffered_syscall_flush(good.writer);
    EXPECT_TRUE(same_records(good.records(), {doomed.substr(kBuf)}));

    // An explicit flush that fails loses its bytes just as well.
    const std::string lost = pattern(700, 3);
    buffered_syscall_write(good.writer, lost.data(), lost.size());
    buffered_syscall_flush(sink->fd);
    buffered_syscall_flush(good.writer);
    EXPECT_TRUE(same_records(good.records(), {})) << "failed bytes reached another descriptor";

    buffered_syscall_write(good.writer, "after", 5);
    buffered_syscall_flush(good.writer);
    EXPECT_EQ(good.records(), std::vector<std::string>{"after"});
    if (sink->reader >= 0) {
        EXPECT_EQ(read_available(sink->reader), filler);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kernel, Faults,
    ::testing::Values(Fault{"ClosedDescriptorEBADF", closed_fd, -EBADF, -EBADF},
                      Fault{"PipeReadEndEBADF", pipe_read_end, -EBADF, -EBADF},
                      Fault{"DevFullENOSPC", dev_full, -ENOSPC, -ENOSPC},
                      Fault{"ReaderGoneEPIPE", broken_pipe, -EPIPE, -EPIPE},
                      // The kernel takes what fits; the library does not go on.
                      Fault{"NonBlockingPipeShortThenEAGAIN", full_nonblocking_pipe, kBuf,
                            -EAGAIN}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FaultsDirect, AnInterruptedWriteReturnsEINTRAndIsNotRetried) {
    int p[2];
    one_page_pipe(p);
    ASSERT_EQ(syscall_write(p[1], "<", 1), 1);  // a one-page write must now wait
    std::atomic<ssize_t> result{1};
    const std::string data = pattern(kBuf, 3);
    {
        BlockedCall writer([&] { result = syscall_write(p[1], data.data(), data.size()); });
        ASSERT_TRUE(writer.blocked()) << "the write never blocked";
        ASSERT_TRUE(writer.interrupt());
    }
    EXPECT_EQ(result, -EINTR);
    EXPECT_EQ(read_available(p[0]), "<");
    close(p[0]);
    close(p[1]);
}

TEST(FaultsDirect, ANullBufferIsEFAULTAndNothingArrives) {
    SeqPacketPair sock;
    EXPECT_EQ(syscall_write(sock.writer, nullptr, 16), -EFAULT);
    EXPECT_EQ(sock.records(), std::vector<std::string>{});
}

// Counts near the top of size_t (32 bits wide on i386, arm and mipsel),
// on a 16-byte buffer. The kernel must see each count whole, and refuse
// it: no buffer holds that many bytes (EFAULT), or no record is that
// large (EMSGSIZE), and a socket takes a record whole or not at all. A
// count cut short on its way would instead write the 16 bytes: each count
// below but the first ends in 16 once its top half, or all but its low
// byte, is gone.
class HugeCount : public ::testing::TestWithParam<size_t> {};

TEST_P(HugeCount, ReachesTheKernelWholeAndIsRefused) {
    SeqPacketPair sock;
    const std::string data = pattern(16, 6);
    const ssize_t result = syscall_write(sock.writer, data.data(), GetParam());
    EXPECT_TRUE(result == -EFAULT || result == -EMSGSIZE) << "result " << result;
    EXPECT_EQ(sock.records(), std::vector<std::string>{});
}

constexpr size_t kHalfBits = sizeof(size_t) * 4;

INSTANTIATE_TEST_SUITE_P(NearTheTop, HugeCount,
                         ::testing::Values(SIZE_MAX,
                                           SIZE_MAX / 2 + 1 + 16,         // the top bit, and 16
                                           (SIZE_MAX << kHalfBits) | 16,  // the top half, and 16
                                           (SIZE_MAX << 8) | 16),         // all but a byte, and 16
                         [](const auto &info) {
                             std::ostringstream name;
                             name << "Count0x" << std::hex << info.param;
                             return name.str();
                         });

// --- A tracer that shortens a write at syscall entry. ---

class Tracer : public WithEmptyBuffer<> {
protected:
    void SetUp() override {
        if (const char *why = why_no_tracer()) GTEST_SKIP() << why;
        WithEmptyBuffer::SetUp();
    }
};

TEST_F(Tracer, AShortenedFlushWriteIsContinued) {
    SeqPacketPair sock;
    const std::string data = pattern(kBuf, 4);
    auto [status, cut] = run_with_long_writes_cut({1000}, [&] {
        buffered_syscall_write(sock.writer, data.data(), data.size());
        syscall_exit(buffered_syscall_write(sock.writer, "", 0) == 0 ? 0 : 1);
    });
    ASSERT_TRUE(cut) << "the tracer never cut a write";
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const auto records = sock.records();
    EXPECT_EQ(sizes(records), (std::vector<size_t>{1000, kBuf - 1000}));
    EXPECT_TRUE(concat(records) == data) << "the bytes differ";
}

TEST_F(Tracer, AShortenedDirectWriteReturnsTheShortCount) {
    SeqPacketPair sock;
    const std::string data = pattern(kBuf, 5);
    // The only case here where the kernel would take the rest if asked
    // again, so the only one where a retry inside syscall_write shows.
    auto [status, cut] = run_with_long_writes_cut({1000}, [&] {
        const ssize_t n = syscall_write(sock.writer, data.data(), data.size());
        syscall_exit(n == 1000 ? 0 : 1);
    });
    ASSERT_TRUE(cut);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "syscall_write did not return the kernel's short count";
    EXPECT_TRUE(same_records(sock.records(), {data.substr(0, 1000)}));
}

// --- A timeout that jumps out of a blocked flush. ---

// A program gives up on a write that blocks: a timer's handler, without
// SA_RESTART, leaves it by siglongjmp, and the program goes on from ordinary
// code. The flush's earlier writes were cut short by the tracer, the last
// one blocks: the pipe is one page, and each write up to a page goes in
// whole or waits. The next flush must write exactly what the kernel had not
// taken, in order: nothing twice, nothing skipped.
struct Timeout {
    const char *name;
    std::vector<size_t> cuts;  // the flush's writes before the one that blocks
};

void PrintTo(const Timeout &c, std::ostream *os) { *os << c.name; }

sigjmp_buf timed_out;
void on_timeout(int) { siglongjmp(timed_out, 1); }

// What the child's exit status, beside 0, says went wrong.
const char *const kTimeoutFailures[] = {
    nullptr,
    "the write ahead of the buffer failed",
    "the flush never blocked",
    "the pipe did not hold exactly the cut writes at the jump",
    "the flush after the jump did not write exactly the bytes not yet taken",
    "bytes were still pending after that flush",
};

class TimedOutFlush : public WithEmptyBuffer<::testing::TestWithParam<Timeout>> {
protected:
    void SetUp() override {
        if (const char *why = why_no_tracer()) GTEST_SKIP() << why;
        WithEmptyBuffer::SetUp();
    }
};

TEST_P(TimedOutFlush, WritesWhatTheKernelHadNotTakenOnce) {
    const std::vector<size_t> &cuts = GetParam().cuts;
    int p[2];
    one_page_pipe(p);
    const std::string ahead = pattern(100, 1), data = pattern(kBuf, 2);
    size_t taken = 0;
    for (size_t cut : cuts) taken += cut;

    auto [status, cut] = run_with_long_writes_cut(cuts, [&] {
        // Ahead of the buffer's bytes, so that the last write cannot fit.
        if (write(p[1], ahead.data(), ahead.size()) != static_cast<ssize_t>(ahead.size())) _exit(1);
        struct sigaction sa = {};
        sa.sa_handler = on_timeout;
        sigaction(SIGALRM, &sa, nullptr);
        if (sigsetjmp(timed_out, 1) == 0) {
            const struct itimerval once = {{0, 0}, {0, 300000}};
            setitimer(ITIMER_REAL, &once, nullptr);
            buffered_syscall_write(p[1], data.data(), data.size());  // fills the buffer
            _exit(2);
        }
        if (read_available(p[0]) != ahead + data.substr(0, taken)) _exit(3);
        buffered_syscall_flush(p[1]);
        if (read_available(p[0]) != data.substr(taken)) _exit(4);
        buffered_syscall_flush(p[1]);
        if (!read_available(p[0]).empty()) _exit(5);
    });
    close(p[0]);
    close(p[1]);
    ASSERT_TRUE(cut) << "the tracer did not cut the flush's writes";
    ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
    const int code = WEXITSTATUS(status);
    EXPECT_EQ(code, 0) << (code < 6 ? kTimeoutFailures[code] : "an unknown exit status");
}

INSTANTIATE_TEST_SUITE_P(Jumps, TimedOutFlush,
                         ::testing::Values(Timeout{"BeforeAnyByteWasTaken", {}},
                                           Timeout{"AfterOneShortWrite", {1000}},
                                           Timeout{"AfterTwoShortWrites", {1000, 700}}),
                         [](const auto &info) { return std::string(info.param.name); });

// The same on every processor, without a tracer: the kernel itself cuts
// the flush's first write short. A stream socket with the smallest send
// buffer takes part of a page and waits; the timer's first tick ends that
// write with the part it took, the rest waits for room, and the second
// tick jumps out of that wait.
sig_atomic_t volatile ticks;
void on_tick(int) {
    if (++ticks == 2) siglongjmp(timed_out, 1);
}

// What the child's exit status, beside 0, says went wrong; the first is
// the kernel's doing, and skips the test.
const char *const kSlowSocketFailures[] = {
    nullptr,
    "the kernel took the whole flush in one write",
    "the socket did not hold a part of the buffer at the jump",
    "the flush after the jump did not write exactly the bytes not yet taken",
};

using SlowSocket = WithEmptyBuffer<>;

TEST_F(SlowSocket, AJumpOutOfTheFlushResendsNothing) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    int tiny = 1;  // the kernel rounds this up to its minimum send buffer
    setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &tiny, sizeof tiny);
    const std::string data = pattern(kBuf, 3);

    const int status = in_child([&] {
        if (write(sv[0], "<", 1) != 1) _exit(10);
        struct sigaction sa = {};
        sa.sa_handler = on_tick;
        sigaction(SIGALRM, &sa, nullptr);
        if (sigsetjmp(timed_out, 1) == 0) {
            const struct itimerval every = {{0, 250000}, {0, 250000}};
            setitimer(ITIMER_REAL, &every, nullptr);
            buffered_syscall_write(sv[0], data.data(), data.size());  // fills the buffer
            _exit(1);
        }
        const struct itimerval off = {};
        setitimer(ITIMER_REAL, &off, nullptr);
        const std::string taken = read_available(sv[1]);
        if (taken.size() < 2 || taken.size() > kBuf ||
            taken != "<" + data.substr(0, taken.size() - 1))
            _exit(2);
        buffered_syscall_flush(sv[0]);
        if (read_up_to(sv[1], kBuf + 1 - taken.size()) != data.substr(taken.size() - 1)) _exit(3);
    });
    close(sv[0]);
    close(sv[1]);
    ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
    const int code = WEXITSTATUS(status);
    if (code == 1) GTEST_SKIP() << kSlowSocketFailures[1];
    EXPECT_EQ(code, 0) << (code < 4 ? kSlowSocketFailures[code] : "an unknown exit status");
}

// --- Several threads at once. ---

TEST(Concurrency, DirectWritesFromManyThreadsLandWhole) {
    SeqPacketPair sock;
    constexpr int kThreads = 8, kEach = 200;
    std::set<std::string> sent;
    std::vector<std::vector<std::string>> messages(kThreads);
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kEach; ++i) {
            messages[t].push_back(
                std::to_string(t) + ":" + std::to_string(i) + ":" +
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
                if (syscall_write(sock.writer, m.data(), m.size()) !=
                    static_cast<ssize_t>(m.size()))
                    ++failures;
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
