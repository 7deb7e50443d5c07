// SPDX-License-Identifier: MIT
// Floating-point numbers through sysout/format.h against std::to_chars
// with no format, which is the contract: every value is appended through
// the buffer and read back from a SOCK_SEQPACKET socket, one line each, and
// the same values go through the into-array forms. The values are the
// edges where shortest digits go wrong (subnormals, powers of two and of
// ten and their neighbours, ties between two shortest candidates, the
// switch between fixed and scientific notation) and a seeded sweep of a
// million bit patterns of each type.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support.h"
#include "sysout/format.h"

using namespace sysout_test;

namespace {

using FloatFormat = WithEmptyBuffer<>;

template <class T>
struct Bits;
template <>
struct Bits<double> {
    using type = uint64_t;
    static constexpr int fraction_bits = 52, field_max = 0x7ff;
};
template <>
struct Bits<float> {
    using type = uint32_t;
    static constexpr int fraction_bits = 23, field_max = 0xff;
};
template <class T>
using BitsOf = typename Bits<T>::type;

template <class T>
T from_bits(BitsOf<T> bits) {
    T v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
template <class T>
BitsOf<T> to_bits(T v) {
    BitsOf<T> bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

sysout_ssize_t append(int fd, double v) { return buffered_syscall_write_f64(fd, v); }
sysout_ssize_t append(int fd, float v) { return buffered_syscall_write_f32(fd, v); }
sysout_size_t into_array(char *out, double v) { return sysout_format_f64(out, v); }
sysout_size_t into_array(char *out, float v) { return sysout_format_f32(out, v); }
constexpr size_t max_length(double) { return SYSOUT_FORMAT_F64_MAX; }
constexpr size_t max_length(float) { return SYSOUT_FORMAT_F32_MAX; }

std::string model(double v) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}
std::string model(float v) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// The edges, as bit patterns, each with both signs.
template <class T>
std::vector<BitsOf<T>> edges() {
    using B = BitsOf<T>;
    constexpr int f = Bits<T>::fraction_bits;
    const B one_bit = 1, fraction_mask = (one_bit << f) - 1, field_max = Bits<T>::field_max;
    const B infinity = field_max << f;
    std::vector<B> v = {
        0,  // zero
        1,
        2,
        3,  // the smallest subnormals
        fraction_mask,
        fraction_mask - 1,  // the largest subnormals
        one_bit << f,
        (one_bit << f) + 1,  // the smallest normals
        infinity - 1,
        infinity - 2,                   // the largest finite values
        infinity,                       // inf
        infinity | one_bit << (f - 1),  // the quiet nan
        infinity | 1,                   // a signalling nan
        infinity | fraction_mask,       // a nan with every payload bit
    };
    // Every power of two, with its neighbours: the intervals below them
    // are half as wide.
    for (B field = 1; field < field_max; ++field)
        for (B d = 0; d < 7; ++d) v.push_back((field << f) - 3 + d);
    // Every power of ten in range, as the nearest value, with neighbours.
    const int low = std::numeric_limits<T>::min_exponent10 - 20;
    for (int e = low; e <= std::numeric_limits<T>::max_exponent10; ++e) {
        const std::string text = "1e" + std::to_string(e);
        const T p = sizeof(T) == 8 ? static_cast<T>(std::strtod(text.c_str(), nullptr))
                                   : static_cast<T>(std::strtof(text.c_str(), nullptr));
        const B b = to_bits(p);
        if (b == 0) continue;
        for (B d = 0; d < 5; ++d) v.push_back(b - 2 + d);
    }
    // Ties: c / 4 with c odd and 2^f <= c < 2^(f+1) lies exactly halfway
    // between its two nearest shortest candidates, one digit past the
    // integer; the even one must win.
    for (B c = (one_bit << f) + 1; c < (one_bit << f) + 2000; c += 2)
        v.push_back(to_bits(static_cast<T>(c) / 4));
    // Where fixed and scientific notation are the same length, or one
    // apart: 1e-3 and 1e-4 (0.001 and 1e-04), the largest integers that
    // stay fixed, and integers too large for the significand (written
    // exactly in fixed notation).
    for (const char *text : {"0.001", "0.0001", "0.00012", "0.000123", "123456789012345680000",
                             "1234567890123456800000", "9.999999999999999e21", "1e21", "1e22",
                             "1180591620717411303424", "1.2345678e13", "1.23456789e14",
                             "1.0995116e12", "2.5", "0.1", "1e6", "123456.7", "1.5e-5"}) {
        const T t = sizeof(T) == 8 ? static_cast<T>(std::strtod(text, nullptr))
                                   : static_cast<T>(std::strtof(text, nullptr));
        for (B d = 0; d < 5; ++d) v.push_back(to_bits(t) - 2 + d);
    }
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) v.push_back(v[i] | one_bit << (sizeof(B) * 8 - 1));
    return v;
}

template <class T>
std::vector<BitsOf<T>> sweep(uint64_t seed, size_t count) {
    std::mt19937_64 random(seed);
    std::vector<BitsOf<T>> v(count);
    for (auto &bits : v) bits = static_cast<BitsOf<T>>(random());
    return v;
}

// Appends every value, a newline after each, and compares what the socket
// received, and each into-array text, with the model; reports the first
// few values that differ.
template <class T>
void expect_as_to_chars(const std::vector<BitsOf<T>> &patterns) {
    constexpr size_t chunk = 2048;  // lines per flush: the socket's queue holds them
    SeqPacketPair sock;
    size_t wrong = 0;
    for (size_t from = 0; from < patterns.size(); from += chunk) {
        std::string want;
        size_t results = 0;
        const size_t to = std::min(patterns.size(), from + chunk);
        for (size_t i = from; i < to; ++i) {
            const T v = from_bits<T>(patterns[i]);
            const std::string text = model(v);
            want.append(text).push_back('\n');
            results += static_cast<size_t>(append(sock.writer, v)) + 1;
            buffered_syscall_write_char(sock.writer, '\n');
            // The into-array form writes the text and no byte after it.
            char out[max_length(T{}) + 1];
            std::memset(out, 0x5a, sizeof out);
            const size_t length = into_array(out, v);
            if (length != text.size() || text.compare(0, text.size(), out, length) != 0 ||
                out[max_length(T{})] != 0x5a || (length < max_length(T{}) && out[length] != 0x5a))
                if (++wrong <= 5)
                    ADD_FAILURE() << std::hex << "0x" << +patterns[i] << ": into the array \""
                                  << std::string(out, std::min(length, sizeof out)) << "\", want \""
                                  << text << "\"";
        }
        buffered_syscall_flush(sock.writer);
        const std::string got = concat(sock.records());
        EXPECT_EQ(results, got.size()) << "the results do not count the bytes appended";
        if (got == want) continue;
        size_t line_start = 0, i = from;
        while (i < to) {
            const size_t end = want.find('\n', line_start);
            if (got.compare(line_start, end - line_start + 1, want, line_start,
                            end - line_start + 1) != 0) {
                if (++wrong <= 5)
                    ADD_FAILURE() << std::hex << "0x" << +patterns[i] << ": appended \""
                                  << got.substr(line_start, got.find('\n', line_start) - line_start)
                                  << "\", want \"" << want.substr(line_start, end - line_start)
                                  << "\"";
                break;  // the lines after it are out of step
            }
            line_start = end + 1;
            ++i;
        }
    }
    EXPECT_EQ(wrong, 0u);
}

TEST_F(FloatFormat, DoubleEdgesAsToChars) { expect_as_to_chars<double>(edges<double>()); }
TEST_F(FloatFormat, FloatEdgesAsToChars) { expect_as_to_chars<float>(edges<float>()); }

// Every subnormal double with a significand below 2^16, where the interval
// holds few digits and the multiple-of-ten candidate matters most.
TEST_F(FloatFormat, SmallSubnormalDoublesAsToChars) {
    std::vector<uint64_t> v;
    for (uint64_t c = 1; c < 65536; ++c) v.push_back(c);
    expect_as_to_chars<double>(v);
}

TEST_F(FloatFormat, MillionRandomDoublesAsToChars) {
    expect_as_to_chars<double>(sweep<double>(20261219, 1000000));
}

TEST_F(FloatFormat, MillionRandomFloatsAsToChars) {
    expect_as_to_chars<float>(sweep<float>(20261219, 1000000));
}

// The same contract written out, so that a change of the model shows too.
TEST_F(FloatFormat, KnownTexts) {
    struct Case {
        double v;
        const char *text;
    } doubles[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1.0, "1"},
        {0.1, "0.1"},
        {2.5, "2.5"},
        {-1e6, "-1e+06"},
        {-12345678.0, "-12345678"},
        {1e15, "1e+15"},
        {123456.0, "123456"},
        {0.001, "0.001"},
        {0.0001, "1e-04"},
        {1.5e-5, "1.5e-05"},
        {1e22, "1e+22"},
        {1180591620717411303424.0, "1180591620717411303424"},
        {123456789012345678901.0, "123456789012345683968"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {-2.2250738585072014e-308, "-2.2250738585072014e-308"},
        {1125899906842624.25, "1125899906842624.2"},
        {1125899906842624.75, "1125899906842624.8"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
    };
    for (const Case &c : doubles) {
        SeqPacketPair sock;
        EXPECT_EQ(sysout::print(sock.writer, c.v), static_cast<sysout_ssize_t>(strlen(c.text)));
        buffered_syscall_flush(sock.writer);
        EXPECT_EQ(concat(sock.records()), c.text);
    }
    struct FloatCase {
        float v;
        const char *text;
    } floats[] = {
        {0.1f, "0.1"},
        {-1.5f, "-1.5"},
        {1e-45f, "1e-45"},
        {3.4028235e38f, "3.4028235e+38"},
        {-1.1754944e-38f, "-1.1754944e-38"},
        {16777217.0f, "16777216"},
        {1099511627776.0f, "1099511627776"},
        {17592186044416.0f, "1.7592186e+13"},
        {2097152.25f, "2097152.2"},
        {-std::numeric_limits<float>::quiet_NaN(), "-nan"},
    };
    for (const FloatCase &c : floats) {
        SeqPacketPair sock;
        // Not promoted to double on the way: print takes a float as one.
        EXPECT_EQ(sysout::print(sock.writer, c.v), static_cast<sysout_ssize_t>(strlen(c.text)));
        buffered_syscall_flush(sock.writer);
        EXPECT_EQ(concat(sock.records()), c.text);
    }
}

}  // namespace
