// SPDX-License-Identifier: MIT
// buffered_syscall_write and buffered_syscall_flush, observed through the
// records a SOCK_SEQPACKET socket receives: one record per write(2).
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "piece_sizes.h"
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
    EXPECT_TRUE(concat(during) + concat(flushed) == sent) << "the bytes differ";
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, BufferedSequence,
    ::testing::Values(
        Sequence{"ZeroCount", {0}, {}, 0}, Sequence{"OneShortOfFull", {kBuf - 1}, {}, kBuf - 1},
        Sequence{"TheByteThatFillsIt", {kBuf - 1, 1}, {kBuf}, 0},
        Sequence{"ThreeBuffersLessOne", {3 * kBuf - 1}, {kBuf, kBuf}, kBuf - 1},
        Sequence{"ExactlyTwoBuffers", {2 * kBuf}, {kBuf, kBuf}, 0},
        Sequence{"FullPieceOnTopOfPending", {100, kBuf}, {kBuf}, 100},
        Sequence{"LargePieceStillPassesThrough", {16 * kBuf + 5}, std::vector<size_t>(16, kBuf), 5},
        Sequence{"ManySmallPieces", std::vector<size_t>(41, 100), {kBuf}, 4},
        Sequence{"MixedSizes", {1, 4094, 1, 0, 8191, 3}, {kBuf, kBuf, kBuf}, 2}),
    [](const auto &info) { return std::string(info.param.name); });

// Every piece size of the sweep (piece_sizes.h), each written on top of
// several fills. Each case gets bytes of its own, so a byte that the copy
// skipped keeps an earlier case's byte and shows. The kernel must see only
// full buffers during the write and the rest at the flush.
TEST_F(Buffered, EveryPieceSizeOnEveryFillArrivesWholeAndInOrder) {
    struct Fill {
        const char *name;
        size_t (*pending)(size_t piece);
    };
    const Fill fills[] = {
        {"empty", [](size_t) -> size_t { return 0; }},
        {"1 pending", [](size_t) -> size_t { return 1; }},
        {"one short of full", [](size_t) -> size_t { return kBuf - 1; }},
        // About half the piece fits, the rest starts the next buffer.
        {"straddling the end",
         [](size_t n) -> size_t { return kBuf - ((n / 2) % kBuf ? (n / 2) % kBuf : 1); }},
    };
    const std::vector<size_t> pieces = sweep_piece_sizes();

    SeqPacketPair sock;
    unsigned seed = 0, failures = 0;
    for (const Fill &fill : fills) {
        for (size_t n : pieces) {
            const size_t k = fill.pending(n);
            const std::string before = pattern(k, ++seed), piece = pattern(n, ++seed);
            buffered_syscall_write(sock.writer, before.data(), k);
            const ssize_t accepted = buffered_syscall_write(sock.writer, piece.data(), n);
            const auto during = sock.records();
            buffered_syscall_flush(sock.writer);
            const auto flushed = sock.records();

            // The writes the kernel must see: every full buffer during the
            // call, then what is left.
            const std::string all = before + piece;
            std::vector<std::string> want_during, want_flushed;
            for (size_t at = 0; at + kBuf <= all.size(); at += kBuf)
                want_during.push_back(all.substr(at, kBuf));
            if (all.size() % kBuf)
                want_flushed.push_back(all.substr(all.size() - all.size() % kBuf));

            const auto in_call = same_records(during, want_during);
            const auto at_flush = same_records(flushed, want_flushed);
            if (accepted != static_cast<ssize_t>(n) || !in_call || !at_flush) {
                // A broken size class fails hundreds of cases: name a few.
                if (++failures <= 8)
                    ADD_FAILURE() << n << " bytes on a fill of " << k << " (" << fill.name
                                  << "): returned " << accepted << "; during the call "
                                  << (in_call ? "right" : in_call.message()) << "; at the flush "
                                  << (at_flush ? "right" : at_flush.message());
            }
        }
    }
    EXPECT_EQ(failures, 0u) << "cases failed, of " << seed / 2;
}

