// SPDX-License-Identifier: MIT
// Which strlen a program gets. The library exports strlen, so the loader
// binds the program's strlen, and that of every library loaded with it, to
// whichever library its search meets first. This file is built three
// times, one program per way of bringing sysout in (SYSOUT_BINDING):
//   default     -lsysout in the usual place, before the C library: sysout's
//               strlen wins, as docs/strlen.md says;
//   after_libc  the C library named first (sysout::after_libc): the C
//               library's strlen wins, the other functions are sysout's;
//   dlopen      no link at all, the library loaded with RTLD_LOCAL: its
//               names stay out of the global search.
#include <dlfcn.h>
#include <fcntl.h>
#include <gnu/lib-names.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sysout.h"

namespace {

// The file name, without its folder, of the object that holds `addr`.
std::string object_of(const void *addr) {
    Dl_info info{};
    if (addr == nullptr || dladdr(addr, &info) == 0 || info.dli_fname == nullptr) return "none";
    const char *slash = strrchr(info.dli_fname, '/');
    return slash ? slash + 1 : info.dli_fname;
}

// The program's own strlen, as its calls through the PLT reach it: taking
// its address goes through the same symbol lookup.
const void *programs_strlen() {
    size_t (*volatile fn)(const char *) = &strlen;
    return reinterpret_cast<const void *>(fn);
}

// The strlen that the global search finds, which every library loaded at
// start (libstdc++, libgcc_s) binds its own calls to.
const void *global_strlen() { return dlsym(RTLD_DEFAULT, "strlen"); }

// The C library's file name: libc.so.6 on most processors, libc.so.6.1 on
// alpha.
constexpr const char *kCLibrary = LIBC_SO;
constexpr const char *kSysout = "libsysout.so";

#if defined(SYSOUT_BINDING_DEFAULT)

TEST(Binding, InTheUsualOrderStrlenIsSysouts) {
    EXPECT_EQ(object_of(programs_strlen()), kSysout);
    EXPECT_EQ(object_of(global_strlen()), kSysout);
    EXPECT_EQ(object_of(reinterpret_cast<const void *>(&syscall_write)), kSysout);
    // Though the C library, loaded too, has its own.
    void *libc = dlopen(kCLibrary, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(libc, nullptr);
    EXPECT_EQ(object_of(dlsym(libc, "strlen")), kCLibrary);
}

#elif defined(SYSOUT_BINDING_AFTER_LIBC)

TEST(Binding, AfterTheCLibraryStrlenIsTheCLibrarysAndTheRestSysouts) {
    EXPECT_EQ(object_of(programs_strlen()), kCLibrary);
    EXPECT_EQ(object_of(global_strlen()), kCLibrary);
    EXPECT_EQ(object_of(reinterpret_cast<const void *>(&syscall_write)), kSysout);
    EXPECT_EQ(object_of(reinterpret_cast<const void *>(&buffered_syscall_write)), kSysout);
    // The library's own strlen is still there for whoever asks it by name.
    void *lib = dlopen(kSysout, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(object_of(dlsym(lib, "strlen")), kSysout);
}

#elif defined(SYSOUT_BINDING_DLOPEN)

TEST(Binding, LoadedLocallyItLeavesStrlenToTheCLibrary) {
    void *lib = dlopen(SYSOUT_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    EXPECT_EQ(object_of(programs_strlen()), kCLibrary);
    EXPECT_EQ(object_of(global_strlen()), kCLibrary);
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "syscall_write"), nullptr);

    // Through the handle, the functions are sysout's and work: the
    // buffered write's own call of its flush finds the library's.
    auto direct = reinterpret_cast<decltype(&syscall_write)>(dlsym(lib, "syscall_write"));
    auto buffered =
        reinterpret_cast<decltype(&buffered_syscall_write)>(dlsym(lib, "buffered_syscall_write"));
    ASSERT_NE(direct, nullptr);
    ASSERT_NE(buffered, nullptr);
    EXPECT_EQ(object_of(reinterpret_cast<const void *>(direct)), kSysout);
    int fds[2];  // non-blocking: bytes that never came fail the read at once
    ASSERT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    EXPECT_EQ(direct(fds[1], "ab", 2), 2);
    std::string full(SYSOUT_BUFFER_SIZE, '\0');
    for (size_t i = 0; i < full.size(); ++i) full[i] = static_cast<char>('c' + i % 23);
    EXPECT_EQ(buffered(fds[1], full.data(), full.size()), static_cast<sysout_ssize_t>(full.size()));
    std::string got(2 + full.size(), '\0');
    size_t have = 0;
    while (have < got.size()) {
        const ssize_t n = read(fds[0], &got[have], got.size() - have);
        ASSERT_GT(n, 0);
        have += static_cast<size_t>(n);
    }
    EXPECT_EQ(got, "ab" + full);
    close(fds[0]);
    close(fds[1]);
}

#else
#  error "SYSOUT_BINDING_DEFAULT, SYSOUT_BINDING_AFTER_LIBC or SYSOUT_BINDING_DLOPEN"
#endif

}  // namespace
