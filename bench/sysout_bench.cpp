// SPDX-License-Identifier: MIT
// Side-by-side benchmarks: sysout against what a program would otherwise
// call (the C library's stdio, write(2) and strlen) and against the floor,
// a writer bound by the same rule that copies nothing; all in one run.
//
// With --count-instructions it runs the same cases once each, a fixed
// number of calls, for callgrind to count (see bench/run): instruction
// counts do not depend on how busy the machine is.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "floor.h"
#include "sysout.h"

namespace {

constexpr size_t kPieces[] = {1, 2, 3, 4, 8, 12, 16, 32, 64, 256, 512, 1024, 2048, 4096, 65536};
constexpr size_t kLengths[] = {0, 7, 15, 63, 255, 4095, size_t{1} << 20, size_t{8} << 20};
constexpr size_t kBuf = SYSOUT_BUFFER_SIZE;
constexpr size_t kSource = size_t{256} << 10;

int dev_null() {
    static int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    return fd;
}

// Source bytes for the pieces: larger than any piece, so that a run walks
// over them as a real writer would rather than rereading one line, and
// small enough to stay in the second-level cache, where a writer's bytes
// usually are, rather than to time the last-level cache that the machine
// shares with everything else on it.
const char *source() {
    static std::vector<char> src = [] {
        std::vector<char> v(kSource);
        for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<char>('a' + i % 26);
        return v;
    }();
    return src.data();
}

// Successive pieces of one size from source(), each kSkew bytes after the
// end of the last, over about 64 pieces' worth of it: small pieces come
// from a span that stays in the first-level cache, as a writer's small
// pieces usually do. Pieces laid end to end would keep one distance,
// modulo a page, between the caller's bytes and the buffer's, fixed by
// where the allocator happened to put the source: one alignment of the
// source, and perhaps a distance at which the processor takes a load for
// one that depends on an earlier store to the same page offset (4 KiB
// aliasing). The skew walks every piece size over all such distances and
// alignments in turn.
struct Walk {
    static constexpr size_t kSkew = 67;  // odd, and no divisor of a page
    const char *const base = source();
    const size_t piece, span;
    size_t at = 0;
    explicit Walk(size_t p) : piece(p), span(std::min(kSource, 64 * p + (size_t{16} << 10))) {}
    const char *next() { return next(piece); }
    // A piece of n bytes, for n up to the size the walk was made for.
    const char *next(size_t n) {
        const char *p = base + at;
        at += n + kSkew;
        if (at + piece > span) at = (at + piece) % 4096;
        return p;
    }
};

// Pieces of mixed sizes, as programs write them: a fixed sequence of
// kMixedLength sizes, taken in turn. Uniform sizes come from mt19937,
// whose output the C++ standard fixes for a seed; 2^32 is a multiple of
// 16 and of 64, so the remainder is exactly uniform. The `line` pattern is
// what printing "line N\n" in three appends gives for the seven-digit N of
// most of the ten million lines below: 5, 7 and 1 bytes, over and over.
// The sequence is long enough that no branch predictor learns it: one of
// 4096 sizes, taken over and over, a recent server core learned well
// enough to halve the cost of the size tests that it mispredicts in a
// stream of sizes that does not repeat. Each batch goes on where the last
// one ended.
constexpr size_t kMixedLength = size_t{1} << 16;  // a power of two: the index is masked
struct Mixed {
    std::string name;
    size_t largest;
    std::vector<unsigned char> sizes;
};

std::vector<Mixed> mixed_patterns() {
    std::vector<Mixed> out;
    for (size_t top : {16, 64}) {
        std::mt19937 g(static_cast<unsigned>(top));
        std::vector<unsigned char> sizes(kMixedLength);
        for (unsigned char &n : sizes) n = static_cast<unsigned char>(1 + g() % top);
        out.push_back({"1-" + std::to_string(top), top, sizes});
    }
    constexpr size_t line_pieces[] = {5, 7, 1};
    std::vector<unsigned char> line(kMixedLength);
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = static_cast<unsigned char>(line_pieces[i % 3]);
    out.push_back({"line", 7, line});
    return out;
}

// Calls of a mixed pattern in one batch: a quarter of its sequence.
constexpr size_t kMixedCalls = kMixedLength / 4;

// The writers under test, behind one shape: put() takes one piece, end()
// writes what is pending.
struct Sysout {
    const int fd = dev_null();
    void put(const char *p, size_t n) { buffered_syscall_write(fd, p, n); }
    void end() { buffered_syscall_flush(fd); }
};

// The floor (floor.cpp), and the floor with the C library's memcpy of the
// same bytes into a block of the buffer's size, at the fill the buffer
// would have: what the rule costs, and what it costs with the copy that
// every byte through a buffer needs, at the C library's speed.
struct Floor {
    const int fd = dev_null();
    void put(const char *p, size_t n) { floor_write(fd, p, n); }
    void end() {}  // it holds no bytes to write
};

struct FloorMemcpy {
    const int fd = dev_null();
    alignas(64) char block[kBuf];
    size_t fill = 0;
    void put(const char *p, size_t n) {
        for (size_t left = n; left != 0;) {
            const size_t room = kBuf - fill, step = left < room ? left : room;
            memcpy(block + fill, p + (n - left), step);
            left -= step;
            fill = (fill + step) % kBuf;
        }
        floor_write(fd, p, n);
    }
    void end() {}
};

// A fully buffered stream with a 4096-byte buffer, the closest stdio gets.
template <bool unlocked>
struct Stdio {
    char buf[kBuf];
    FILE *const f = fopen("/dev/null", "w");
    Stdio() { setvbuf(f, buf, _IOFBF, sizeof buf); }
    ~Stdio() { fclose(f); }
    void put(const char *p, size_t n) {
        if (unlocked)
            fwrite_unlocked(p, 1, n, f);
        else
            fwrite(p, 1, n, f);
    }
    void end() { fflush(f); }
};

struct OneWriteEach {
    const int fd = dev_null();
    void put(const char *p, size_t n) { benchmark::DoNotOptimize(write(fd, p, n)); }
    void end() {}
};

// Calls of one piece size that make whole periods of the buffer, so that
// every flush falls inside them and is shared out over them: at least 16
// buffers' worth. (The fill repeats after `period` calls.)
size_t whole_periods(size_t piece) {
    const size_t period = kBuf / std::gcd(piece, kBuf);
    return period * std::max<size_t>(1, 16 * kBuf / (period * piece));
}

// --rounds R: the writers in R interleaved rounds. Each round times one
// batch of whole_periods() calls of every case, in a fresh random order,
// so that what slows the machine down for a while falls on all cases of a
// round alike, and the ratios within a round cancel it. Prints, as JSON,
// each case's nanoseconds per call, round by round, and the load average
// before and after.
struct RoundCase {
    std::string name;
    std::function<double()> batch;  // ns per call
};

template <typename W>
RoundCase round_case(const std::string &name, size_t piece, size_t calls) {
    auto w = std::make_shared<W>();
    auto walk = std::make_shared<Walk>(piece);
    return {name, [=] {
                const auto t0 = std::chrono::steady_clock::now();
                for (size_t i = 0; i < calls; ++i) w->put(walk->next(), piece);
                const auto t1 = std::chrono::steady_clock::now();
                return std::chrono::duration<double, std::nano>(t1 - t0).count() /
                       static_cast<double>(calls);
            }};
}

template <typename W>
RoundCase mixed_case(const std::string &name, const Mixed &m) {
    auto w = std::make_shared<W>();
    auto walk = std::make_shared<Walk>(m.largest);
    auto sizes = std::make_shared<const std::vector<unsigned char>>(m.sizes);
    auto start = std::make_shared<size_t>(0);
    return {name, [=] {
                const unsigned char *n = sizes->data();
                const size_t from = *start;
                *start = (from + kMixedCalls) & (kMixedLength - 1);
                const auto t0 = std::chrono::steady_clock::now();
                for (size_t i = from; i < from + kMixedCalls; ++i) {
                    const size_t k = n[i & (kMixedLength - 1)];
                    w->put(walk->next(k), k);
                }
                const auto t1 = std::chrono::steady_clock::now();
                return std::chrono::duration<double, std::nano>(t1 - t0).count() /
                       static_cast<double>(kMixedCalls);
            }};
}

std::string load_average() {
    std::ifstream f("/proc/loadavg");
    double one = 0;
    f >> one;
    return std::to_string(one);
}

int run_rounds(int rounds, const std::regex &filter) {
    std::vector<RoundCase> cases;
    auto add = [&](RoundCase c) {
        if (std::regex_search(c.name, filter)) cases.push_back(std::move(c));
    };
    for (size_t piece : kPieces) {
        const std::string n = std::to_string(piece);
        const size_t calls = whole_periods(piece);
        add(round_case<Sysout>("buffered/sysout/" + n, piece, calls));
        add(round_case<Floor>("buffered/floor/" + n, piece, calls));
        add(round_case<FloorMemcpy>("buffered/floor_memcpy/" + n, piece, calls));
        add(round_case<Stdio<false>>("buffered/fwrite/" + n, piece, calls));
        add(round_case<Stdio<true>>("buffered/fwrite_unlocked/" + n, piece, calls));
        // One system call per piece: a few dozen give its cost.
        add(round_case<OneWriteEach>("buffered/write/" + n, piece, 32));
    }
    for (const Mixed &m : mixed_patterns()) {
        add(mixed_case<Sysout>("mixed/sysout/" + m.name, m));
        add(mixed_case<Floor>("mixed/floor/" + m.name, m));
        add(mixed_case<FloorMemcpy>("mixed/floor_memcpy/" + m.name, m));
        add(mixed_case<Stdio<true>>("mixed/fwrite_unlocked/" + m.name, m));
    }
    const std::string load_before = load_average();
    std::vector<std::vector<double>> ns(cases.size());
    std::vector<size_t> order(cases.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::mt19937 shuffle(22);
    for (int r = -1; r < rounds; ++r) {  // round -1 warms up, uncounted
        std::shuffle(order.begin(), order.end(), shuffle);
        for (size_t i : order) {
            const double t = cases[i].batch();
            if (r >= 0) ns[i].push_back(t);
        }
    }
    buffered_syscall_flush(dev_null());
    printf("{\"load_before\": %s, \"load_after\": %s, \"rounds\": %d, \"cases\": {",
           load_before.c_str(), load_average().c_str(), rounds);
    for (size_t i = 0; i < cases.size(); ++i) {
        printf("%s\n  \"%s\": [", i ? "," : "", cases[i].name.c_str());
        for (size_t j = 0; j < ns[i].size(); ++j) printf("%s%.3f", j ? ", " : "", ns[i][j]);
        printf("]");
    }
    printf("\n}}\n");
    return 0;
}

using strlen_fn = size_t (*)(const char *);

strlen_fn lookup(const char *lib) {
    void *h = dlopen(lib, RTLD_NOW | RTLD_NOLOAD);
    if (h == nullptr) {
        fprintf(stderr, "%s is not loaded\n", lib);
        exit(1);
    }
    return reinterpret_cast<strlen_fn>(dlsym(h, "strlen"));
}

// The plain loop a user would write. This file is built with no builtins
// and no loop-idiom rewriting, so it stays a loop.
[[gnu::noinline]] size_t byte_loop(const char *s) {
    size_t n = 0;
    while (s[n]) n++;
    return n;
}

void time_strlen(benchmark::State &state, strlen_fn fn, size_t len) {
    std::string s(len, 'x');
    const char *p = s.c_str();
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(fn(p));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * len));
}

