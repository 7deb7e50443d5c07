/* SPDX-License-Identifier: MIT */
/*
 * sysout/format.h: text and numbers through the buffer of
 * buffered_syscall_write, with no C library.
 *
 * Everything here is inline and adds no export to the library: each
 * function formats one value into a small array on its stack and appends it
 * with one buffered_syscall_write. Nothing divides, so nothing needs the
 * compiler's runtime (libgcc's __udivdi3 and its kind) at any optimisation
 * level, on any processor, and the header includes nothing but sysout.h: it
 * compiles with -nostdinc -ffreestanding. C99 and later, C++11 and later,
 * GCC and clang. See sysout_format(3).
 */
#ifndef SYSOUT_FORMAT_H
#define SYSOUT_FORMAT_H

#if defined(__cplusplus) ? __cplusplus < 201103L \
                         : !defined(__STDC_VERSION__) || __STDC_VERSION__ < 199901L
#  error "sysout/format.h needs C99 or C++11 (or later); sysout.h alone keeps C89 and C++98"
#endif

#include "../sysout.h"

/* Spelled from the compiler's own macros, as sysout_size_t is: the same
 * types as uint64_t and int64_t. */
typedef __UINT64_TYPE__ sysout_uint64_t;
typedef __INT64_TYPE__ sysout_int64_t;

/* The widest zero padding that buffered_syscall_write_hex gives: a 64-bit
 * value has 16 hexadecimal digits. A larger minimum is taken as this. */
#define SYSOUT_HEX_DIGITS_MAX 16

/* The header's own code stays quiet under a user's strictest warnings:
 * C++ sees no C-style cast (SYSOUT_FORMAT_CAST_ picks the kind), and
 * clang's -Wc++98-compat would flag what C++11 brings. */
#pragma GCC diagnostic push
#ifdef __clang__
#  pragma clang diagnostic ignored "-Wc++98-compat"
#  pragma clang diagnostic ignored "-Wc++98-compat-pedantic"
/* Indexing a small array is what formatting is; clang 16 and later would
 * flag each index. */
#  pragma clang diagnostic ignored "-Wunknown-warning-option"
#  pragma clang diagnostic ignored "-Wunsafe-buffer-usage"
#endif

