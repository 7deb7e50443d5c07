// SPDX-License-Identifier: MIT
// sysout::print's appends, counted: this program defines its own
// buffered_syscall_write, which counts each call and forwards it to the
// library's. A call whose text fits in print's block is one append; one
// that does not, one append per argument. Either way the kernel receives
// the same bytes, and print returns their number.
#include <dlfcn.h>

#include <cinttypes>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>
#include <sysout/format.h>

#include "support.h"

using namespace sysout_test;

namespace {

int appends;

using write_fn = sysout_ssize_t (*)(int, const char *, sysout_size_t);

}  // namespace

extern "C" sysout_ssize_t buffered_syscall_write(int fd, const char *buf,
                                                 sysout_size_t count) noexcept {
    ++appends;
    static write_fn real = reinterpret_cast<write_fn>(dlsym(RTLD_NEXT, "buffered_syscall_write"));
    return real(fd, buf, count);
}

namespace {

constexpr size_t kBlock = sysout::format_detail::print_block_size;

// A pattern() with no zero byte, to pass as a C string.
std::string text_of(size_t n, unsigned seed) {
    std::string s = pattern(n, seed);
    for (char &c : s)
        if (c == 0) c = 'z';
    return s;
}

// Runs one print into a fresh socket and checks its appends, its result
// and the bytes that reach the kernel.
template <class... Args>
void expect_print(int want_appends, const std::string &want, Args... args) {
    discard_pending();
    SeqPacketPair sock;
    appends = 0;
    const sysout_ssize_t n = sysout::print(sock.writer, args...);
    EXPECT_EQ(appends, want_appends);
    EXPECT_EQ(n, static_cast<sysout_ssize_t>(want.size()));
    buffered_syscall_flush(sock.writer);
    EXPECT_EQ(concat(sock.records()), want);
}

TEST(PrintAppends, ShortArgumentsOfEveryKindMakeOneAppend) {
    int object = 0;
    char address[32];
    snprintf(address, sizeof address, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(&object));
    char text[] = "mutable";
    expect_print(1, "line 42\n", "line ", 42, '\n');
    expect_print(1,
                 std::string("-9223372036854775808 18446744073709551615 true false ") + address +
                     " 0x0 mutable (null) 7 -3 65",
                 LLONG_MIN, ' ', ULLONG_MAX, ' ', true, ' ', false, ' ', &object, ' ', nullptr, ' ',
                 text, ' ', static_cast<const char *>(nullptr), ' ', static_cast<unsigned char>(7),
                 ' ', static_cast<short>(-3), ' ', static_cast<char32_t>(65));
    // Numbers side by side: each one's words, laid out from the end, must
    // not spill into the one after it.
    expect_print(1, "1-2345678901234567890", 1, -2, 345678901234567890LL);
    expect_print(1, "", "");
    expect_print(0, "");
}

TEST(PrintAppends, AWholeCallThatDoesNotFitTheBlockAppendsEachArgument) {
    const std::string fits = text_of(kBlock - 1, 3);
    const std::string too_long = text_of(kBlock, 4);
    // The string and one byte fill the block exactly.
    expect_print(1, fits + "!", fits.c_str(), '!');
    expect_print(2, too_long + "!", too_long.c_str(), '!');
    // A number needs room for its three words, not only for its digits.
    const std::string near = text_of(kBlock - 24, 5);
    expect_print(1, "9" + near, 9, near.c_str());
    const std::string nearer = text_of(kBlock - 23, 6);
    expect_print(2, "9" + nearer, 9, nearer.c_str());
    // A long string among short arguments: the bytes are the same.
    const std::string long_text = text_of(3 * kBlock, 7);
    expect_print(4, "n=" + std::to_string(-17) + long_text + "\n", "n=", -17, long_text.c_str(),
                 '\n');
}

}  // namespace