// The system calls behind one MiB written in 100-byte pieces, counted by
// the kernel: each write(2) to a SOCK_SEQPACKET socket is one record.
void writes_per_mib(benchmark::State &state) {
    int sv[2];
    socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv);
    size_t writes = 0, odd_sizes = 0;
    std::thread reader([&] {
        std::vector<char> buf(2 * kBuf);
        for (;;) {
            ssize_t n = recv(sv[1], buf.data(), buf.size(), MSG_TRUNC);
            if (n <= 0) break;
            ++writes;
            if (n != static_cast<ssize_t>(kBuf)) ++odd_sizes;
        }
    });
    const size_t mib = 1 << 20;
    size_t runs = 0;
    for (auto _ : state) {
        Walk w(100);
        size_t left = mib;
        while (left) {
            const size_t n = left < 100 ? left : 100;
            buffered_syscall_write(sv[0], w.next(), n);
            left -= n;
        }
        ++runs;
    }
    buffered_syscall_flush(sv[0]);  // nothing is pending: 1 MiB is 256 buffers
    shutdown(sv[0], SHUT_WR);
    reader.join();
    close(sv[0]);
    close(sv[1]);
    state.counters["writes_per_MiB"] = static_cast<double>(writes) / static_cast<double>(runs);
    state.counters["writes_not_4096"] = static_cast<double>(odd_sizes);
    state.SetBytesProcessed(static_cast<int64_t>(runs * mib));
}

