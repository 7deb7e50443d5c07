// SPDX-License-Identifier: MIT
// The public header from C++, beside <cstring> and <sys/types.h>, and the
// same header's C translation unit, called from here.
#include <sys/types.h>

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "support.h"
#include "sysout.h"

extern "C" void header_c_write(int fd);

static_assert(std::is_same<sysout_size_t, std::size_t>::value, "sysout_size_t is size_t");
static_assert(std::is_same<sysout_ssize_t, ::ssize_t>::value, "sysout_ssize_t is ssize_t");
static_assert(noexcept(syscall_write(1, nullptr, 0)), "declared non-throwing");
static_assert(noexcept(std::strlen("")), "the C library's strlen is non-throwing too");
// <cstring> declared strlen before sysout.h did: had the two declarations
// differed, this file would not compile.

// With -Werror=return-type this compiles only if syscall_exit is noreturn.
[[maybe_unused]] static int exit_never_returns(int code) { syscall_exit(code); }

namespace {

TEST(Header, CallableFromC) {
    sysout_test::discard_pending();
    sysout_test::SeqPacketPair sock;
    header_c_write(sock.writer);
    EXPECT_EQ(sock.records(), (std::vector<std::string>{"direct", "from C"}));
}

}  // namespace
