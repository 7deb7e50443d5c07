// SPDX-License-Identifier: MIT
// The program-level cost of the exported strlen: a std::string built from
// a 64 KiB C string, in a program that calls strlen through its PLT as any
// program does. Which strlen that call reaches depends on the link alone,
// so this file is built three times (see CMakeLists.txt): without sysout,
// with -lsysout in the usual place, and with the C library named first.
#include <dlfcn.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#ifdef SYSOUT_LINKED
#  include "sysout.h"
#endif

namespace {

constexpr size_t kLength = size_t{64} << 10;

// The file name of the library that defines the function at `fn`.
std::string library_of(void *fn) {
    Dl_info info{};
    if (dladdr(fn, &info) == 0 || info.dli_fname == nullptr) return "unknown";
    const char *slash = strrchr(info.dli_fname, '/');
    return slash ? slash + 1 : info.dli_fname;
}

void string_from_c_string(benchmark::State &state) {
    const std::string text(kLength, 'x');
    const char *p = text.c_str();
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        std::string s(p);
        benchmark::DoNotOptimize(s.data());
    }
    std::string label = "strlen from " + library_of(reinterpret_cast<void *>(&strlen));
#ifdef SYSOUT_LINKED
    // A program that links sysout uses it; the linker drops a library
    // that the program needs nothing from (--as-needed).
    label += ", syscall_write from " + library_of(reinterpret_cast<void *>(&syscall_write));
#endif
    state.SetLabel(label);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLength));
}

}  // namespace

int main(int argc, char **argv) {
    benchmark::RegisterBenchmark(
        ("program/" SYSOUT_LINK_VARIANT "/" + std::to_string(kLength)).c_str(),
        string_from_c_string);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
