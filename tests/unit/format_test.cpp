// SPDX-License-Identifier: MIT
// sysout/format.h against snprintf. Every value is appended through the
// buffer, which is flushed to a SOCK_SEQPACKET socket, so what is compared
// is what the kernel received; each value is followed by a newline, so a
// byte too many or too few shows at the value that made it.
#include <inttypes.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support.h"
#include "sysout/format.h"

using namespace sysout_test;

namespace {

using Format = WithEmptyBuffer<>;

// The values where digits are most likely to go wrong: the bounds of every
// width, each power of ten and of sixteen with its neighbours, and a
// seeded sweep over every bit length.
std::vector<uint64_t> values() {
    std::vector<uint64_t> v = {0, 1};
    for (const int bits : {8, 16, 32, 64}) {
        const uint64_t umax = bits == 64 ? UINT64_MAX : (uint64_t{1} << bits) - 1;
        v.insert(v.end(), {umax, umax >> 1, (umax >> 1) + 1, ~(umax >> 1)});  // signed max, min
    }
    for (uint64_t p = 1;; p *= 10) {
        v.insert(v.end(), {p - 1, p, p + 1});
        if (p > UINT64_MAX / 10) break;
    }
    for (int shift = 4; shift < 64; shift += 4) {
        const uint64_t p = uint64_t{1} << shift;
        v.insert(v.end(), {p - 1, p, p + 1});
    }
    std::mt19937_64 random(20261218);
    for (int i = 0; i < 10000; ++i) v.push_back(random() >> (i % 64));
    return v;
}

// What `append` put in the buffer for each value, one line per value, as
// the socket received it; the calls' results must add up to its bytes.
template <class Append>
std::string appended(const std::vector<uint64_t> &vals, Append append) {
    SeqPacketPair sock;
    std::string received;
    size_t i = 0, results = 0;
    for (const uint64_t v : vals) {
        results += static_cast<size_t>(append(sock.writer, v)) + 1;
        buffered_syscall_write_char(sock.writer, '\n');
        // Read as the writes come, before the socket's queue is full.
        if (++i % 512 == 0) received += concat(sock.records());
    }
    buffered_syscall_flush(sock.writer);
    received += concat(sock.records());
    EXPECT_EQ(results, received.size()) << "the results do not count the bytes appended";
    return received;
}

template <class Model>
std::string expected(const std::vector<uint64_t> &vals, Model model) {
    std::string out;
    char text[256];
    for (const uint64_t v : vals) {
        const int n = model(text, sizeof text, v);
        out.append(text, static_cast<size_t>(n)).push_back('\n');
    }
    return out;
}

// The first line that differs, for the failure message.
::testing::AssertionResult same_lines(const std::string &got, const std::string &want) {
    if (got == want) return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    const size_t line = want.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t from = line == std::string::npos || at == 0 ? 0 : line + 1;
    return ::testing::AssertionFailure()
           << "from byte " << from << ": got \"" << got.substr(from, 24) << "\", want \""
           << want.substr(from, 24) << "\"";
}

TEST_F(Format, UnsignedDecimalAsSnprintf) {
    const auto vals = values();
    EXPECT_TRUE(same_lines(appended(vals, buffered_syscall_write_u64),
                           expected(vals, [](char *t, size_t n, uint64_t v) {
                               return snprintf(t, n, "%" PRIu64, v);
                           })));
}

TEST_F(Format, SignedDecimalAsSnprintf) {
    // Each value and its negation, INT64_MIN among them.
    auto vals = values();
    for (size_t i = 0, n = vals.size(); i < n; ++i) vals.push_back(0 - vals[i]);
    EXPECT_TRUE(same_lines(appended(vals,
                                    [](int fd, uint64_t v) {
                                        return buffered_syscall_write_i64(fd,
                                                                          static_cast<int64_t>(v));
                                    }),
                           expected(vals, [](char *t, size_t n, uint64_t v) {
                               return snprintf(t, n, "%" PRId64, static_cast<int64_t>(v));
                           })));
}

TEST_F(Format, HexadecimalAsSnprintfAtEveryMinimum) {
    // Above 16 the minimum is taken as 16: no more digits than a 64-bit
    // value has, and never more than the array holds.
    const auto vals = values();
    for (const unsigned min_digits : {0u, 1u, 8u, 15u, 16u, 17u, UINT_MAX}) {
        SCOPED_TRACE(min_digits);
        const int padded = static_cast<int>(min_digits > 16 ? 16 : min_digits);
        EXPECT_TRUE(same_lines(appended(vals,
                                        [&](int fd, uint64_t v) {
                                            return buffered_syscall_write_hex(fd, v, min_digits);
                                        }),
                               expected(vals, [&](char *t, size_t n, uint64_t v) {
                                   return snprintf(t, n, "%0*" PRIx64, padded, v);
                               })));
    }
}

// ---- into the caller's array, and padded --------------------------------

// What `format` writes into an array, appended as it is: it must write
// exactly the bytes it counts, and none after them.
template <class Format>
sysout_ssize_t appended_from_array(int fd, Format format) {
    char array[160];
    std::fill(std::begin(array), std::end(array), '#');
    const sysout_size_t n = format(array);
    if (n >= sizeof array || array[n] != '#') return -1;
    return buffered_syscall_write(fd, array, n);
}

TEST_F(Format, IntoAnArrayAsSnprintf) {
    const auto vals = values();
    EXPECT_TRUE(same_lines(appended(vals,
                                    [](int fd, uint64_t v) {
                                        return appended_from_array(
                                            fd, [&](char *a) { return sysout_format_u64(a, v); });
                                    }),
                           expected(vals, [](char *t, size_t n, uint64_t v) {
                               return snprintf(t, n, "%" PRIu64, v);
                           })));
    EXPECT_TRUE(same_lines(appended(vals,
                                    [](int fd, uint64_t v) {
                                        return appended_from_array(fd, [&](char *a) {
                                            return sysout_format_i64(a, static_cast<int64_t>(v));
                                        });
                                    }),
                           expected(vals, [](char *t, size_t n, uint64_t v) {
                               return snprintf(t, n, "%" PRId64, static_cast<int64_t>(v));
                           })));
    for (const unsigned min_digits : {0u, 9u, 16u, 17u}) {
        SCOPED_TRACE(min_digits);
        const int padded = static_cast<int>(min_digits > 16 ? 16 : min_digits);
        EXPECT_TRUE(same_lines(appended(vals,
                                        [&](int fd, uint64_t v) {
                                            return appended_from_array(fd, [&](char *a) {
                                                return sysout_format_hex(a, v, min_digits);
                                            });
                                        }),
                               expected(vals, [&](char *t, size_t n, uint64_t v) {
                                   return snprintf(t, n, "%0*" PRIx64, padded, v);
                               })));
    }
}

// Each pad against its printf flag, at widths around the lengths of
// numbers (1, 19, 20 and 21 with a sign) and of the buffered form's
// single append (64), with the value and its negation for the signed
// forms, both appended and into an array.
TEST_F(Format, PaddedAsSnprintf) {
    auto vals = values();
    vals.resize(800);  // the edges, and a few hundred of the sweep
    for (size_t i = 0, n = vals.size(); i < n; ++i) vals.push_back(0 - vals[i]);
    struct Pad {
        char pad;
        const char *unsigned_format, *signed_format;
    } pads[] = {{' ', "%*" PRIu64, "%*" PRId64},
                {'0', "%0*" PRIu64, "%0*" PRId64},
                {'-', "%-*" PRIu64, "%-*" PRId64}};
    for (const Pad &p : pads) {
        for (const unsigned width : {0u, 1u, 2u, 5u, 19u, 20u, 21u, 22u, 63u, 64u, 65u, 150u}) {
            SCOPED_TRACE(std::string("pad '") + p.pad + "', width " + std::to_string(width));
            const int w = static_cast<int>(width);
            const std::string want_unsigned = expected(vals, [&](char *t, size_t n, uint64_t v) {
                return snprintf(t, n, p.unsigned_format, w, v);
            });
            const std::string want_signed = expected(vals, [&](char *t, size_t n, uint64_t v) {
                return snprintf(t, n, p.signed_format, w, static_cast<int64_t>(v));
            });
            EXPECT_TRUE(same_lines(appended(vals,
                                            [&](int fd, uint64_t v) {
                                                return buffered_syscall_write_u64_padded(
                                                    fd, v, width, p.pad);
                                            }),
                                   want_unsigned));
            EXPECT_TRUE(same_lines(appended(vals,
                                            [&](int fd, uint64_t v) {
                                                return buffered_syscall_write_i64_padded(
                                                    fd, static_cast<int64_t>(v), width, p.pad);
                                            }),
                                   want_signed));
            EXPECT_TRUE(same_lines(appended(vals,
                                            [&](int fd, uint64_t v) {
                                                return appended_from_array(fd, [&](char *a) {
                                                    return sysout_format_u64_padded(a, v, width,
                                                                                    p.pad);
                                                });
                                            }),
                                   want_unsigned));
            EXPECT_TRUE(same_lines(appended(vals,
                                            [&](int fd, uint64_t v) {
                                                return appended_from_array(fd, [&](char *a) {
                                                    return sysout_format_i64_padded(
                                                        a, static_cast<int64_t>(v), width, p.pad);
                                                });
                                            }),
                                   want_signed));
        }
    }
}

TEST_F(Format, StringsAndCharactersAsTheyAre) {
    SeqPacketPair sock;
    std::string want;
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(buffered_syscall_write_char(sock.writer, static_cast<char>(c)), 1);
        want.push_back(static_cast<char>(c));
    }
    const std::string long_text = pattern(SYSOUT_BUFFER_SIZE + 100, 3);
    std::string no_zero = long_text;
    for (char &c : no_zero) c = c ? c : 'z';  // a string ends at its first zero byte
    struct Case {
        const char *s;
        std::string bytes;
    } cases[] = {{"", ""},
                 {"a", "a"},
                 {"\x80\xff high bits", "\x80\xff high bits"},
                 {no_zero.c_str(), no_zero},
                 {nullptr, "(null)"}};
    for (const Case &c : cases) {
        EXPECT_EQ(buffered_syscall_write_str(sock.writer, c.s),
                  static_cast<sysout_ssize_t>(c.bytes.size()));
        want += c.bytes;
    }
    buffered_syscall_flush(sock.writer);
    EXPECT_EQ(concat(sock.records()), want);
}

