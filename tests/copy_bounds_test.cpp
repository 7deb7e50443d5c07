// SPDX-License-Identifier: MIT
// The copy into the buffer reads the caller's bytes and nothing else. Each
// piece lies against an unreadable page, once starting right after one and
// once ending right before one, so that a read of a single byte outside it
// faults, even where the bytes it then stores are right.
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>

#include "piece_sizes.h"
#include "support.h"

using namespace sysout_test;

namespace {

constexpr size_t kBuf = SYSOUT_BUFFER_SIZE;

// Readable bytes between two unreadable pages.
class Guarded {
public:
    explicit Guarded(size_t bytes) {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        inner_ = (bytes + page - 1) / page * page;
        map_ = static_cast<char *>(
            mmap(nullptr, inner_ + 2 * page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (map_ == MAP_FAILED) {
            map_ = nullptr;
            return;
        }
        begin_ = map_ + page;
        if (mprotect(begin_, inner_, PROT_READ | PROT_WRITE) != 0) begin_ = nullptr;
        total_ = inner_ + 2 * page;
    }
    ~Guarded() {
        if (map_) munmap(map_, total_);
    }
    Guarded(const Guarded &) = delete;
    Guarded &operator=(const Guarded &) = delete;
    char *begin() const { return begin_; }
    char *end() const { return begin_ + inner_; }

private:
    char *map_ = nullptr, *begin_ = nullptr;
    size_t inner_ = 0, total_ = 0;
};

using CopyBounds = WithEmptyBuffer<>;

// Every piece size of the sweep (piece_sizes.h), on a few bytes already
// pending (which move the copy's destination and, for the long pieces,
// where each buffer's share ends).
TEST_F(CopyBounds, ReadsNothingBeforeOrAfterThePiece) {
    const std::vector<size_t> pieces = sweep_piece_sizes();
    Guarded region(2 * kBuf + 1);
    ASSERT_NE(region.begin(), nullptr);

    SeqPacketPair sock;
    unsigned seed = 0, failures = 0;
    for (size_t n : pieces) {
        for (const bool at_start : {true, false}) {
            char *const piece = at_start ? region.begin() : region.end() - n;
            const std::string bytes = pattern(n, ++seed);
            memcpy(piece, bytes.data(), n);
            const std::string before = pattern(n % 13, ++seed);
            buffered_syscall_write(sock.writer, before.data(), before.size());
            buffered_syscall_write(sock.writer, piece, n);
            buffered_syscall_flush(sock.writer);
            if (concat(sock.records()) != before + bytes && ++failures <= 8)
                ADD_FAILURE() << n << " bytes " << (at_start ? "after" : "before")
                              << " the unreadable page, on " << before.size() << " pending";
        }
    }
    EXPECT_EQ(failures, 0u);
}

}  // namespace