// --count-instructions: each case once, under callgrind, which bench/run
// starts with collection on only inside the measured functions. Each case
// ends in a dump labelled with its name and its number of calls.
void dump(const std::string &name, size_t calls) {
    const std::string label = name + " calls=" + std::to_string(calls);
    CALLGRIND_DUMP_STATS_AT(label.c_str());
}

// Whole periods of the buffer (see whole_periods), and one period first,
// uncounted, to reach the steady state.
template <typename W>
void count_writer(const std::string &name, size_t piece) {
    const size_t calls = whole_periods(piece);
    W w;
    Walk walk(piece);
    for (size_t i = 0; i < kBuf / std::gcd(piece, kBuf); ++i) w.put(walk.next(), piece);
    CALLGRIND_ZERO_STATS;
    for (size_t i = 0; i < calls; ++i) w.put(walk.next(), piece);
    dump(name, calls);
    w.end();
}

template <typename W>
void count_mixed(const std::string &name, const Mixed &m) {
    W w;
    Walk walk(m.largest);
    for (size_t k : m.sizes) w.put(walk.next(k), k);
    CALLGRIND_ZERO_STATS;
    for (size_t k : m.sizes) w.put(walk.next(k), k);
    dump(name, kMixedLength);
    w.end();
}

void count_strlen(const std::string &name, strlen_fn fn, size_t len) {
    const std::string s(len, 'x');
    const size_t calls = len < 4096 ? 1000 : 4;
    CALLGRIND_ZERO_STATS;
    for (size_t i = 0; i < calls; ++i) {
        const char *p = s.c_str();
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(fn(p));
    }
    dump(name, calls);
}

}  // namespace

