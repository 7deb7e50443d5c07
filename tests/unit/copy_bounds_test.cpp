// SPDX-License-Identifier: MIT
// The copy into the buffer reads the caller's bytes and nothing else. Each
// piece lies against an unreadable page, once starting right after one and
// once ending right before one, so that a read of a single byte outside it
// faults, even where the bytes it then stores are right.
//
// Then pieces that are not readable to their end: the read faults, and the
// program recovers and goes on. Whatever it flushes afterwards must be
// bytes that it handed over, in order, none twice, and never an earlier
// output that the buffer still held.
#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <tuple>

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

// Every piece size of the sweep from each source address modulo 8, onto a
// destination whose address modulo 8 the pending bytes move through too:
// a processor with strict alignment faults on a block load or store that
// assumes its width's alignment (SIGBUS), where others only slow down.
TEST_F(CopyBounds, EveryPieceArrivesFromEverySourceOffset) {
    const std::vector<size_t> pieces = sweep_piece_sizes();
    alignas(16) static char area[2 * kBuf + 1 + 8];
    SeqPacketPair sock;
    unsigned seed = 0, failures = 0;
    for (size_t offset = 0; offset < 8; ++offset) {
        for (size_t n : pieces) {
            char *const piece = area + offset;
            const std::string bytes = pattern(n, ++seed),
                              before = pattern((n + offset) % 8, ++seed);
            memcpy(piece, bytes.data(), n);
            buffered_syscall_write(sock.writer, before.data(), before.size());
            buffered_syscall_write(sock.writer, piece, n);
            buffered_syscall_flush(sock.writer);
            if (concat(sock.records()) != before + bytes && ++failures <= 8)
                ADD_FAILURE() << n << " bytes from offset " << offset << ", on " << before.size()
                              << " pending";
        }
    }
    EXPECT_EQ(failures, 0u);
}

// --- Pieces whose read faults part of the way. ---

// How a piece stops being readable: it runs into a page that is not mapped
// for reading (SIGSEGV), or into the part of a file mapping that lies past
// the end of the file, which was cut short after it was mapped (SIGBUS).
enum class Cut { Unmapped, Truncated };

void PrintTo(Cut cut, std::ostream *os) {
    *os << (cut == Cut::Unmapped ? "unmapped" : "truncated");
}

// `readable` bytes at the end of a mapping, then the fault. The bytes of a
// truncated file lie in a memfd: a mapping of it that reaches past its end
// raises SIGBUS there.
class ReadableUpTo {
public:
    ReadableUpTo(Cut cut, size_t readable) {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t inner = (readable + page_ - 1) / page_ * page_;
        size_ = inner + page_;
        int fd = -1;
        if (cut == Cut::Truncated) {
            fd = memfd_create("sysout-truncated", MFD_CLOEXEC);
            if (fd < 0 || ftruncate(fd, static_cast<off_t>(size_)) != 0) return;
        }
        void *map = mmap(nullptr, size_, PROT_READ | PROT_WRITE,
                         fd < 0 ? MAP_PRIVATE | MAP_ANONYMOUS : MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            map_ = static_cast<char *>(map);
            end_ = map_ + inner;
            const bool cut_off = fd < 0 ? mprotect(end_, page_, PROT_NONE) == 0
                                        : ftruncate(fd, static_cast<off_t>(inner)) == 0;
            if (!cut_off) end_ = nullptr;
        }
        if (fd >= 0) close(fd);
    }
    ~ReadableUpTo() {
        if (map_) munmap(map_, size_);
    }
    ReadableUpTo(const ReadableUpTo &) = delete;
    ReadableUpTo &operator=(const ReadableUpTo &) = delete;
    // The first byte that cannot be read, or null if the mapping failed.
    char *end() const { return end_; }
    // Whether an address lies in this mapping: readable or not.
    bool holds(const void *p) const {
        return map_ && p >= map_ && p < static_cast<const void *>(map_ + size_);
    }

private:
    char *map_ = nullptr, *end_ = nullptr;
    size_t page_ = 0, size_ = 0;
};