#ifdef __cplusplus
#  define SYSOUT_FORMAT_CAST_(type, value) static_cast<type>(value)
#  define SYSOUT_FORMAT_TEXT_(words) reinterpret_cast<char *>(words)
extern "C++" {
#else
#  define SYSOUT_FORMAT_CAST_(type, value) ((type)(value))
#  define SYSOUT_FORMAT_TEXT_(words) ((char *)(words))
#endif

/* ---- private helpers: not part of the interface ------------------------ */

/* GCC on 32-bit powerpc, at -Os, saves and restores registers through
 * libgcc's out-of-line routines (_savegpr_*, _restgpr_*) in any function
 * that keeps two or more across a call: every function here is compiled as
 * at -O2 there, so that no optimisation level needs libgcc. */
#if defined(__powerpc__) && !defined(__powerpc64__) && defined(__OPTIMIZE_SIZE__) && \
    !defined(__clang__)
#  define SYSOUT_FORMAT_NO_LIBGCC_ __attribute__((__optimize__("O2")))
#else
#  define SYSOUT_FORMAT_NO_LIBGCC_
#endif

/* The high 64 bits of a 64 x 64-bit product. Where the processor has the
 * instruction, through unsigned __int128; elsewhere from four 32 x 32-bit
 * products, since a 128-bit multiplication there (sparc64) is a call into
 * libgcc. */
SYSOUT_FORMAT_NO_LIBGCC_ static inline sysout_uint64_t sysout_format_mulhi_(sysout_uint64_t a,
                                                                            sysout_uint64_t b) {
#if defined(__SIZEOF_INT128__) &&                                                           \
    (defined(__x86_64__) || defined(__aarch64__) || defined(__powerpc64__) ||               \
     defined(__s390x__) || (defined(__riscv) && __riscv_xlen == 64) || defined(__mips64) || \
     defined(__alpha__) || defined(__loongarch64))
    __extension__ typedef unsigned __int128 wide;
    return SYSOUT_FORMAT_CAST_(sysout_uint64_t, SYSOUT_FORMAT_CAST_(wide, a) * b >> 64);
#else
    const sysout_uint64_t a_lo = a & 0xffffffffu, a_hi = a >> 32;
    const sysout_uint64_t b_lo = b & 0xffffffffu, b_hi = b >> 32;
    const sysout_uint64_t lo_hi = a_lo * b_hi, hi_lo = a_hi * b_lo;
    const sysout_uint64_t middle =
        (a_lo * b_lo >> 32) + (lo_hi & 0xffffffffu) + (hi_lo & 0xffffffffu);
    return a_hi * b_hi + (lo_hi >> 32) + (hi_lo >> 32) + (middle >> 32);
#endif
}

/* The eight decimal digits of n < 10^8, leading zeros included, as the
 * eight bytes of one word in memory order. All eight are made at once, in
 * lanes of one word: n splits into two 4-digit halves (32-bit lanes), each
 * into two pairs (16-bit lanes), each into two digits (bytes). Each split
 * is a multiplication by a scaled reciprocal, exact for these ranges, and
 * puts quotient and remainder side by side in one more multiplication. */
SYSOUT_FORMAT_NO_LIBGCC_ static inline sysout_uint64_t sysout_format_eight_digits_(
    sysout_uint64_t n) {
    const sysout_uint64_t high4 = n * 109951163u >> 40; /* n / 10^4 */
    sysout_uint64_t x, pairs, digits;
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    /* The first digit in the highest byte: quotients above remainders. */
    x = n + high4 * ((SYSOUT_FORMAT_CAST_(sysout_uint64_t, 1) << 32) - 10000);
    pairs = x + ((x * 10486 >> 20) & 0x0000007f0000007fu) * (0x10000 - 100);
    digits = pairs + ((pairs * 103 >> 10) & 0x000f000f000f000fu) * (0x100 - 10);
#else
    /* The first digit in the lowest byte: remainders above quotients. */
    x = (n << 32) - high4 * (SYSOUT_FORMAT_CAST_(sysout_uint64_t, 10000) << 32) + high4;
    pairs = (x << 16) - ((x * 10486 >> 20) & 0x0000007f0000007fu) * (100 * 0x10000 - 1);
    digits = (pairs << 8) - ((pairs * 103 >> 10) & 0x000f000f000f000fu) * (10 * 0x100 - 1);
#endif
    return digits | 0x3030303030303030u;
}

/* How many of the eight digits of 0 < n < 10^8 are leading zeros. */
SYSOUT_FORMAT_NO_LIBGCC_ static inline unsigned sysout_format_leading_zeros_(sysout_uint64_t n) {
    return SYSOUT_FORMAT_CAST_(unsigned, (n < 10) + (n < 100) + (n < 1000) + (n < 10000) +
                                             (n < 100000) + (n < 1000000) + (n < 10000000));
}

/* The decimal digits of v in the three words at w, which they end;
 * returns the first. Only the leading group of eight can be short. */
SYSOUT_FORMAT_NO_LIBGCC_ static inline char *sysout_format_decimal_(sysout_uint64_t *w,
                                                                    sysout_uint64_t v) {
    char *const text = SYSOUT_FORMAT_TEXT_(w);
    sysout_uint64_t high, top;
    if (v < 10) {
        text[23] = SYSOUT_FORMAT_CAST_(char, '0' + v);
        return text + 23;
    }
    if (v < 100000000) {
        w[2] = sysout_format_eight_digits_(v);
        return text + 16 + sysout_format_leading_zeros_(v);
    }
    high = sysout_format_mulhi_(v, 0xabcc77118461cefdu) >> 26; /* v / 10^8 */
    w[2] = sysout_format_eight_digits_(v - high * 100000000);
    if (high < 100000000) {
        w[1] = sysout_format_eight_digits_(high);
        return text + 8 + sysout_format_leading_zeros_(high);
    }
    top = (high >> 8) * 11529215047u >> 52; /* high / 10^8, for high < 2^38 */
    w[1] = sysout_format_eight_digits_(high - top * 100000000);
    w[0] = sysout_format_eight_digits_(top);
    return text + sysout_format_leading_zeros_(top);
}

/* The eight hexadecimal digits of h < 2^32, as the bytes of one word in
 * memory order: each nibble spread to a byte, then each byte of 10 to 15
 * moved up from '0' + 10 to 'a'. */
SYSOUT_FORMAT_NO_LIBGCC_ static inline sysout_uint64_t sysout_format_eight_hex_(sysout_uint64_t h) {
    sysout_uint64_t x, letters;
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    x = (h | h << 16) & 0x0000ffff0000ffffu;
    x = (x | x << 8) & 0x00ff00ff00ff00ffu;
    x = (x | x << 4) & 0x0f0f0f0f0f0f0f0fu;
#else
    x = h >> 16 | (h & 0xffffu) << 32;
    x = (x >> 8 & 0x000000ff000000ffu) | (x & 0x000000ff000000ffu) << 16;
    x = (x >> 4 & 0x000f000f000f000fu) | (x & 0x000f000f000f000fu) << 8;
#endif
    letters = (x + 0x0606060606060606u) >> 4 & 0x0101010101010101u;
    return x + 0x3030303030303030u + letters * ('a' - '0' - 10);
}

/* The hexadecimal digits of v, at least min_digits of them (at most 16),
 * in the three words at w, which they end; returns the first. */
SYSOUT_FORMAT_NO_LIBGCC_ static inline char *sysout_format_hex_(sysout_uint64_t *w,
                                                                sysout_uint64_t v,
                                                                unsigned min_digits) {
    unsigned digits = 1;
    sysout_uint64_t rest = v;
    if (rest >> 32) {
        digits += 8;
        rest >>= 32;
    }
    if (rest >> 16) {
        digits += 4;
        rest >>= 16;
    }
    if (rest >> 8) {
        digits += 2;
        rest >>= 8;
    }
    if (rest >> 4) digits += 1;
    if (min_digits > SYSOUT_HEX_DIGITS_MAX) min_digits = SYSOUT_HEX_DIGITS_MAX;
    if (digits < min_digits) digits = min_digits;
    w[1] = sysout_format_eight_hex_(v >> 32);
    w[2] = sysout_format_eight_hex_(v & 0xffffffffu);
    return SYSOUT_FORMAT_TEXT_(w) + 24 - digits;
}

/* The length of [first, end of the three words at w). */
SYSOUT_FORMAT_NO_LIBGCC_ static inline sysout_size_t sysout_format_length_(sysout_uint64_t *w,
                                                                           const char *first) {
    return SYSOUT_FORMAT_CAST_(sysout_size_t, SYSOUT_FORMAT_TEXT_(w + 3) - first);
}

/* ---- the interface ------------------------------------------------------ */

/* Appends the bytes of s before its terminating zero; a null s appends
 * "(null)". Returns the number of bytes appended. */
SYSOUT_FORMAT_NO_LIBGCC_ static inline sysout_ssize_t buffered_syscall_write_str(int fd,
                                                                                 const char *s) {
    if (!s) s = "(null)";
    return buffered_syscall_write(fd, s, strlen(s));
}

/* Appends the one byte c, a zero byte too. Returns 1. */
SYSOUT_FORMAT_NO_LIBGCC_ static inline sysout_ssize_t buffered_syscall_write_char(int fd, char c) {
    return buffered_syscall_write(fd, &c, 1);
}

/* Appends v in decimal: 1 to 20 digits. Returns their number. */
SYSOUT_FORMAT_NO_LIBGCC_ static inline sysout_ssize_t buffered_syscall_write_u64(
    int fd, sysout_uint64_t v) {
    sysout_uint64_t w[3];
    const char *const first = sysout_format_decimal_(w, v);
    return buffered_syscall_write(fd, first, sysout_format_length_(w, first));
}

/* Appends v in decimal, after a '-' if it is negative: 1 to 20 bytes.
 * Returns their number. */
SYSOUT_FORMAT_NO_LIBGCC_ static inline sysout_ssize_t buffered_syscall_write_i64(int fd,
                                                                                 sysout_int64_t v) {
    sysout_uint64_t w[3];
    /* The magnitude in the unsigned type, where -INT64_MIN exists. */
    const sysout_uint64_t magnitude = v < 0 ? 0 - SYSOUT_FORMAT_CAST_(sysout_uint64_t, v)
                                            : SYSOUT_FORMAT_CAST_(sysout_uint64_t, v);
    char *first = sysout_format_decimal_(w, magnitude);
    if (v < 0) *--first = '-'; /* at most 19 digits: room is left before them */
    return buffered_syscall_write(fd, first, sysout_format_length_(w, first));
}

/* Appends v in lowercase hexadecimal, with no prefix, zero-padded to
 * min_digits; a min_digits above 16 is taken as 16, and 0 asks for no
 * padding. Returns the number of digits appended. */
SYSOUT_FORMAT_NO_LIBGCC_ static inline sysout_ssize_t buffered_syscall_write_hex(
    int fd, sysout_uint64_t v, unsigned min_digits) {
    sysout_uint64_t w[3];
    const char *const first = sysout_format_hex_(w, v, min_digits);
    return buffered_syscall_write(fd, first, sysout_format_length_(w, first));
}

#ifdef __cplusplus
} /* extern "C++" */