// A long piece from every place in a page, against the buffer's own: the
// processor's block move, where there is one, is left for the copy's loop
// where the source lies 1 to 31 bytes before the destination, modulo a
// page. Either way every byte arrives. 1500 bytes go by the common path,
// 6000 fill the buffer and leave 1904 pending, each copy at that distance.
TEST_F(Buffered, ALongPieceFromEveryPlaceInAPageArrivesWhole) {
    SeqPacketPair sock;
    constexpr size_t kPage = 4096, kLongest = 6000;
    const std::string bytes = pattern(2 * kPage + kLongest, 7);
    const auto start = reinterpret_cast<uintptr_t>(bytes.data());
    const char *const page = bytes.data() + ((kPage - start % kPage) % kPage);
    size_t failures = 0;
    for (const size_t size : {size_t{1500}, kLongest}) {
        for (size_t offset = 0; offset < kPage; ++offset) {
            const char *const piece = page + offset;
            EXPECT_EQ(buffered_syscall_write(sock.writer, piece, size), static_cast<ssize_t>(size));
            buffered_syscall_flush(sock.writer);
            if (concat(sock.records()) != std::string(piece, size) && ++failures <= 3)
                ADD_FAILURE() << size << " bytes from offset " << offset << " in a page differ";
        }
    }
    EXPECT_EQ(failures, 0u);
}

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
    EXPECT_TRUE(same_records(b.records(), {first + rest}));

    buffered_syscall_write(a.writer, "explicit", 8);
    buffered_syscall_flush(b.writer);
    EXPECT_EQ(a.records(), std::vector<std::string>{});
    EXPECT_EQ(b.records(), std::vector<std::string>{"explicit"});
}

// A second copy of the library, loaded from another path: it has a buffer
// of its own, and the flush that its writer calls by name may bind to the
// first copy's. Whatever that flush does, every byte given to the second
// copy reaches the second copy's descriptor, in order; without
// RTLD_DEEPBIND the first copy's pending bytes go there too, ahead of them.
struct SecondCopy {
    const char *name;
    int flags;
    bool first_flushed_by_second;  // where the first copy's bytes go
};

void PrintTo(const SecondCopy &c, std::ostream *os) { *os << c.name; }

// ASan ends the process that loads a library with RTLD_DEEPBIND.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

class TwoCopies : public WithEmptyBuffer<::testing::TestWithParam<SecondCopy>> {
protected:
    void SetUp() override {
        if (kAddressSanitizer && (GetParam().flags & RTLD_DEEPBIND))
            GTEST_SKIP() << "ASan refuses a library loaded with RTLD_DEEPBIND";
        WithEmptyBuffer::SetUp();
        void *first = dlopen("libsysout.so", RTLD_NOW | RTLD_NOLOAD);
        const link_map *map = nullptr;
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(dlinfo(first, RTLD_DI_LINKMAP, &map), 0);
        dlclose(first);
        char dir[] = "/tmp/sysout-two-copies-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        const std::string copy = dir_ + "/libsysout.so";
        std::filesystem::copy_file(map->l_name, copy);
        second_ = dlopen(copy.c_str(), GetParam().flags);
        ASSERT_NE(second_, nullptr) << dlerror();
    }
    void TearDown() override {
        if (second_) dlclose(second_);
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
        WithEmptyBuffer::TearDown();
    }
    template <typename F>
    F *in_second(const char *name) {
        return reinterpret_cast<F *>(dlsym(second_, name));
    }

private:
    std::string dir_;
    void *second_ = nullptr;
};