// Handlers for the fault, without SA_RESTART or SA_NODEFER: they note the
// signal and the address, and jump back.
sigjmp_buf recover;
volatile sig_atomic_t fault_signal;
void *volatile fault_address;

void on_fault(int sig, siginfo_t *info, void *) {
    fault_signal = sig;
    fault_address = info->si_addr;
    siglongjmp(recover, 1);
}

struct Fault {
    int signal;  // 0: none
    void *address;
};

// Runs `write` and recovers from a fault in it with siglongjmp, as a
// program may, with the handlers above in place for that time only.
template <typename Write>
Fault recover_from(Write write) {
    struct sigaction sa = {}, segv, bus;
    sa.sa_sigaction = on_fault;
    sa.sa_flags = SA_SIGINFO;
    sigaction(SIGSEGV, &sa, &segv);
    sigaction(SIGBUS, &sa, &bus);
    fault_signal = 0;
    if (sigsetjmp(recover, 1) == 0) write();
    sigaction(SIGSEGV, &segv, nullptr);
    sigaction(SIGBUS, &bus, nullptr);
    return {fault_signal, fault_address};
}

// Child exit statuses beside 0.
constexpr int kWrongSignal = 11, kNotTheCallersMemory = 12;

// Runs `write` in a forked child; the read of the caller's bytes must
// fault, with the signal that `cut` raises, at an address in `piece`'s
// mapping. The child then goes on with `after` and flushes it to `fd`.
// Returns the child's wait status.
template <typename Write>
int fault_then_flush(const ReadableUpTo &piece, Cut cut, Write write, const std::string &after,
                     int fd) {
    return in_child([&] {
        const Fault fault = recover_from(write);
        if (fault.signal != (cut == Cut::Unmapped ? SIGSEGV : SIGBUS)) _exit(kWrongSignal);
        // (A SIGBUS can come from the truncated file alone, and qemu-i386
        // reports its address a page too far.)
        if (fault.signal == SIGSEGV && !piece.holds(fault.address)) _exit(kNotTheCallersMemory);
        buffered_syscall_write(fd, after.data(), after.size());
        buffered_syscall_flush(fd);
    });
}

// Bytes pending, then a piece of which only the first `readable` bytes
// can be read: from each size class of the copy while the buffer has room,
// and in pieces that reach the end of the buffer before the fault or
// after one or two flushes.
struct HalfReadable {
    const char *name;
    size_t pending, size, readable;
};

void PrintTo(const HalfReadable &c, std::ostream *os) { *os << c.name; }

class FaultingPiece
    : public WithEmptyBuffer<::testing::TestWithParam<std::tuple<HalfReadable, Cut>>> {};

