// SPDX-License-Identifier: MIT
// Binding: this program defines its own buffered_syscall_flush and strlen,
// which come first in the process's symbol lookup. The library's call of
// its flush must reach the program's, as any call of an exported name does;
// and the library's strlen must reach nobody, since it calls nothing.
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support.h"

using namespace sysout_test;

namespace {

int flush_calls;
int strlen_calls;
bool forward_flush = true;  // off: a replacement that writes nothing

using flush_fn = void (*)(int);

void *library() {
    static void *lib = dlopen("libsysout.so", RTLD_NOW | RTLD_NOLOAD);
    return lib;
}

}  // namespace

extern "C" void buffered_syscall_flush(int fd) noexcept {
    ++flush_calls;
    // The way the header tells a replacement to forward.
    static flush_fn real = reinterpret_cast<flush_fn>(dlsym(RTLD_NEXT, "buffered_syscall_flush"));
    if (forward_flush) real(fd);
}

extern "C" size_t strlen(const char *s) noexcept {
    ++strlen_calls;
    size_t n = 0;
    while (s[n] != 0) {
        __asm__("" : "+r"(n));
        ++n;
    }
    return n;
}

namespace {

TEST(Interposition, TheInternalFlushIsACallOfTheExportedName) {
    ASSERT_NE(library(), nullptr);
    SeqPacketPair sock;
    flush_calls = 0;
    const std::string data = pattern(2 * SYSOUT_BUFFER_SIZE + 10);
    buffered_syscall_write(sock.writer, data.data(), data.size());
    EXPECT_EQ(flush_calls, 2);
    EXPECT_EQ(sizes(sock.records()), (std::vector<size_t>{SYSOUT_BUFFER_SIZE, SYSOUT_BUFFER_SIZE}));
    buffered_syscall_flush(sock.writer);
}

// A replacement that does not forward leaves the buffer full. The writer
// then writes that buffer itself, to the same descriptor, and goes on:
// every byte arrives, in order, as if the replacement had forwarded.
TEST(Interposition, EveryByteArrivesThroughAFlushThatDoesNotForward) {
    discard_pending();
    SeqPacketPair sock;
    const std::string data = pattern(10000, 2);
    flush_calls = 0;
    forward_flush = false;
    alarm(5);  // a writer that spins ends the program here, by SIGALRM
    const ssize_t n = buffered_syscall_write(sock.writer, data.data(), data.size());
    alarm(0);
    EXPECT_EQ(n, 10000);
    EXPECT_EQ(flush_calls, 2);
    EXPECT_TRUE(same_records(
        sock.records(),
        {data.substr(0, SYSOUT_BUFFER_SIZE), data.substr(SYSOUT_BUFFER_SIZE, SYSOUT_BUFFER_SIZE)}));
    // An explicit call reaches the replacement alone, and writes nothing.
    buffered_syscall_flush(sock.writer);
    forward_flush = true;
    EXPECT_TRUE(same_records(sock.records(), {}));
    buffered_syscall_flush(sock.writer);
    EXPECT_TRUE(same_records(sock.records(), {data.substr(2 * SYSOUT_BUFFER_SIZE)}));
}

TEST(Interposition, TheLibrarysStrlenCallsNoStrlen) {
    auto lib_strlen = reinterpret_cast<sysout_size_t (*)(const char *)>(dlsym(library(), "strlen"));
    ASSERT_NE(lib_strlen, nullptr);
    const std::string text(100000, 'q');
    strlen_calls = 0;
    EXPECT_EQ(lib_strlen(text.c_str()), text.size());
    EXPECT_EQ(strlen_calls, 0);
}

}  // namespace