namespace sysout {

/* One overload per kind of argument that print takes. */
namespace format_detail {

SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t put(int fd, const char *s) {
    return buffered_syscall_write_str(fd, s);
}
SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t put(int fd, char *s) {
    return buffered_syscall_write_str(fd, s);
}
SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t put(int fd, char c) {
    return buffered_syscall_write_char(fd, c);
}
SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t put(int fd, bool b) {
    return b ? buffered_syscall_write(fd, "true", 4) : buffered_syscall_write(fd, "false", 5);
}

SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t put_signed(int fd, long long v) {
    return buffered_syscall_write_i64(fd, v);
}
SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t put_unsigned(int fd, unsigned long long v) {
    return buffered_syscall_write_u64(fd, v);
}
SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t put(int fd, signed char v) {
    return put_signed(fd, v);
}
SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t put(int fd, short v) { return put_signed(fd, v); }
SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t put(int fd, int v) { return put_signed(fd, v); }
SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t put(int fd, long v) { return put_signed(fd, v); }
SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t put(int fd, long long v) {
    return put_signed(fd, v);
}
SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t put(int fd, unsigned char v) {
    return put_unsigned(fd, v);
}
SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t put(int fd, unsigned short v) {
    return put_unsigned(fd, v);
}
SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t put(int fd, unsigned v) {
    return put_unsigned(fd, v);
}
SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t put(int fd, unsigned long v) {
    return put_unsigned(fd, v);
}
SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t put(int fd, unsigned long long v) {
    return put_unsigned(fd, v);
}

/* The wide character types are numbers here, signed as the processor has
 * them (wchar_t is unsigned on arm, for one). */
template <class Character>
SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t put_code(int fd, Character c) {
    return Character(-1) < Character(0) ? put_signed(fd, static_cast<long long>(c))
                                        : put_unsigned(fd, static_cast<unsigned long long>(c));
}
SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t put(int fd, wchar_t c) { return put_code(fd, c); }
SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t put(int fd, char16_t c) { return put_code(fd, c); }
SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t put(int fd, char32_t c) { return put_code(fd, c); }
#  ifdef __cpp_char8_t
SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t put(int fd, char8_t c) { return put_code(fd, c); }
#  endif

/* Any other pointer: its address, as 0x and hexadecimal, in one append. */
SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t put_address(int fd, __UINTPTR_TYPE__ address) {
    sysout_uint64_t w[3];
    char *first = sysout_format_hex_(w, address, 0);
    *--first = 'x';
    *--first = '0';
    return buffered_syscall_write(fd, first, sysout_format_length_(w, first));
}
template <class T>
SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t put(int fd, T *p) {
    return put_address(fd, reinterpret_cast<__UINTPTR_TYPE__>(p));
}
SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t put(int fd, decltype(nullptr)) {
    return put_address(fd, 0);
}

/* Not formatted: better no call than a number silently truncated. */
sysout_ssize_t put(int fd, float) = delete;
sysout_ssize_t put(int fd, double) = delete;
sysout_ssize_t put(int fd, long double) = delete;

}  // namespace format_detail

/* Appends each argument to the buffer of fd in turn: strings (const char *
 * and char *) as their bytes, char as one byte, bool as true or false,
 * every other integer type (signed char and unsigned char included) in
 * decimal, any other pointer as 0x and hexadecimal. One
 * buffered_syscall_write per argument; returns the number of bytes
 * appended. */
SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t print(int) { return 0; }
/* One argument at a time, in order. (Not an array of the results: at -O0
 * GCC may clear a large one with a call of memset, which a program without
 * a C library does not have.) */
template <class First, class... Rest>
SYSOUT_FORMAT_NO_LIBGCC_ inline sysout_ssize_t print(int fd, First first, Rest... rest) {
    const sysout_ssize_t n = format_detail::put(fd, first);
    return n + print(fd, rest...);
}

}  // namespace sysout
#endif /* __cplusplus */

#undef SYSOUT_FORMAT_CAST_
#undef SYSOUT_FORMAT_TEXT_
#undef SYSOUT_FORMAT_NO_LIBGCC_
#pragma GCC diagnostic pop

#endif /* SYSOUT_FORMAT_H */