TEST_P(FaultingPiece, LeavesOnlyTheCallersBytesToWrite) {
    const HalfReadable &c = std::get<0>(GetParam());
    const Cut cut = std::get<1>(GetParam());
    ReadableUpTo region(cut, c.readable);
    ASSERT_NE(region.end(), nullptr) << strerror(errno);
    char *const piece = region.end() - c.readable;
    const std::string bytes = pattern(c.readable, 1);
    memcpy(piece, bytes.data(), bytes.size());

    // An earlier output, flushed, that the buffer still holds: a count
    // that ran ahead of the copy would send it again.
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const std::string earlier = pattern(kBuf - 1, 2);
    buffered_syscall_write(null, earlier.data(), earlier.size());
    buffered_syscall_flush(null);
    close(null);

    SeqPacketPair sock;
    const std::string pending = pattern(c.pending, 3), after = pattern(20, 4);
    buffered_syscall_write(sock.writer, pending.data(), pending.size());
    const int status = fault_then_flush(
        region, cut, [&] { buffered_syscall_write(sock.writer, piece, c.size); }, after,
        sock.writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;

    // The pending bytes, as many of the piece's readable bytes as went out
    // before the fault, and the bytes after it: nothing else.
    const std::string got = concat(sock.records());
    ASSERT_GE(got.size(), pending.size() + after.size());
    const size_t taken = got.size() - pending.size() - after.size();
    EXPECT_LE(taken, c.readable);
    EXPECT_TRUE(got == pending + bytes.substr(0, taken) + after)
        << "after the fault the socket received bytes the caller never handed over: "
        << same_records({got}, {pending + bytes.substr(0, taken) + after}).message();
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, FaultingPiece,
    ::testing::Combine(::testing::Values(HalfReadable{"OneToThreeBytes", 10, 3, 1},
                                         HalfReadable{"FourToSevenBytes", 10, 6, 3},
                                         HalfReadable{"EightToFifteenBytes", 10, 12, 5},
                                         HalfReadable{"SixteenToThirtyTwoBytes", 10, 24, 10},
                                         HalfReadable{"ThirtyTwoByteSteps", 10, 200, 100},
                                         HalfReadable{"LongRun", 10, 1000, 600},
                                         HalfReadable{"FaultBeforeTheBufferFills", 4000, 500, 50},
                                         HalfReadable{"FaultAfterAFlush", 4000, 500, 300},
                                         HalfReadable{"FaultAfterTwoFlushes", 100, 3 * kBuf,
                                                      2 * kBuf + 500}),
                       ::testing::Values(Cut::Unmapped, Cut::Truncated)),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == Cut::Unmapped
                                                                ? "IntoAnUnmappedPage"
                                                                : "IntoATruncatedFile");
    });

// A count near the top of size_t, with bytes pending: a common bug (a
// difference of two sizes that went negative, a -1 passed along), which
// must end in a fault while reading the caller's memory. Until then every
// byte goes through the buffer in full buffers; nothing is written outside
// it, so the library still works after the program recovers. (In the test
// process itself, not a child: only such a count takes two of the
// library's branches, which the coverage build counts at exit.)
class AbsurdCount : public WithEmptyBuffer<::testing::TestWithParam<size_t>> {};

TEST_P(AbsurdCount, FaultsReadingTheCallersBytes) {
    constexpr size_t readable = 16 * kBuf;
    ReadableUpTo region(Cut::Unmapped, readable);
    ASSERT_NE(region.end(), nullptr) << strerror(errno);
    char *const piece = region.end() - readable;
    const std::string bytes = pattern(readable, 5), pending = pattern(100, 6);
    memcpy(piece, bytes.data(), bytes.size());

    SeqPacketPair sock;
    buffered_syscall_write(sock.writer, pending.data(), pending.size());
    const Fault fault =
        recover_from([&] { buffered_syscall_write(sock.writer, piece, GetParam()); });
    EXPECT_EQ(fault.signal, SIGSEGV);
    EXPECT_TRUE(region.holds(fault.address)) << "the fault was not in the caller's memory";
    const std::string after = pattern(20, 7);
    buffered_syscall_write(sock.writer, after.data(), after.size());
    buffered_syscall_flush(sock.writer);

    // Full buffers while the bytes could be read, then the bytes after.
    const std::string all = pending + bytes;
    std::vector<std::string> want;
    for (size_t at = 0; at + kBuf <= all.size(); at += kBuf) want.push_back(all.substr(at, kBuf));
    want.push_back(after);
    EXPECT_TRUE(same_records(sock.records(), want));
}

INSTANTIATE_TEST_SUITE_P(NearTheTop, AbsurdCount,
                         ::testing::Values(SIZE_MAX, SIZE_MAX - 50, SIZE_MAX - 98),
                         [](const auto &info) {
                             return "SizeMaxLess" + std::to_string(SIZE_MAX - info.param);
                         });

}  // namespace