TEST_P(TwoCopies, EveryByteGivenToTheSecondReachesItsDescriptorInOrder) {
    const auto write2 = in_second<decltype(buffered_syscall_write)>("buffered_syscall_write");
    const auto flush2 = in_second<decltype(buffered_syscall_flush)>("buffered_syscall_flush");
    ASSERT_NE(write2, nullptr);
    ASSERT_NE(flush2, nullptr);
    ASSERT_NE(reinterpret_cast<void *>(write2), reinterpret_cast<void *>(&buffered_syscall_write));

    SeqPacketPair a, b;
    const std::string first = pattern(5, 1), second = pattern(kBuf + 10, 2);
    buffered_syscall_write(a.writer, first.data(), first.size());
    EXPECT_EQ(write2(b.writer, second.data(), second.size()), static_cast<ssize_t>(second.size()));
    std::vector<std::string> during{second.substr(0, kBuf)};
    if (GetParam().first_flushed_by_second) during.insert(during.begin(), first);
    EXPECT_TRUE(same_records(b.records(), during));

    flush2(b.writer);
    EXPECT_TRUE(same_records(b.records(), {second.substr(kBuf)}));
    buffered_syscall_flush(a.writer);
    EXPECT_TRUE(same_records(a.records(), GetParam().first_flushed_by_second
                                              ? std::vector<std::string>{}
                                              : std::vector<std::string>{first}));
}

INSTANTIATE_TEST_SUITE_P(
    Loaded, TwoCopies,
    ::testing::Values(SecondCopy{"Local", RTLD_NOW | RTLD_LOCAL, true},
                      SecondCopy{"DeepBind", RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND, false}),
    [](const auto &info) { return std::string(info.param.name); });

// A flush whose write(2) takes fewer bytes than were pending goes on with
// the rest; one that is interrupted before it takes any asks again. The
// writer is a thread blocked in the flush's write, and a signal without
// SA_RESTART ends that write early.
using FlushRetry = WithEmptyBuffer<>;

TEST_F(FlushRetry, AShortWriteIsContinuedUntilEveryByteIsWritten) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    int tiny = 1;  // the kernel rounds this up to its minimum send buffer
    setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &tiny, sizeof tiny);
    ASSERT_EQ(syscall_write(sv[0], "<", 1), 1);

    // The flush's write takes part of the buffer and blocks for room; the
    // signal then makes the kernel return the short count.
    const std::string data = pattern(kBuf, 7);
    BlockedCall writer([&] { buffered_syscall_write(sv[0], data.data(), data.size()); });
    ASSERT_TRUE(writer.blocked()) << "the writer never blocked";
    int queued = 0;
    ASSERT_TRUE(wait_until([&] { return ioctl(sv[1], FIONREAD, &queued) == 0 && queued > 1; }));
    ASSERT_LT(queued, static_cast<int>(kBuf + 1)) << "the write was not left partial";
    ASSERT_TRUE(writer.interrupt());

    EXPECT_EQ(read_up_to(sv[1], kBuf + 1), "<" + data);
    writer.join();
    EXPECT_TRUE(writer.finished());
    close(sv[0]);
    close(sv[1]);
}

TEST_F(FlushRetry, AnInterruptedWriteIsAskedAgain) {
    int p[2];
    one_page_pipe(p);
    // Holding one byte, it makes the flush's 4096-byte write wait without
    // taking anything.
    ASSERT_EQ(syscall_write(p[1], "<", 1), 1);

    const std::string data = pattern(kBuf, 8);
    BlockedCall writer([&] { buffered_syscall_write(p[1], data.data(), data.size()); });
    ASSERT_TRUE(writer.blocked()) << "the writer never blocked";
    int queued = 0;
    ASSERT_EQ(ioctl(p[0], FIONREAD, &queued), 0);
    ASSERT_EQ(queued, 1) << "the write should take nothing before the signal";
    ASSERT_TRUE(writer.interrupt());
    // Back in write(2), blocked again, rather than finished with bytes lost.
    ASSERT_TRUE(writer.blocked()) << "the interrupted write was not asked again";

    EXPECT_EQ(read_up_to(p[0], kBuf + 1), "<" + data);
    writer.join();
    close(p[0]);
    close(p[1]);
}

}  // namespace
