// SPDX-License-Identifier: MIT
// Formatting, side by side in one run.
//
// - One 64-bit value of 1, 10 or 20 digits appended to the buffer (which
//   goes to /dev/null): through sysout/format.h, and as a program would
//   otherwise do it, formatting into an array with std::to_chars, snprintf
//   or fmt::format_to, then appending with buffered_syscall_write.
// - The program-level case: 10 million lines "line N" to /dev/null and to a
//   pipe, in a forked child, through sysout::print, printf, fwrite_unlocked
//   after std::to_chars, and one write(2) per line.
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
    // From 10^(digits - 1) to the largest value of that length.
    const uint64_t span = digits == 20 ? UINT64_MAX - low : low * 9 - 1;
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
    struct Formatter {
        const char *name;
        void (*append)(int, uint64_t);
    };
    for (const Formatter &f :
         {Formatter{"sysout", append_sysout}, Formatter{"to_chars", append_to_chars},
          Formatter{"snprintf", append_snprintf}, Formatter{"fmt", append_fmt}}) {
        benchmark::RegisterBenchmark((std::string("format/") + f.name).c_str(),
                                     value<void (*)(int, uint64_t)>, f.append)
            ->Arg(1)
            ->Arg(10)
            ->Arg(20);
    }
    struct Lines {
        const char *name;
        void (*lines)();
    };
    for (const char *target : {"dev_null", "pipe"}) {
        for (const Lines &l :
             {Lines{"sysout", lines_sysout}, Lines{"printf", lines_printf},
              Lines{"fwrite_unlocked", lines_fwrite_unlocked}, Lines{"write", lines_write}}) {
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