int main(int argc, char **argv) {
    const strlen_fn ours = lookup("libsysout.so"), libc = lookup("libc.so.6");

    if (argc == 2 && strcmp(argv[1], "--count-instructions") == 0) {
        for (size_t piece : kPieces) {
            const std::string n = std::to_string(piece);
            count_writer<Sysout>("buffered/sysout/" + n, piece);
            count_writer<Stdio<false>>("buffered/fwrite/" + n, piece);
            count_writer<Stdio<true>>("buffered/fwrite_unlocked/" + n, piece);
            count_writer<Floor>("buffered/floor/" + n, piece);
        }
        for (const Mixed &m : mixed_patterns()) {
            count_mixed<Sysout>("mixed/sysout/" + m.name, m);
            count_mixed<Stdio<true>>("mixed/fwrite_unlocked/" + m.name, m);
            count_mixed<Floor>("mixed/floor/" + m.name, m);
        }
        for (size_t len : kLengths) {
            const std::string n = std::to_string(len);
            count_strlen("strlen/sysout/" + n, ours, len);
            count_strlen("strlen/byte_loop/" + n, byte_loop, len);
        }
        return 0;
    }
    if (argc >= 3 && strcmp(argv[1], "--rounds") == 0) {
        // A Google Benchmark filter, if one follows, narrows these too.
        const char *flag = "--benchmark_filter=";
        std::string filter = ".";
        for (int i = 3; i < argc; ++i)
            if (strncmp(argv[i], flag, strlen(flag)) == 0) filter = argv[i] + strlen(flag);
        return run_rounds(atoi(argv[2]), std::regex(filter));
    }

    for (size_t len : kLengths) {
        const std::string n = std::to_string(len);
        benchmark::RegisterBenchmark(("strlen/sysout/" + n).c_str(), time_strlen, ours, len);
        benchmark::RegisterBenchmark(("strlen/byte_loop/" + n).c_str(), time_strlen, byte_loop,
                                     len);
        benchmark::RegisterBenchmark(("strlen/libc/" + n).c_str(), time_strlen, libc, len);
    }
    benchmark::RegisterBenchmark("syscalls/writes_per_MiB_in_100_byte_pieces", writes_per_mib)
        ->Iterations(64);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
