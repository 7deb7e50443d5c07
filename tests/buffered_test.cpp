// buffered_syscall_write and buffered_syscall_flush, observed through the
// records a SOCK_SEQPACKET socket receives: one record per write(2).
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support.h"

using namespace sysout_test;

namespace {

constexpr size_t kBuf = SYSOUT_BUFFER_SIZE;

using Buffered = WithEmptyBuffer<>;

// Pieces written from an empty buffer; the writes the kernel must have seen
// by the end of them; and what an explicit flush then finds pending.
struct Sequence {
    const char *name;
    std::vector<size_t> pieces;
    std::vector<size_t> writes;
    size_t pending;
};

void PrintTo(const Sequence &c, std::ostream *os) { *os << c.name; }

using BufferedSequence = WithEmptyBuffer<::testing::TestWithParam<Sequence>>;

TEST_P(BufferedSequence, WritesOnlyFullBuffersAndKeepsEveryByteInOrder) {
    const Sequence &c = GetParam();
    SeqPacketPair sock;
    std::string sent;
    for (size_t i = 0; i < c.pieces.size(); ++i) {
        const std::string piece = pattern(c.pieces[i], static_cast<unsigned>(i + 1));
        // A zero count must not read its buffer: pass null to prove it.
        const char *buf = piece.empty() ? nullptr : piece.data();
        EXPECT_EQ(buffered_syscall_write(sock.writer, buf, piece.size()),
                  static_cast<ssize_t>(piece.size()));
        sent += piece;
    }
    const auto during = sock.records();
    EXPECT_EQ(sizes(during), c.writes);

    buffered_syscall_flush(sock.writer);
    const auto flushed = sock.records();
    EXPECT_EQ(sizes(flushed), c.pending ? std::vector<size_t>{c.pending} : std::vector<size_t>{});
    EXPECT_EQ(concat(during) + concat(flushed), sent);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, BufferedSequence,
    ::testing::Values(
        Sequence{"ZeroCount", {0}, {}, 0},
        Sequence{"OneShortOfFull", {kBuf - 1}, {}, kBuf - 1},
        Sequence{"TheByteThatFillsIt", {kBuf - 1, 1}, {kBuf}, 0},
        Sequence{"ThreeBuffersLessOne", {3 * kBuf - 1}, {kBuf, kBuf}, kBuf - 1},
        Sequence{"ExactlyTwoBuffers", {2 * kBuf}, {kBuf, kBuf}, 0},
        Sequence{"FullPieceOnTopOfPending", {100, kBuf}, {kBuf}, 100},
        Sequence{"LargePieceStillPassesThrough", {16 * kBuf + 5}, std::vector<size_t>(16, kBuf), 5},
        Sequence{"ManySmallPieces", std::vector<size_t>(41, 100), {kBuf}, 4},
        Sequence{"MixedSizes", {1, 4094, 1, 0, 8191, 3}, {kBuf, kBuf, kBuf}, 2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Buffered, FlushWithNothingPendingMakesNoWrite) {
    SeqPacketPair sock;
    buffered_syscall_flush(sock.writer);
    buffered_syscall_write(sock.writer, "x", 1);
    buffered_syscall_flush(sock.writer);
    buffered_syscall_flush(sock.writer);
    EXPECT_EQ(sock.records(), std::vector<std::string>{"x"});
}

TEST_F(Buffered, PendingBytesGoWhereTheFlushingCallSays) {
    SeqPacketPair a, b;
    const std::string first = pattern(10, 1), rest = pattern(kBuf - 10, 2);
    buffered_syscall_write(a.writer, first.data(), first.size());
    buffered_syscall_write(b.writer, rest.data(), rest.size());
    EXPECT_EQ(a.records(), std::vector<std::string>{});
    EXPECT_EQ(b.records(), std::vector<std::string>{first + rest});

    buffered_syscall_write(a.writer, "explicit", 8);
    buffered_syscall_flush(b.writer);
    EXPECT_EQ(a.records(), std::vector<std::string>{});
    EXPECT_EQ(b.records(), std::vector<std::string>{"explicit"});
}

TEST_F(Buffered, BytesOfAFailedFlushNeverReachAnotherDescriptor) {
    SeqPacketPair sock;
    const int closed = dup(sock.writer);
    close(closed);

    buffered_syscall_write(sock.writer, "doomed", 6);
    buffered_syscall_flush(closed);
    buffered_syscall_flush(sock.writer);
    EXPECT_EQ(sock.records(), std::vector<std::string>{});

    // A flush inside the write fails too, and the write still reports its
    // whole count; only the bytes after the lost buffer remain.
    const std::string big = pattern(kBuf + 904, 3);
    EXPECT_EQ(buffered_syscall_write(closed, big.data(), big.size()),
              static_cast<ssize_t>(big.size()));
    buffered_syscall_flush(sock.writer);
    EXPECT_EQ(sock.records(), std::vector<std::string>{big.substr(kBuf)});
}

// A writer thread blocked in the flush's write(2), and a way to interrupt it.
class FlushRetry : public WithEmptyBuffer<> {
protected:
    std::atomic<pid_t> tid{0};
    std::atomic<bool> done{false};
    std::thread writer;

    void start_writer(int fd, const std::string &data) {
        writer = std::thread([this, fd, &data] {
            tid = gettid();
            buffered_syscall_write(fd, data.data(), data.size());  // fills: flushes
            done = true;
        });
        ASSERT_TRUE(wait_until([this] { return tid != 0 && thread_state(tid) == 'S'; }))
            << "the writer never blocked";
    }

    void interrupt(InterruptingSignal &sig) {
        pthread_kill(writer.native_handle(), SIGUSR1);
        ASSERT_TRUE(wait_until([&] { return sig.deliveries() == 1; }));
    }

    // Reads until `want` bytes arrived or nothing more comes for a while.
    static std::string read_up_to(int fd, size_t want) {
        std::string got;
        char buf[8192];
        while (got.size() < want) {
            struct pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0) break;
            ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }

    void TearDown() override {
        if (writer.joinable()) writer.join();
        WithEmptyBuffer::TearDown();
    }
};

TEST_F(FlushRetry, AShortWriteIsContinuedUntilEveryByteIsWritten) {
    InterruptingSignal sig;
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    int tiny = 1;  // the kernel rounds this up to its minimum send buffer
    setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &tiny, sizeof tiny);
    ASSERT_EQ(syscall_write(sv[0], "<", 1), 1);

    // The flush's write takes part of the buffer and blocks for room; the
    // signal then makes the kernel return the short count.
    const std::string data = pattern(kBuf, 7);
    start_writer(sv[0], data);
    int queued = 0;
    ASSERT_TRUE(wait_until([&] { return ioctl(sv[1], FIONREAD, &queued) == 0 && queued > 1; }));
    ASSERT_LT(queued, static_cast<int>(kBuf + 1)) << "the write was not left partial";
    interrupt(sig);

    EXPECT_EQ(read_up_to(sv[1], kBuf + 1), "<" + data);
    writer.join();
    EXPECT_TRUE(done);
    close(sv[0]);
    close(sv[1]);
}

TEST_F(FlushRetry, AnInterruptedWriteIsAskedAgain) {
    InterruptingSignal sig;
    int p[2];
    one_page_pipe(p);
    // Holding one byte, it makes the flush's 4096-byte write wait without
    // taking anything.
    ASSERT_EQ(syscall_write(p[1], "<", 1), 1);

    const std::string data = pattern(kBuf, 8);
    start_writer(p[1], data);
    int queued = 0;
    ASSERT_EQ(ioctl(p[0], FIONREAD, &queued), 0);
    ASSERT_EQ(queued, 1) << "the write should take nothing before the signal";
    interrupt(sig);
    // Back in write(2), blocked again, rather than finished with bytes lost.
    ASSERT_TRUE(wait_until([&] { return done || thread_state(tid) == 'S'; }));

    EXPECT_EQ(read_up_to(p[0], kBuf + 1), "<" + data);
    writer.join();
    close(p[0]);
    close(p[1]);
}

}  // namespace
