// SPDX-License-Identifier: MIT
// A piece larger than SSIZE_MAX, which only a 32-bit processor can map. It
// passes through the buffer whole, which takes seconds under qemu-user,
// hence a program with a time limit of its own.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "support.h"

using namespace sysout_test;

namespace {

constexpr size_t kBuf = SYSOUT_BUFFER_SIZE;

using LargeCount = WithEmptyBuffer<>;

// A count above SSIZE_MAX, which only a 32-bit processor can map: the call
// takes SSIZE_MAX bytes and returns that number, as write(2) returns a
// partial count, rather than a result that reads as an error. The piece's
// bytes around SSIZE_MAX differ from one another, so the last ones taken
// are known by what a flush finds pending.
TEST_F(LargeCount, ACountAboveSsizeMaxTakesSsizeMaxBytes) {
    constexpr size_t largest = std::numeric_limits<ssize_t>::max();
    if (sizeof(size_t) > 4)
        GTEST_SKIP()
            << "a piece of more than SSIZE_MAX bytes does not fit in a 64-bit address space";
    const size_t count = largest + 0x1006;  // 0x80001005 on a 32-bit processor
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    char *piece = static_cast<char *>(mmap(nullptr, count, PROT_READ | PROT_WRITE,
                                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
    if (piece == MAP_FAILED)
        GTEST_SKIP() << "no room for a piece of 0x" << std::hex << count
                     << " bytes in this address space: " << strerror(errno);
    // Only the pages around SSIZE_MAX are written; the rest read as zeros.
    const size_t marked = (largest - kBuf) / page * page;
    const std::string tail = pattern(count - marked, 3);
    memcpy(piece + marked, tail.data(), tail.size());

    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const std::string before = pattern(1000, 4);
    buffered_syscall_write(null, before.data(), before.size());
    const ssize_t n = buffered_syscall_write(null, piece, count);
    close(null);
    munmap(piece, count);
    EXPECT_EQ(n, static_cast<ssize_t>(largest));

    // 1000 + SSIZE_MAX bytes taken: all but the last 999 were written.
    SeqPacketPair sock;
    buffered_syscall_flush(sock.writer);
    const size_t left = (before.size() + largest) % kBuf;
    EXPECT_TRUE(same_records(sock.records(), {tail.substr(largest - marked - left, left)}));
}

}  // namespace
