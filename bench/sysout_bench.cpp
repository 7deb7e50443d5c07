// Side-by-side benchmarks: sysout against what a program would otherwise
// call, the C library's stdio, write(2) and strlen, all in one run.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "sysout.h"

namespace {

constexpr size_t kPieces[] = {1, 8, 16, 64, 256, 1024, 4096, 65536};
constexpr size_t kBuf = SYSOUT_BUFFER_SIZE;

int dev_null() {
    static int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    return fd;
}

// Source bytes for the pieces: larger than any piece, so that a run walks
// over them as a real writer would rather than rereading one line.
const char *source() {
    static std::vector<char> src = [] {
        std::vector<char> v(1 << 20);
        for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<char>('a' + i % 26);
        return v;
    }();
    return src.data();
}

// Offsets into source() for successive pieces of one size.
struct Walk {
    const char *const base = source();
    size_t piece, at = 0;
    explicit Walk(size_t p) : piece(p) {}
    const char *next() {
        const char *p = base + at;
        at += piece;
        if (at + piece > (1u << 20)) at = 0;
        return p;
    }
};

void finish(benchmark::State &state, size_t piece) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * piece));
}

void buffered_sysout(benchmark::State &state, size_t piece) {
    const int fd = dev_null();
    Walk w(piece);
    for (auto _ : state) buffered_syscall_write(fd, w.next(), piece);
    buffered_syscall_flush(fd);
    finish(state, piece);
}

// A fully buffered stream with a 4096-byte buffer, the closest stdio gets.
template <bool unlocked>
void buffered_stdio(benchmark::State &state, size_t piece) {
    FILE *f = fopen("/dev/null", "w");
    static char stream_buf[kBuf];
    setvbuf(f, stream_buf, _IOFBF, sizeof stream_buf);
    Walk w(piece);
    for (auto _ : state) {
        if (unlocked)
            fwrite_unlocked(w.next(), 1, piece, f);
        else
            fwrite(w.next(), 1, piece, f);
    }
    fflush(f);
    fclose(f);
    finish(state, piece);
}

void one_write_each(benchmark::State &state, size_t piece) {
    const int fd = dev_null();
    Walk w(piece);
    for (auto _ : state) benchmark::DoNotOptimize(write(fd, w.next(), piece));
    finish(state, piece);
}

// What any writer bound to full 4096-byte writes must spend on 64 KiB: 16
// copies of 4096 bytes and 16 writes of them.
void floor_64k(benchmark::State &state) {
    alignas(64) static char dst[kBuf];
    const int fd = dev_null();
    Walk w(65536);
    for (auto _ : state) {
        const char *src = w.next();
        for (size_t i = 0; i < 16; ++i) {
            memcpy(dst, src + i * kBuf, kBuf);
            benchmark::ClobberMemory();
            benchmark::DoNotOptimize(write(fd, dst, kBuf));
        }
    }
    finish(state, 65536);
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

void measure_strlen(benchmark::State &state, strlen_fn fn, size_t len) {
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

}  // namespace

int main(int argc, char **argv) {
    for (size_t piece : kPieces) {
        const std::string n = std::to_string(piece);
        benchmark::RegisterBenchmark(("buffered/sysout/" + n).c_str(), buffered_sysout, piece);
        benchmark::RegisterBenchmark(("buffered/fwrite/" + n).c_str(), buffered_stdio<false>, piece);
        benchmark::RegisterBenchmark(("buffered/fwrite_unlocked/" + n).c_str(), buffered_stdio<true>,
                                     piece);
        benchmark::RegisterBenchmark(("buffered/write/" + n).c_str(), one_write_each, piece);
    }
    benchmark::RegisterBenchmark("buffered/floor/65536", floor_64k);

    const strlen_fn ours = lookup("libsysout.so"), libc = lookup("libc.so.6");
    for (size_t len : {size_t{0}, size_t{7}, size_t{15}, size_t{63}, size_t{255}, size_t{4095},
                       size_t{1} << 20, size_t{8} << 20}) {
        const std::string n = std::to_string(len);
        benchmark::RegisterBenchmark(("strlen/sysout/" + n).c_str(), measure_strlen, ours, len);
        benchmark::RegisterBenchmark(("strlen/byte_loop/" + n).c_str(), measure_strlen, byte_loop, len);
        benchmark::RegisterBenchmark(("strlen/libc/" + n).c_str(), measure_strlen, libc, len);
    }
    benchmark::RegisterBenchmark("syscalls/writes_per_MiB_in_100_byte_pieces", writes_per_mib)
        ->Iterations(64);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
