// SPDX-License-Identifier: MIT
// The library's strlen: exact lengths, every byte value, and no read past
// the terminator even when the next byte is on an unreadable page.
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "support.h"

using namespace sysout_test;

namespace {

struct StrlenCase {
    const char *name;
    std::string text;  // without its terminator
};

void PrintTo(const StrlenCase &c, std::ostream *os) { *os << c.name; }

class Strlen : public ::testing::TestWithParam<StrlenCase> {};

TEST_P(Strlen, CountsTheBytesBeforeTheFirstZero) {
    const std::string &t = GetParam().text;
    // Followed by a zero and more nonzero bytes that must not count.
    const std::string s = t + std::string("\0tail", 5);
    EXPECT_EQ(library_strlen()(s.c_str()), t.size());
}

std::string every_nonzero_byte() {
    std::string s;
    for (int b = 255; b >= 1; --b) s.push_back(static_cast<char>(b));
    return s;
}

INSTANTIATE_TEST_SUITE_P(Strings, Strlen,
                         ::testing::Values(StrlenCase{"Empty", ""}, StrlenCase{"ThreeBytes", "abc"},
                                           StrlenCase{"HighBitBytes", "\xff\x80\xc3\xa9"},
                                           StrlenCase{"EveryNonzeroByte", every_nonzero_byte()},
                                           StrlenCase{"EightMiB", std::string(8u << 20, 'x')}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(StrlenEdges, EveryLengthAtEveryAlignment) {
    std::vector<char> buf(256 + 64);
    for (size_t align = 0; align < 16; ++align) {
        for (size_t len = 0; len < 200; ++len) {
            std::fill(buf.begin(), buf.end(), 'z');
            char *s = buf.data() + align;
            s[len] = '\0';
            ASSERT_EQ(library_strlen()(s), len) << "align " << align;
        }
    }
}

// The terminator is the last readable byte: the page after it is mapped
// without access, so a single byte read past it faults.
TEST(StrlenEdges, NeverReadsPastTheTerminator) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    char *map = static_cast<char *>(
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(map, MAP_FAILED);
    ASSERT_EQ(mprotect(map + page, page, PROT_NONE), 0);
    char *const end = map + page;
    memset(map, 'a', page);
    end[-1] = '\0';
    for (size_t len = 0; len < 300; ++len)  // each start address, so each alignment
        ASSERT_EQ(library_strlen()(end - 1 - len), len);
    munmap(map, 2 * page);
}

// Each string fills its heap block exactly. Run under valgrind with
// --partial-loads-ok=no (the memcheck tests), any read past the terminator
// is an error even where the page would allow it.
TEST(StrlenEdges, StringsThatEndTheirHeapBlock) {
    for (size_t len = 0; len < 100; ++len) {
        char *s = static_cast<char *>(malloc(len + 1));
        memset(s, 'h', len);
        s[len] = '\0';
        EXPECT_EQ(library_strlen()(s), len);
        free(s);
    }
}

}  // namespace