// ---- sysout::print -------------------------------------------------------

template <class T>
std::string decimal(T v) {
    return std::numeric_limits<T>::is_signed ? std::to_string(static_cast<long long>(v))
                                             : std::to_string(static_cast<unsigned long long>(v));
}

template <class T>
std::vector<std::pair<std::function<sysout_ssize_t(int)>, std::string>> bounds() {
    using L = std::numeric_limits<T>;
    std::vector<std::pair<std::function<sysout_ssize_t(int)>, std::string>> out;
    for (const T v : {L::min(), L::max(), T(0), T(1)})
        out.emplace_back([v](int fd) { return sysout::print(fd, v); }, decimal(v));
    return out;
}

std::string address(const volatile void *p) {
    char text[32];
    snprintf(text, sizeof text, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(p));
    return text;
}

enum Plain { plain_value = -3 };
enum Byte : unsigned char { byte_max = 255 };
enum Letter : char { letter_x = 'x' };
enum Flag : bool { flag_off = false, flag_on = true };
enum class Scoped : long long { lowest = INT64_MIN };
enum class ScopedWide : unsigned long long { highest = UINT64_MAX };

TEST_F(Format, PrintFormatsEachKindOfArgument) {
    static int object;
    char mutable_text[] = "mutable";
    const char *no_text = nullptr;
    const void *far = reinterpret_cast<const void *>(UINTPTR_MAX);
    // Longer than print's block, so that the arguments after it are put
    // one by one.
    static std::string long_text;
    for (int i = 0; long_text.size() < 300; ++i) long_text += static_cast<char>('a' + i % 26);
    std::vector<std::pair<std::function<sysout_ssize_t(int)>, std::string>> cases = {
        {[](int fd) { return sysout::print(fd, 'A'); }, "A"},
        {[](int fd) { return sysout::print(fd, '\0'); }, std::string(1, '\0')},
        {[](int fd) { return sysout::print(fd, true, ' ', false); }, "true false"},
        {[](int fd) { return sysout::print(fd, "text"); }, "text"},
        {[&](int fd) { return sysout::print(fd, mutable_text); }, "mutable"},
        {[&](int fd) { return sysout::print(fd, no_text); }, "(null)"},
        {[](int fd) { return sysout::print(fd, &object); }, address(&object)},
        {[&](int fd) { return sysout::print(fd, far); }, address(far)},
        {[](int fd) { return sysout::print(fd, static_cast<void *>(nullptr), ' ', nullptr); },
         "0x0 0x0"},
        {[](int fd) { return sysout::print(fd, reinterpret_cast<const unsigned char *>(&object)); },
         address(&object)},
        {[](int fd) { return sysout::print(fd, L'A', ' ', u'\xffff', ' ', U'\x10ffff'); },
         decimal(L'A') + " 65535 1114111"},
        {[](int fd) { return sysout::print(fd, "n=", -12, ", hex? ", 0x1f, '\n'); },
         "n=-12, hex? 31\n"},
        {[](int fd) { return sysout::print(fd); }, ""},
        // A char8_t string from C++20 on, a char string before: its bytes.
        {[](int fd) { return sysout::print(fd, u8"t\u00e9xt"); }, "t\xc3\xa9xt"},
        {[](int fd) { return sysout::print(fd, long_text.c_str(), u8"t\u00e9xt"); },
         long_text + "t\xc3\xa9xt"},
        // Enumerations as their numbers, whatever the underlying type.
        {[](int fd) { return sysout::print(fd, plain_value, ' ', byte_max, ' ', letter_x); },
         "-3 255 120"},
        {[](int fd) { return sysout::print(fd, flag_on, ' ', flag_off); }, "1 0"},
        {[](int fd) { return sysout::print(fd, Scoped::lowest, ' ', ScopedWide::highest); },
         "-9223372036854775808 18446744073709551615"},
    };
    for (auto more : {bounds<signed char>(), bounds<unsigned char>(), bounds<short>(),
                      bounds<unsigned short>(), bounds<int>(), bounds<unsigned>(), bounds<long>(),
                      bounds<unsigned long>(), bounds<long long>(), bounds<unsigned long long>()})
        cases.insert(cases.end(), more.begin(), more.end());

    for (const auto &c : cases) {
        SeqPacketPair sock;
        EXPECT_EQ(c.first(sock.writer), static_cast<sysout_ssize_t>(c.second.size())) << c.second;
        buffered_syscall_flush(sock.writer);
        EXPECT_EQ(concat(sock.records()), c.second);
    }
}

}  // namespace
