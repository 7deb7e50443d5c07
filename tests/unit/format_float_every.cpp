// SPDX-License-Identifier: MIT
// Every float, all 2^32 bit patterns, through sysout_format_f32 against
// std::to_chars. Minutes of work, so not part of the suite: the build
// makes it only on request (the target sysout_format_float_every), and it
// reports through its output and exit status.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "sysout/format.h"

namespace {

// The mismatches among the patterns [first, last], reported up to a few.
uint64_t check_range(uint64_t first, uint64_t last) {
    uint64_t wrong = 0;
    for (uint64_t bits = first; bits <= last; ++bits) {
        const auto pattern = static_cast<uint32_t>(bits);
        float v;
        std::memcpy(&v, &pattern, sizeof v);
        char want[32], got[SYSOUT_FORMAT_F32_MAX];
        const auto n = static_cast<size_t>(std::to_chars(want, want + sizeof want, v).ptr - want);
        const size_t m = sysout_format_f32(got, v);
        if (n != m || std::memcmp(want, got, n) != 0) {
            if (++wrong <= 5)
                std::printf("0x%08x: std::to_chars %.*s, sysout_format_f32 %.*s\n", pattern,
                            static_cast<int>(n), want, static_cast<int>(m), got);
        }
    }
    return wrong;
}

}  // namespace

int main() {
    const unsigned threads =
        std::thread::hardware_concurrency() ? std::thread::hardware_concurrency() : 1;
    const uint64_t total = uint64_t{1} << 32, share = total / threads;
    std::vector<uint64_t> wrong(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        const uint64_t first = t * share, last = t + 1 == threads ? total - 1 : first + share - 1;
        workers.emplace_back([&wrong, t, first, last] { wrong[t] = check_range(first, last); });
    }
    uint64_t sum = 0;
    for (unsigned t = 0; t < threads; ++t) {
        workers[t].join();
        sum += wrong[t];
    }
    std::printf("%llu of 4294967296 floats differ from std::to_chars\n",
                static_cast<unsigned long long>(sum));
    return sum != 0;
}
