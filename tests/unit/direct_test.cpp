// SPDX-License-Identifier: MIT
// syscall_write and syscall_exit, observed through the kernel: the records
// a socket received and the exit status a parent sees. The kernel's errors
// are in fault_test.cpp, with the faults that cause them.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "support.h"

using namespace sysout_test;

namespace {

TEST(DirectWrite, WritesTheBytesAsOneRecordAndReturnsTheCount) {
    SeqPacketPair sock;
    EXPECT_EQ(syscall_write(sock.writer, "hello", 5), 5);
    EXPECT_EQ(sock.records(), std::vector<std::string>{"hello"});
    // A zero count still reaches the kernel: the socket gets an empty record.
    EXPECT_EQ(syscall_write(sock.writer, "hello", 0), 0);
    EXPECT_EQ(sock.records(), std::vector<std::string>{""});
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
        alarm(5);  // had only the side thread ended, this would report it
        std::thread([] { syscall_exit(7); }).detach();
        for (;;) pause();
    });
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(Exit, FromTheMainThreadEndsTheOthersToo) {
    const int status = in_child([] {
        alarm(5);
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
