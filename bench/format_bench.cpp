// SPDX-License-Identifier: MIT
// Formatting, side by side in one run.
//
// - One 64-bit value of 1, 10 or 20 digits appended to the buffer (which
//   goes to /dev/null): through sysout/format.h, and as a program would
//   otherwise do it, formatting into an array with std::to_chars, snprintf
//   or fmt::format_to, then appending with buffered_syscall_write.
// - One double appended the same ways (float/...): random finite doubles,
//   and doubles of few digits (0.1, 2.5, 1e6 and their kind), against
//   std::to_chars, snprintf("%.17g") and fmt::format_to("{}").
// - The program-level case: 10 million lines "line N" to /dev/null and to a
//   pipe, in a forked child, through sysout::print, printf, fwrite_unlocked
//   after std::to_chars, and one write(2) per line; and, for the limit, the
//   kernel's writes alone (as many 4096-byte writes as the lines make) and
//   a program that formats as little as possible.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "sysout/format.h"

namespace {

int dev_null() {
    static int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    return fd;
}

// Sixteen values of each length, taken in turn, so that a formatter sees
// different digits each time but always the same length.
constexpr int kValues = 16;
struct Values {
    uint64_t v[kValues];
};
Values values_of(int digits) {
    Values out{};
    uint64_t low = 1;
    for (int i = 1; i < digits; ++i) low *= 10;
    // From 10^(digits - 1) to the largest value of that length, or, at 19
    // digits, to the largest that int64_t holds, so that the same values
    // serve the negative numbers' case.
    const uint64_t span = digits == 20   ? UINT64_MAX - low
                          : digits == 19 ? uint64_t{INT64_MAX} - low
                                         : low * 9 - 1;
    for (int i = 0; i < kValues; ++i)
        out.v[i] = digits == 1 ? static_cast<uint64_t>(i % 10)
                               : low + span / (kValues - 1) * static_cast<uint64_t>(i);
    return out;
}

template <class Append>
void value(benchmark::State &state, Append append) {
    const Values vals = values_of(static_cast<int>(state.range(0)));
    const int fd = dev_null();
    unsigned i = 0;
    for (auto _ : state) {
        uint64_t v = vals.v[i++ % kValues];
        benchmark::DoNotOptimize(v);
        append(fd, v);
    }
    buffered_syscall_flush(fd);
}

void append_sysout(int fd, uint64_t v) { buffered_syscall_write_u64(fd, v); }

// The same magnitudes, negative, through the signed form.
void append_sysout_negative(int fd, uint64_t v) {
    buffered_syscall_write_i64(fd, -static_cast<int64_t>(v));
}

void append_to_chars(int fd, uint64_t v) {
    char buf[20];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    buffered_syscall_write(fd, buf, static_cast<size_t>(end - buf));
}

void append_snprintf(int fd, uint64_t v) {
    char buf[24];
    const int n = snprintf(buf, sizeof buf, "%" PRIu64, v);
    buffered_syscall_write(fd, buf, static_cast<size_t>(n));
}

void append_fmt(int fd, uint64_t v) {
    char buf[24];
    const char *end = fmt::format_to(buf, "{}", v);
    buffered_syscall_write(fd, buf, static_cast<size_t>(end - buf));
}

// ---- floating point --------------------------------------------------------

// 1024 values, taken in turn: random bit patterns of finite doubles, or
// few-digit decimals.
constexpr unsigned kDoubles = 1024;
struct Doubles {
    double v[kDoubles];
};
Doubles doubles_of(bool random) {
    Doubles out{};
    static const double few_digits[] = {0.1,  2.5,  1e6,   0.25, 3.14, 100,  1.5e-3, 42,
                                        7.5,  0.01, 0.3,   12.5, 1e10, 2,    0.001,  99.9,
                                        1e-5, 256,  0.125, 1.75, 6e23, 1024, 0.7,    5e-10};
    std::mt19937_64 bits(20261219);
    for (unsigned i = 0; i < kDoubles; ++i) {
        if (!random) {
            out.v[i] = few_digits[i % (sizeof few_digits / sizeof few_digits[0])];
            continue;
        }
        uint64_t b;
        do b = bits();
        while ((b >> 52 & 0x7ff) == 0x7ff);  // no inf or nan
        memcpy(&out.v[i], &b, sizeof b);
    }
    return out;
}

template <class Append>
void float_value(benchmark::State &state, Append append) {
    const Doubles vals = doubles_of(state.range(0) != 0);
    const int fd = dev_null();
    unsigned i = 0;
    for (auto _ : state) {
        // The read-only form: GCC 12 keeps a double that the read-write form
        // takes in memory there without ever storing the value, and the loop
        // then formats whatever the stack held (zeros, in practice).
        const double v = vals.v[i++ % kDoubles];
        benchmark::DoNotOptimize(v);
        append(fd, v);
    }
    buffered_syscall_flush(fd);
}

void append_f64_sysout(int fd, double v) { buffered_syscall_write_f64(fd, v); }

void append_f64_to_chars(int fd, double v) {
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    buffered_syscall_write(fd, buf, static_cast<size_t>(end - buf));
}

void append_f64_snprintf(int fd, double v) {
    char buf[32];
    const int n = snprintf(buf, sizeof buf, "%.17g", v);
    buffered_syscall_write(fd, buf, static_cast<size_t>(n));
}

void append_f64_fmt(int fd, double v) {
    char buf[32];
    const char *end = fmt::format_to(buf, "{}", v);
    buffered_syscall_write(fd, buf, static_cast<size_t>(end - buf));
}

// float/<formatter>/1 for random doubles, /0 for few digits.
void register_float_benchmarks() {
    struct Formatter {
        const char *name;
        void (*append)(int, double);
    };
    for (const Formatter &f :
         {Formatter{"sysout", append_f64_sysout}, Formatter{"to_chars", append_f64_to_chars},
          Formatter{"snprintf", append_f64_snprintf}, Formatter{"fmt", append_f64_fmt}}) {
        benchmark::RegisterBenchmark((std::string("float/") + f.name).c_str(),
                                     float_value<void (*)(int, double)>, f.append)
            ->Arg(1)
            ->Arg(0);
    }
}

// ---- the program-level case ----------------------------------------------

constexpr int kLines = 10'000'000;

void lines_sysout() {
    for (int i = 0; i < kLines; ++i) sysout::print(1, "line ", i, '\n');
    buffered_syscall_flush(1);
}

void lines_printf() {
    for (int i = 0; i < kLines; ++i) printf("line %d\n", i);
    fflush(stdout);
}

// "line " and the number, formatted into one array.
size_t line_of(char (&buf)[32], int i) {
    memcpy(buf, "line ", 5);
    char *end = std::to_chars(buf + 5, buf + sizeof buf - 1, i).ptr;
    *end++ = '\n';
    return static_cast<size_t>(end - buf);
}

void lines_fwrite_unlocked() {
    char buf[32];
    for (int i = 0; i < kLines; ++i) fwrite_unlocked(buf, 1, line_of(buf, i), stdout);
    fflush(stdout);
}

void lines_write() {
    char buf[32];
    for (int i = 0; i < kLines; ++i) benchmark::DoNotOptimize(write(1, buf, line_of(buf, i)));
}

// The bytes of all the lines: "line " and '\n' around each number's digits.
size_t bytes_of_lines() {
    size_t total = 0, digits = 1, next_length_at = 10;
    for (int i = 0; i < kLines; ++i) {
        if (static_cast<size_t>(i) == next_length_at) {
            ++digits;
            next_length_at *= 10;
        }
        total += 5 + digits + 1;
    }
    return total;
}

// The kernel's side alone: the 4096-byte writes that the lines fill, and
// the short one at the end, of bytes that nothing formatted.
void lines_kernel_writes() {
    static char block[4096];
    const size_t total = bytes_of_lines();
    for (size_t i = 0; i < total / sizeof block; ++i)
        benchmark::DoNotOptimize(write(1, block, sizeof block));
    benchmark::DoNotOptimize(write(1, block, total % sizeof block));
}

// As little formatting as the output allows: ten lines at a time share
// all but their last digit, which is kept as text, and counting is a
// carry through those digits once every ten lines. Each line is its
// shared part copied as one fixed 16-byte block (the longest is 12 bytes)
// and then its last digit and newline, into a 4096-byte block with room
// after it, which is written when full. (The shared part changes only
// every ten lines: a copy that loaded a line just changed byte by byte
// would wait for the bytes to reach the cache.)
void lines_minimal() {
    static_assert(kLines % 10 == 0, "whole tens of lines");
    constexpr size_t kBlock = 4096, kLine = 16;
    static char out[kBlock + kLine];
    size_t fill = 0;
    char shared[kLine] = "line ";
    size_t len = 5;  // the digits but the last are shared[5, len)
    for (int i = 0; i < kLines; i += 10) {
        for (char last = '0'; last <= '9'; ++last) {
            memcpy(out + fill, shared, kLine);
            out[fill + len] = last;
            out[fill + len + 1] = '\n';
            fill += len + 2;
            if (fill >= kBlock) {
                benchmark::DoNotOptimize(write(1, out, kBlock));
                fill -= kBlock;
                memcpy(out, out + kBlock, kLine);
            }
        }
        char *d = shared + len - 1;
        while (*d == '9') *d-- = '0';
        if (*d == ' ') {  // all nines, or none: one digit more
            shared[5] = '1';
            if (len > 5) shared[len] = '0';
            ++len;
        } else {
            ++*d;
        }
    }
    benchmark::DoNotOptimize(write(1, out, fill));
}

// Runs `lines` in a child whose standard output is /dev/null or a pipe
// that this process drains; the time is the child's whole run.
void program(benchmark::State &state, void (*lines)(), bool to_pipe) {
    for (auto _ : state) {
        int p[2] = {-1, -1};
        if (to_pipe && pipe2(p, O_CLOEXEC) != 0) abort();
        const pid_t child = fork();
        if (child == 0) {
            dup2(to_pipe ? p[1] : dev_null(), 1);
            lines();
            _exit(0);
        }
        if (to_pipe) {
            close(p[1]);
            static char sink[1 << 16];
            while (read(p[0], sink, sizeof sink) > 0) {
            }
            close(p[0]);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the child failed");
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

}  // namespace

int main(int argc, char **argv) {
    // --lines NAME: writes the lines of one writer to standard output and
    // exits, to check that the writers agree byte for byte.
    if (argc == 3 && strcmp(argv[1], "--lines") == 0) {
        for (auto [name, lines] : {std::pair{"sysout", lines_sysout},
                                   {"printf", lines_printf},
                                   {"fwrite_unlocked", lines_fwrite_unlocked},
                                   {"minimal", lines_minimal}})
            if (strcmp(argv[2], name) == 0) lines();
        return 0;
    }
    struct Formatter {
        const char *name;
        void (*append)(int, uint64_t);
    };
    for (const Formatter &f :
         {Formatter{"sysout", append_sysout}, Formatter{"sysout_negative", append_sysout_negative},
          Formatter{"to_chars", append_to_chars}, Formatter{"snprintf", append_snprintf},
          Formatter{"fmt", append_fmt}}) {
        auto *b = benchmark::RegisterBenchmark((std::string("format/") + f.name).c_str(),
                                               value<void (*)(int, uint64_t)>, f.append);
        for (int digits : {1, 5, 8, 10, 16, 19, 20})
            if (digits < 20 || f.append != append_sysout_negative) b->Arg(digits);
    }
    register_float_benchmarks();
    struct Lines {
        const char *name;
        void (*lines)();
    };
    for (const char *target : {"dev_null", "pipe"}) {
        for (const Lines &l :
             {Lines{"sysout", lines_sysout}, Lines{"printf", lines_printf},
              Lines{"fwrite_unlocked", lines_fwrite_unlocked}, Lines{"write", lines_write},
              Lines{"minimal", lines_minimal}, Lines{"kernel_writes", lines_kernel_writes}}) {
            benchmark::RegisterBenchmark((std::string("lines/") + target + "/" + l.name).c_str(),
                                         program, l.lines, std::string(target) == "pipe")
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
