// syscall_write and syscall_exit, observed through the kernel: the records
// a socket received, the errors it returned, and the exit status a parent
// sees.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "support.h"

using namespace sysout_test;

namespace {

// One row: where the bytes go, what is passed, and what must come back.
struct WriteCase {
    const char *name;
    enum Target { kSocket, kClosedFd, kPipeReadEnd, kDevFull } target;
    const char *buf;
    size_t count;
    ssize_t result;                 // the kernel's raw answer
    std::vector<std::string> seen;  // records the socket received
};

void PrintTo(const WriteCase &c, std::ostream *os) { *os << c.name; }

class DirectWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(DirectWrite, ReturnsTheKernelsAnswerUnchanged) {
    const WriteCase &c = GetParam();
    SeqPacketPair sock;
    int fd = -1, pipe_fds[2] = {-1, -1};
    switch (c.target) {
        case WriteCase::kSocket: fd = sock.writer; break;
        case WriteCase::kClosedFd:
            fd = dup(sock.writer);
            close(fd);
            break;
        case WriteCase::kPipeReadEnd:
            ASSERT_EQ(pipe(pipe_fds), 0);
            fd = pipe_fds[0];
            break;
        case WriteCase::kDevFull: fd = open("/dev/full", O_WRONLY | O_CLOEXEC); break;
    }
    errno = 0;
    EXPECT_EQ(syscall_write(fd, c.buf, c.count), c.result);
    EXPECT_EQ(errno, 0) << "the library never sets errno";
    EXPECT_EQ(sock.records(), c.seen);
    if (c.target == WriteCase::kPipeReadEnd) {
        EXPECT_EQ(read_available(pipe_fds[0]), "");
        close(pipe_fds[0]);
        close(pipe_fds[1]);
    }
    if (c.target == WriteCase::kDevFull) close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirectWrite,
    ::testing::Values(
        WriteCase{"Whole", WriteCase::kSocket, "hello", 5, 5, {"hello"}},
        // A zero count still reaches the kernel: the socket gets an empty record.
        WriteCase{"ZeroCount", WriteCase::kSocket, "hello", 0, 0, {""}},
        WriteCase{"ClosedFdIsEBADF", WriteCase::kClosedFd, "hello", 5, -9, {}},
        WriteCase{"PipeReadEndIsEBADF", WriteCase::kPipeReadEnd, "hello", 5, -9, {}},
        WriteCase{"DevFullIsENOSPC", WriteCase::kDevFull, "hello", 5, -28, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DirectWriteShort, ReturnsTheShortCountAndWritesNothingMore) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sv), 0);
    const std::string data = pattern(1 << 20);
    ssize_t n = syscall_write(sv[0], data.data(), data.size());
    ASSERT_GT(n, 0);
    ASSERT_LT(static_cast<size_t>(n), data.size()) << "the socket should have too little room";
    // The socket is full now, and the library did not go on: another call
    // meets EAGAIN, and the reader holds exactly the first n bytes.
    EXPECT_EQ(syscall_write(sv[0], data.data() + n, data.size() - static_cast<size_t>(n)), -11);
    EXPECT_EQ(read_available(sv[1]), data.substr(0, static_cast<size_t>(n)));
    close(sv[0]);
    close(sv[1]);
}

TEST(DirectWriteOrder, DirectBytesOvertakeBufferedOnes) {
    discard_pending();
    SeqPacketPair sock;
    buffered_syscall_write(sock.writer, "buffered", 8);
    syscall_write(sock.writer, "direct", 6);
    buffered_syscall_flush(sock.writer);
    EXPECT_EQ(sock.records(), (std::vector<std::string>{"direct", "buffered"}));
}

// The code passed, and the status the parent must see: the low eight bits.
class ExitStatus : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(ExitStatus, ParentSeesTheLowEightBits) {
    const int code = GetParam().first;
    const int status = in_child([code] { syscall_exit(code); });
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Codes, ExitStatus,
                         ::testing::Values(std::make_pair(0, 0), std::make_pair(3, 3),
                                           std::make_pair(255, 255), std::make_pair(256, 0),
                                           std::make_pair(-1, 255), std::make_pair(0x12345, 0x45)));

TEST(Exit, FromASideThreadEndsTheWholeProcess) {
    const int status = in_child([] {
        alarm(10);  // had only the side thread ended, this would report it
        std::thread([] { syscall_exit(7); }).detach();
        for (;;) pause();
    });
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(Exit, FromTheMainThreadEndsTheOthersToo) {
    const int status = in_child([] {
        alarm(10);
        std::thread([] {
            for (;;) pause();
        }).detach();
        syscall_exit(5);
    });
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 5);
}

TEST(Exit, FlushesNothing) {
    discard_pending();
    SeqPacketPair sock;
    const int status = in_child([&] {
        buffered_syscall_write(sock.writer, "lost!", 5);
        syscall_exit(0);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(sock.records(), std::vector<std::string>{});
}

}  // namespace
