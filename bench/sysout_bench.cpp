// SPDX-License-Identifier: MIT
// Side-by-side benchmarks: sysout against what a program would otherwise
// call (the C library's stdio, write(2) and strlen) and against the floor,
// the least that any writer bound by the same rules can spend; all in one
// run.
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "sysout.h"

namespace {

constexpr size_t kPieces[] = {1, 2, 3, 4, 8, 12, 16, 32, 64, 256, 1024, 4096, 65536};
constexpr size_t kLengths[] = {0, 7, 15, 63, 255, 4095, size_t{1} << 20, size_t{8} << 20};
constexpr size_t kBuf = SYSOUT_BUFFER_SIZE;
constexpr size_t kSource = size_t{1} << 20;

int dev_null() {
    static int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    return fd;
}

// Source bytes for the pieces: larger than any piece, so that a run walks
// over them as a real writer would rather than rereading one line.
const char *source() {
    static std::vector<char> src = [] {
        std::vector<char> v(kSource);
        for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<char>('a' + i % 26);
        return v;
    }();
    return src.data();
}

// Successive pieces of one size from source().
struct Walk {
    const char *const base = source();
    size_t piece, at = 0;
    explicit Walk(size_t p) : piece(p) {}
    const char *next() {
        const char *p = base + at;
        at += piece;
        if (at + piece > kSource) at = 0;
        return p;
    }
};

// The floor: a writer that obeys the same rules as buffered_syscall_write
// (one write(2) of exactly 4096 bytes per 4096 bytes taken, to the same
// descriptor) and does nothing else: it copies nothing, so what it writes
// is whatever its block holds. Called out of line, as a library's writer
// is. No writer under these rules can take less time.
alignas(64) char floor_block[kBuf];
size_t floor_pending;

[[gnu::noinline]] ssize_t floor_write(int fd, const char *, size_t count) {
    floor_pending += count;
    while (floor_pending >= kBuf) {
        benchmark::DoNotOptimize(write(fd, floor_block, kBuf));
        floor_pending -= kBuf;
    }
    return static_cast<ssize_t>(count);
}

// The writers under test, behind one shape: put() takes one piece, end()
// writes what is pending.
struct Sysout {
    const int fd = dev_null();
    void put(const char *p, size_t n) { buffered_syscall_write(fd, p, n); }
    void end() { buffered_syscall_flush(fd); }
};

struct Floor {
    const int fd = dev_null();
    void put(const char *p, size_t n) { floor_write(fd, p, n); }
    void end() { floor_pending = 0; }  // it holds no bytes to write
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

template <typename W>
void time_writer(benchmark::State &state, size_t piece) {
    W w;
    Walk walk(piece);
    for (auto _ : state) w.put(walk.next(), piece);
    w.end();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * piece));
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

// Whole periods of the buffer, so that every flush falls inside the
// counted calls and is shared out over them; one period first, uncounted,
// to reach the steady state.
template <typename W>
void count_writer(const std::string &name, size_t piece) {
    const size_t period = kBuf / std::gcd(piece, kBuf);  // calls after which the fill repeats
    const size_t calls = period * std::max<size_t>(1, 16 * kBuf / (period * piece));
    W w;
    Walk walk(piece);
    for (size_t i = 0; i < period; ++i) w.put(walk.next(), piece);
    CALLGRIND_ZERO_STATS;
    for (size_t i = 0; i < calls; ++i) w.put(walk.next(), piece);
    dump(name, calls);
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
        for (size_t len : kLengths) {
            const std::string n = std::to_string(len);
            count_strlen("strlen/sysout/" + n, ours, len);
            count_strlen("strlen/byte_loop/" + n, byte_loop, len);
        }
        return 0;
    }

    for (size_t piece : kPieces) {
        const std::string n = std::to_string(piece);
        benchmark::RegisterBenchmark(("buffered/sysout/" + n).c_str(), time_writer<Sysout>, piece);
        benchmark::RegisterBenchmark(("buffered/floor/" + n).c_str(), time_writer<Floor>, piece);
        benchmark::RegisterBenchmark(("buffered/fwrite/" + n).c_str(), time_writer<Stdio<false>>,
                                     piece);
        benchmark::RegisterBenchmark(("buffered/fwrite_unlocked/" + n).c_str(),
                                     time_writer<Stdio<true>>, piece);
        benchmark::RegisterBenchmark(("buffered/write/" + n).c_str(), time_writer<OneWriteEach>,
                                     piece);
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
