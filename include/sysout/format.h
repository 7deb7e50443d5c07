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

/* Spelled from the compiler's own macros, as sysout_size_t is: the same
 * types as uint64_t and int64_t. (Inside the push: on a 32-bit processor
 * they are long long, which -Wc++98-compat-pedantic flags.) */
typedef __UINT64_TYPE__ sysout_uint64_t;
typedef __INT64_TYPE__ sysout_int64_t;

#ifdef __cplusplus
#  define SYSOUT_FORMAT_CAST_(type, value) static_cast<type>(value)
#  define SYSOUT_FORMAT_TEXT_(words) reinterpret_cast<char *>(words)
extern "C++" {
#else
#  define SYSOUT_FORMAT_CAST_(type, value) ((type)(value))
#  define SYSOUT_FORMAT_TEXT_(words) ((char *)(words))
#endif

/* ---- private helpers: not part of the interface ------------------------ */

/* The header's own functions are compiled at a level of their own where a
 * compiler needs it, in one region that ends with the header:
 * - GCC for sh (12.2, Debian 12's) deletes the compare in front of some
 *   conditional branches at -O1 and above (its T-bit pass logs "removing
 *   test insn before cbranch"), so that a branch tests whatever the T bit
 *   last held: digits come out wrong. No -f flag turns that off; -O0 does.
 *   The code that includes the header needs -O0 too (sysout_format(3)).
 * - GCC on 32-bit powerpc, at -Os, saves and restores registers through
 *   libgcc's out-of-line routines (_savegpr_*, _restgpr_*) in any function
 *   that keeps two or more across a call: compiled as at -O2 there, no
 *   optimisation level needs libgcc.
 * The pragma applies to every function defined after it, templates
 * included, and does not reach the includer's code. */
#if defined(__GNUC__) && !defined(__clang__) && defined(__sh__)
#  define SYSOUT_FORMAT_OWN_LEVEL_
#  pragma GCC push_options
#  pragma GCC optimize("O0")
#elif defined(__GNUC__) && !defined(__clang__) && defined(__powerpc__) && \
    !defined(__powerpc64__) && defined(__OPTIMIZE_SIZE__)
#  define SYSOUT_FORMAT_OWN_LEVEL_
#  pragma GCC push_options
#  pragma GCC optimize("O2")
#endif

/* a * b, modulo 2^64; b is a constant wherever the header multiplies.
 * Where the compiler makes a 64-bit product a call of libgcc's __muldi3
 * (on m68k: clang for any CPU, and GCC where the processor lacks the
 * 68020's 32 x 32 -> 64-bit multiply: the 68000, 68010 and 68060, and
 * ColdFire), it is built by doubling and adding over the bits of b, which
 * needs no multiply instruction at all (clang's 68000 has none it uses). */
#if defined(__m68k__) && (defined(__clang__) || \
                          !(defined(__mc68020__) || defined(__mc68030__) || defined(__mc68040__)))
static inline sysout_uint64_t sysout_format_mul_(sysout_uint64_t a, sysout_uint64_t b) {
    sysout_uint64_t product = 0;
    /* b's value hidden, a register at a time: else clang folds the loop
     * back into a product. */
    __UINT32_TYPE__ b_lo = SYSOUT_FORMAT_CAST_(__UINT32_TYPE__, b),
                    b_hi = SYSOUT_FORMAT_CAST_(__UINT32_TYPE__, b >> 32);
    __asm__("" : "+r"(b_lo), "+r"(b_hi));
    b = SYSOUT_FORMAT_CAST_(sysout_uint64_t, b_hi) << 32 | b_lo;
    for (; b; b >>= 1, a += a)
        if (b & 1) product += a;
    return product;
}
#  define SYSOUT_FORMAT_MUL_(a, b) sysout_format_mul_(a, b)
/* The low 32 bits of a product of 32-bit values: the 68000 has no 32 x
 * 32-bit multiply either, and GCC calls __mulsi3 for one. */
#  define SYSOUT_FORMAT_MUL32_(a, b)                                                \
    SYSOUT_FORMAT_CAST_(__UINT32_TYPE__,                                            \
                        sysout_format_mul_(SYSOUT_FORMAT_CAST_(sysout_uint64_t, a), \
                                           SYSOUT_FORMAT_CAST_(sysout_uint64_t, b)))
#else
#  define SYSOUT_FORMAT_MUL_(a, b) ((a) * (b))
#  define SYSOUT_FORMAT_MUL32_(a, b) ((a) * (b))
#endif

/* The high 64 bits of a 64 x 64-bit product. Where the compiler has a
 * 128-bit type, through it: the processor then has the instruction, or two
 * that make the product inline; but on sparc, where GCC and clang call
 * libgcc's __multi3 for it (GCC 12 even with VIS 3's umulxhi). Elsewhere
 * from four 32 x 32-bit products. */
static inline sysout_uint64_t sysout_format_mulhi_(sysout_uint64_t a, sysout_uint64_t b) {
#if defined(__SIZEOF_INT128__) && !defined(__sparc__)
    __extension__ typedef unsigned __int128 wide;
    return SYSOUT_FORMAT_CAST_(sysout_uint64_t, SYSOUT_FORMAT_CAST_(wide, a) * b >> 64);
#else
    const sysout_uint64_t a_lo = a & 0xffffffffu, a_hi = a >> 32;
    const sysout_uint64_t b_lo = b & 0xffffffffu, b_hi = b >> 32;
    const sysout_uint64_t lo_hi = SYSOUT_FORMAT_MUL_(a_lo, b_hi),
                          hi_lo = SYSOUT_FORMAT_MUL_(a_hi, b_lo);
    const sysout_uint64_t middle =
        (SYSOUT_FORMAT_MUL_(a_lo, b_lo) >> 32) + (lo_hi & 0xffffffffu) + (hi_lo & 0xffffffffu);
    return SYSOUT_FORMAT_MUL_(a_hi, b_hi) + (lo_hi >> 32) + (hi_lo >> 32) + (middle >> 32);
#endif
}

/* The eight decimal digit values (0 to 9, not yet characters) of n <
 * 10^8, leading zeros included, as the eight bytes of one word in memory
 * order. All eight are made at once, in
 * lanes of one word: n splits into two 4-digit halves (32-bit lanes), each
 * into two pairs (16-bit lanes), each into two digits (bytes). Each split
 * is a multiplication by a scaled reciprocal, exact for these ranges, and
 * puts quotient and remainder side by side in one more multiplication. */
static inline sysout_uint64_t sysout_format_digit_values_(sysout_uint64_t n) {
    const sysout_uint64_t high4 = SYSOUT_FORMAT_MUL_(n, 109951163u) >> 40; /* n / 10^4 */
    sysout_uint64_t x, pairs, digits;
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    /* The first digit in the highest byte: quotients above remainders. */
    x = n + SYSOUT_FORMAT_MUL_(high4, (SYSOUT_FORMAT_CAST_(sysout_uint64_t, 1) << 32) - 10000);
    pairs = x + SYSOUT_FORMAT_MUL_(SYSOUT_FORMAT_MUL_(x, 10486) >> 20 & 0x0000007f0000007fu,
                                   0x10000 - 100);
    digits = pairs + SYSOUT_FORMAT_MUL_(SYSOUT_FORMAT_MUL_(pairs, 103) >> 10 & 0x000f000f000f000fu,
                                        0x100 - 10);
#else
    /* The first digit in the lowest byte: remainders above quotients. */
    x = (n << 32) - SYSOUT_FORMAT_MUL_(high4, SYSOUT_FORMAT_CAST_(sysout_uint64_t, 10000) << 32) +
        high4;
    pairs = (x << 16) - SYSOUT_FORMAT_MUL_(SYSOUT_FORMAT_MUL_(x, 10486) >> 20 & 0x0000007f0000007fu,
                                           100 * 0x10000 - 1);
    digits = (pairs << 8) -
             SYSOUT_FORMAT_MUL_(SYSOUT_FORMAT_MUL_(pairs, 103) >> 10 & 0x000f000f000f000fu,
                                10 * 0x100 - 1);
#endif
    return digits;
}

/* Every byte of a word '0'. */
#define SYSOUT_FORMAT_ZEROS_ 0x3030303030303030u

/* The eight decimal digits of n < 10^8 as characters, leading zeros
 * included. */
static inline sysout_uint64_t sysout_format_eight_digits_(sysout_uint64_t n) {
    return sysout_format_digit_values_(n) | SYSOUT_FORMAT_ZEROS_;
}

/* How many of the eight digits of 0 < n < 10^8 are leading zeros. */
static inline unsigned sysout_format_leading_zeros_(sysout_uint64_t n) {
    return SYSOUT_FORMAT_CAST_(unsigned, (n < 10) + (n < 100) + (n < 1000) + (n < 10000) +
                                             (n < 100000) + (n < 1000000) + (n < 10000000));
}

/* What turns the '0' at byte i (0 to 6, in memory order) of a word of
 * digits into '-', which is 3 below it. Where size_t is narrower than 64
 * bits it is built in 32-bit halves: a 64-bit shift by a variable count is
 * a call into libgcc on some of those processors. */
static inline sysout_uint64_t sysout_format_minus_at_(unsigned i) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    i = 7 - i;
#endif
#if __SIZEOF_SIZE_T__ >= 8
    return SYSOUT_FORMAT_CAST_(sysout_uint64_t, 3) << 8 * i;
#else
    return i < 4 ? SYSOUT_FORMAT_CAST_(sysout_uint64_t, 3u << 8 * i)
                 : SYSOUT_FORMAT_CAST_(sysout_uint64_t, 3u << 8 * (i - 4)) << 32;
#endif
}

/* A word whose last byte in memory order is '-', the others zero. */
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
#  define SYSOUT_FORMAT_MINUS_LAST_ SYSOUT_FORMAT_CAST_(sysout_uint64_t, '-')
#else
#  define SYSOUT_FORMAT_MINUS_LAST_ (SYSOUT_FORMAT_CAST_(sysout_uint64_t, '-') << 56)
#endif

/* The leading group of digits, 0 < n < 10^8, as word k of w, after a '-'
 * if minus is 1; returns the first byte. The sign is put in the word
 * before the word is stored, in place of the last leading zero, or as a
 * word of its own before a full one: the append then loads from whole
 * word stores only. (A byte stored beside a word, which one load of the
 * append spans, could not be forwarded to it, and the load would wait
 * for both to reach the cache.) It goes into the characters' mask, which
 * does not wait for the digits. */
static inline char *sysout_format_leading_group_(sysout_uint64_t *w, unsigned k, sysout_uint64_t n,
                                                 unsigned minus) {
    const unsigned zeros = sysout_format_leading_zeros_(n);
    sysout_uint64_t characters = SYSOUT_FORMAT_ZEROS_;
    if (minus) {
        if (zeros)
            characters -= sysout_format_minus_at_(zeros - 1);
        else if (k)
            w[k - 1] = SYSOUT_FORMAT_MINUS_LAST_;
    }
    w[k] = sysout_format_digit_values_(n) | characters;
    return SYSOUT_FORMAT_TEXT_(w) + 8 * k + zeros - minus;
}

/* The decimal digits of v in the three words at w, which they end, after
 * a '-' if minus is 1 (then v < 10^19); returns the first byte. Only the
 * leading group of eight can be short. */
static inline char *sysout_format_signed_decimal_(sysout_uint64_t *w, sysout_uint64_t v,
                                                  unsigned minus) {
    char *const text = SYSOUT_FORMAT_TEXT_(w);
    sysout_uint64_t high, top;
    if (v < 10) {
        /* Two bytes at most: the append moves them one by one. */
        if (minus) text[22] = '-';
        text[23] = SYSOUT_FORMAT_CAST_(char, '0' + v);
        return text + 23 - minus;
    }
    if (v < 100000000) return sysout_format_leading_group_(w, 2, v, minus);
    high = sysout_format_mulhi_(v, 0xabcc77118461cefdu) >> 26; /* v / 10^8 */
    w[2] = sysout_format_eight_digits_(v - SYSOUT_FORMAT_MUL_(high, 100000000));
    if (high < 100000000) return sysout_format_leading_group_(w, 1, high, minus);
    top = SYSOUT_FORMAT_MUL_(high >> 8, 11529215047u) >> 52; /* high / 10^8, for high < 2^38 */
    w[1] = sysout_format_eight_digits_(high - SYSOUT_FORMAT_MUL_(top, 100000000));
    return sysout_format_leading_group_(w, 0, top, minus);
}

/* The decimal digits of v in the three words at w, which they end;
 * returns the first. */
static inline char *sysout_format_decimal_(sysout_uint64_t *w, sysout_uint64_t v) {
    return sysout_format_signed_decimal_(w, v, 0);
}

/* The eight hexadecimal digits of h < 2^32, as the bytes of one word in
 * memory order: each nibble spread to a byte, then each byte of 10 to 15
 * moved up from '0' + 10 to 'a'. */
static inline sysout_uint64_t sysout_format_eight_hex_(sysout_uint64_t h) {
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
    return x + 0x3030303030303030u + SYSOUT_FORMAT_MUL_(letters, 'a' - '0' - 10);
}

/* The hexadecimal digits of v, at least min_digits of them (at most 16),
 * in the three words at w, which they end; returns the first. */
static inline char *sysout_format_hex_(sysout_uint64_t *w, sysout_uint64_t v, unsigned min_digits) {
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
static inline sysout_size_t sysout_format_length_(sysout_uint64_t *w, const char *first) {
    return SYSOUT_FORMAT_CAST_(sysout_size_t, SYSOUT_FORMAT_TEXT_(w + 3) - first);
}

/* Copies length < 32 bytes from from to out, in pieces of fixed sizes,
 * byte by byte, and returns the address after them: a loop of byte copies
 * would be turned into a call of memcpy at -O2, and so would a fixed-size
 * memcpy on a strict-alignment processor. */
static inline void sysout_format_copy8_(char *out, const char *from) {
    out[0] = from[0];
    out[1] = from[1];
    out[2] = from[2];
    out[3] = from[3];
    out[4] = from[4];
    out[5] = from[5];
    out[6] = from[6];
    out[7] = from[7];
}

static inline char *sysout_format_copy_(char *out, const char *from, sysout_size_t length) {
    char *const end = out + length;
    if (length & 16) {
        sysout_format_copy8_(out, from);
        sysout_format_copy8_(out + 8, from + 8);
        out += 16;
        from += 16;
    }
    if (length & 8) {
        sysout_format_copy8_(out, from);
        out += 8;
        from += 8;
    }
    if (length & 4) {
        out[0] = from[0];
        out[1] = from[1];
        out[2] = from[2];
        out[3] = from[3];
        out += 4;
        from += 4;
    }
    if (length & 2) {
        out[0] = from[0];
        out[1] = from[1];
        out += 2;
        from += 2;
    }
    if (length & 1) *out = *from;
    return end;
}

/* ---- floating point: private helpers ----------------------------------- */

/* The shortest decimal that reads back as the same value, by the method of
 * R. Giulietti, "The Schubfach way to render doubles" (2020), on the bits
 * of the value alone: integer operations only, so the result depends on
 * no floating-point unit, rounding mode or library. A float or double is
 * c * 2^q, and every decimal that reads back as it lies in the interval of
 * the numbers that round to it: c * 2^q plus or minus half a unit in the
 * last place (a quarter below, at a power of two, where the units below
 * are half as wide), ends included when c is even. Scaled by 10^-k for the
 * k that makes that interval between 1 and 10 wide, the candidates are the
 * integers in it: a multiple of ten if there is one (one digit fewer),
 * else the one nearest c * 2^q * 10^-k. The scaled bounds are computed to
 * "round to odd": the integer part, with its lowest bit set if anything is
 * left over, which keeps every comparison with a multiple of four exact.
 * The paper proves that a 126-bit 10^-k, rounded up, suffices for that
 * with doubles; the table's has 128 bits, and a float takes its upper 64
 * (checked on all 2^32 floats). */
#if __SIZEOF_DOUBLE__ == 8 && __SIZEOF_FLOAT__ == 4 && __DBL_MANT_DIG__ == 53 && \
    __FLT_MANT_DIG__ == 24
#  define SYSOUT_FORMAT_FLOAT_ 1
#  include "format_float_table.h"

/* The bits of v, as stored. C reads them through a union, which C99
 * defines; C++ copies them, which is defined there, with the compiler's
 * own memcpy of a fixed size: no call is left, at any level. (clang at -O0
 * calls memcpy for a fixed-size __builtin_memcpy on some processors, mips
 * among them; its __builtin_memcpy_inline never does.) */
#  if defined(__clang__) && defined(__has_builtin)
#    if __has_builtin(__builtin_memcpy_inline)
#      define SYSOUT_FORMAT_COPY_BITS_ __builtin_memcpy_inline
#    endif
#  endif
#  ifndef SYSOUT_FORMAT_COPY_BITS_
#    define SYSOUT_FORMAT_COPY_BITS_ __builtin_memcpy
#  endif
static inline sysout_uint64_t sysout_format_f64_bits_(double v) {
#  ifdef __cplusplus
    sysout_uint64_t bits;
    SYSOUT_FORMAT_COPY_BITS_(&bits, &v, sizeof bits);
    return bits;
#  else
    union {
        double value;
        sysout_uint64_t bits;
    } u;
    u.value = v;
    return u.bits;
#  endif
}

static inline sysout_uint64_t sysout_format_f32_bits_(float v) {
#  ifdef __cplusplus
    __UINT32_TYPE__ bits;
    SYSOUT_FORMAT_COPY_BITS_(&bits, &v, sizeof bits);
    return bits;
#  else
    union {
        float value;
        __UINT32_TYPE__ bits;
    } u;
    u.value = v;
    return u.bits;
#  endif
}

/* Stores the eight bytes of w at p, which need not be aligned, in memory
 * order: byte by byte, which compilers join into one store where the
 * processor allows it (a fixed-size memcpy would be a call of memcpy on
 * strict-alignment processors). */
static inline void sysout_format_store8_(char *p, sysout_uint64_t w) {
#  if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    p[0] = SYSOUT_FORMAT_CAST_(char, w >> 56);
    p[1] = SYSOUT_FORMAT_CAST_(char, w >> 48);
    p[2] = SYSOUT_FORMAT_CAST_(char, w >> 40);
    p[3] = SYSOUT_FORMAT_CAST_(char, w >> 32);
    p[4] = SYSOUT_FORMAT_CAST_(char, w >> 24);
    p[5] = SYSOUT_FORMAT_CAST_(char, w >> 16);
    p[6] = SYSOUT_FORMAT_CAST_(char, w >> 8);
    p[7] = SYSOUT_FORMAT_CAST_(char, w);
#  else
    p[0] = SYSOUT_FORMAT_CAST_(char, w);
    p[1] = SYSOUT_FORMAT_CAST_(char, w >> 8);
    p[2] = SYSOUT_FORMAT_CAST_(char, w >> 16);
    p[3] = SYSOUT_FORMAT_CAST_(char, w >> 24);
    p[4] = SYSOUT_FORMAT_CAST_(char, w >> 32);
    p[5] = SYSOUT_FORMAT_CAST_(char, w >> 40);
    p[6] = SYSOUT_FORMAT_CAST_(char, w >> 48);
    p[7] = SYSOUT_FORMAT_CAST_(char, w >> 56);
#  endif
}

/* x >> s and x << s for 0 <= s < 64. GCC at -Os makes a 64-bit shift by
 * a variable amount a call of libgcc (__lshrdi3, __ashldi3) on a 32-bit
 * processor: there it is made of 32-bit shifts. */
#  if __SIZEOF_POINTER__ == 8 || defined(__x86_64__) || defined(__mips64)
static inline sysout_uint64_t sysout_format_shr_(sysout_uint64_t x, unsigned s) { return x >> s; }
static inline sysout_uint64_t sysout_format_shl_(sysout_uint64_t x, unsigned s) { return x << s; }
#  else
static inline sysout_uint64_t sysout_format_shr_(sysout_uint64_t x, unsigned s) {
    const __UINT32_TYPE__ high = SYSOUT_FORMAT_CAST_(__UINT32_TYPE__, x >> 32);
    const __UINT32_TYPE__ low = SYSOUT_FORMAT_CAST_(__UINT32_TYPE__, x);
    if (s >= 32) return high >> (s - 32);
    if (s == 0) return x;
    return SYSOUT_FORMAT_CAST_(sysout_uint64_t, high >> s) << 32 | (low >> s | high << (32 - s));
}
static inline sysout_uint64_t sysout_format_shl_(sysout_uint64_t x, unsigned s) {
    const __UINT32_TYPE__ high = SYSOUT_FORMAT_CAST_(__UINT32_TYPE__, x >> 32);
    const __UINT32_TYPE__ low = SYSOUT_FORMAT_CAST_(__UINT32_TYPE__, x);
    if (s >= 32) return SYSOUT_FORMAT_CAST_(sysout_uint64_t, low << (s - 32)) << 32;
    if (s == 0) return x;
    return SYSOUT_FORMAT_CAST_(sysout_uint64_t, high << s | low >> (32 - s)) << 32 | (low << s);
}
#  endif

/* floor(log10(2^q)), or floor(log10(3/4 * 2^q)) when asymmetric: the k for
 * the interval of c * 2^q. (An arithmetic shift of a negative int, as GCC
 * and clang define it.) */
static inline int sysout_format_decimal_exponent_(int q, int asymmetric) {
    return (SYSOUT_FORMAT_CAST_(int, SYSOUT_FORMAT_MUL32_(q, SYSOUT_FORMAT_LOG10_POW2_MUL_)) -
            (asymmetric ? SYSOUT_FORMAT_LOG10_THREE_QUARTERS_ : 0)) >>
           SYSOUT_FORMAT_LOG10_POW2_SHIFT_;
}

/* What the bounds are multiplied by before they are scaled, 2^h: the
 * table's 10^-k is 2^(127 - floor(log2(10^-k))) too large, and the bounds
 * are kept in quarters. h is between 1 and 4; a multiplication, since a
 * variable 64-bit shift may be a libgcc call. */
static inline unsigned sysout_format_bound_scale_(int q, int k) {
    return 1u << (q +
                  (SYSOUT_FORMAT_CAST_(int,
                                       SYSOUT_FORMAT_MUL32_(-k, SYSOUT_FORMAT_LOG2_POW10_MUL_)) >>
                   SYSOUT_FORMAT_LOG2_POW10_SHIFT_) +
                  1);
}

/* g * x / 2^128 rounded to odd, for the 128-bit g at g[0] (upper half),
 * g[1]. Anything below 2^-64 is taken as nothing: the table's excess over
 * 10^-k adds less than 2^-69 (x < 2^59), and no true remainder is that
 * small. */
static inline sysout_uint64_t sysout_format_scale64_(const sysout_uint64_t *g, sysout_uint64_t x) {
    const sysout_uint64_t low = SYSOUT_FORMAT_MUL_(g[0], x);
    const sysout_uint64_t middle = low + sysout_format_mulhi_(g[1], x);
    const sysout_uint64_t top = sysout_format_mulhi_(g[0], x) + (middle < low);
    return top | (middle != 0);
}

/* The same for a float: g * x / 2^64 rounded to odd, for x < 2^32, with the
 * table's upper half plus one as g (still above 10^-k), from two 32 x
 * 32-bit products. */
static inline sysout_uint64_t sysout_format_scale32_(sysout_uint64_t g, sysout_uint64_t x) {
    const sysout_uint64_t middle =
        SYSOUT_FORMAT_MUL_(g >> 32, x) + (SYSOUT_FORMAT_MUL_(g & 0xffffffffu, x) >> 32);
    return (middle >> 32) | ((middle & 0xffffffffu) != 0);
}

/* The digits, at the scale of the bounds: vb is 4 c 2^q 10^-k, vbl and vbr
 * the interval's ends, all rounded to odd; out is 1 where the ends are
 * excluded. */
static inline sysout_uint64_t sysout_format_pick_(sysout_uint64_t vb, sysout_uint64_t vbl,
                                                  sysout_uint64_t vbr, sysout_uint64_t out) {
    const sysout_uint64_t s = vb >> 2;
    /* The interval is narrower than 10: at most one multiple of ten lies
     * in it, and if one does, it is the only candidate with fewer digits. */
    const sysout_uint64_t s10 =
        SYSOUT_FORMAT_MUL_(sysout_format_mulhi_(s, 0xcccccccccccccccdu) >> 3, 10);
    const int s10_in = vbl + out <= s10 << 2, t10_in = ((s10 + 10) << 2) + out <= vbr;
    int s_in, t_in;
    if (s10_in != t10_in) return s10_in ? s10 : s10 + 10;
    /* Else s or s + 1, whichever is inside; if both, the nearer, and
     * on a tie the even one. */
    s_in = vbl + out <= s << 2;
    t_in = ((s + 1) << 2) + out <= vbr;
    if (s_in != t_in) return s_in ? s : s + 1;
    if (vb != (s << 2) + 2) return vb < (s << 2) + 2 ? s : s + 1;
    return s + (s & 1);
}

/* The shortest digits d of c * 2^q < 2^1024, c < 2^53, with *e10 set so that
 * d * 10^*e10 is the decimal. */
static inline sysout_uint64_t sysout_format_shortest64_(sysout_uint64_t c, int q, int asymmetric,
                                                        int *e10) {
    const int k = sysout_format_decimal_exponent_(q, asymmetric);
    const unsigned scale = sysout_format_bound_scale_(q, k);
    const sysout_uint64_t *const g = sysout_format_pow10_(-k - SYSOUT_FORMAT_POW10_MIN_);
    const sysout_uint64_t cb = c << 2;
    *e10 = k;
    return sysout_format_pick_(
        sysout_format_scale64_(g, SYSOUT_FORMAT_MUL_(cb, scale)),
        sysout_format_scale64_(
            g, SYSOUT_FORMAT_MUL_(cb - 2 + SYSOUT_FORMAT_CAST_(unsigned, asymmetric), scale)),
        sysout_format_scale64_(g, SYSOUT_FORMAT_MUL_(cb + 2, scale)), c & 1);
}

/* The same for a float's c < 2^24, with a 64-bit 10^-k. */
static inline sysout_uint64_t sysout_format_shortest32_(sysout_uint64_t c, int q, int asymmetric,
                                                        int *e10) {
    const int k = sysout_format_decimal_exponent_(q, asymmetric);
    const unsigned scale = sysout_format_bound_scale_(q, k);
    const sysout_uint64_t g = sysout_format_pow10_(-k - SYSOUT_FORMAT_POW10_MIN_)[0] + 1;
    const sysout_uint64_t cb = c << 2;
    *e10 = k;
    return sysout_format_pick_(
        sysout_format_scale32_(g, SYSOUT_FORMAT_MUL_(cb, scale)),
        sysout_format_scale32_(
            g, SYSOUT_FORMAT_MUL_(cb - 2 + SYSOUT_FORMAT_CAST_(unsigned, asymmetric), scale)),
        sysout_format_scale32_(g, SYSOUT_FORMAT_MUL_(cb + 2, scale)), c & 1);
}

/* Whether 10^n divides d, given d / 2^n and d % 2^n, and if so the
 * quotient in *d. A division by 5^n that leaves nothing is a
 * multiplication by the inverse of 5^n modulo 2^64, whose product is at
 * most (2^64 - 1) / 5^n exactly when 5^n divides. (The shifts are the
 * caller's, by constants: see sysout_format_shr_.) */
static inline int sysout_format_divides_(sysout_uint64_t *d, sysout_uint64_t shifted,
                                         sysout_uint64_t shifted_out, sysout_uint64_t inverse,
                                         sysout_uint64_t limit) {
    const sysout_uint64_t quotient = SYSOUT_FORMAT_MUL_(shifted, inverse);
    if (shifted_out != 0 || quotient > limit) return 0;
    *d = quotient;
    return 1;
}

/* d without its trailing zeros, each one counted into *e10 (d < 10^17). */
static inline sysout_uint64_t sysout_format_strip_zeros_(sysout_uint64_t d, int *e10) {
    if (d & 1) return d;
    if (sysout_format_divides_(&d, d >> 8, d & 0xff, 0xc767074b22e90e21u, 0x2af31dc46118u)) {
        *e10 += 8;
        if (sysout_format_divides_(&d, d >> 8, d & 0xff, 0xc767074b22e90e21u, 0x2af31dc46118u))
            *e10 += 8;
    }
    if (sysout_format_divides_(&d, d >> 4, d & 0xf, 0xd288ce703afb7e91u, 0x68db8bac710cb2u))
        *e10 += 4;
    if (sysout_format_divides_(&d, d >> 2, d & 3, 0x8f5c28f5c28f5c29u, 0xa3d70a3d70a3d70u))
        *e10 += 2;
    if (sysout_format_divides_(&d, d >> 1, d & 1, 0xcccccccccccccccdu, 0x3333333333333333u))
        *e10 += 1;
    return d;
}

/* The text of (-1)^negative d 10^e10, the shortest decimal of c 2^q, in the
 * five words at w, as std::to_chars writes it with no format: in fixed
 * notation if that is no longer than scientific, where an integer is
 * written exactly (as printf's %.0f would: 2^70 is 1180591620717411303424,
 * not 1180591620717411300000). Returns its first byte; its length in
 * *length. */
static inline const char *sysout_format_float_text_(sysout_uint64_t *w, unsigned negative,
                                                    sysout_uint64_t c, int q, sysout_uint64_t d,
                                                    int e10, sysout_size_t *length) {
    char *const text = SYSOUT_FORMAT_TEXT_(w);
    char *first, *end = text + 32;
    int n, e, fixed_length, scientific_length;
    d = sysout_format_strip_zeros_(d, &e10);
    first = sysout_format_decimal_(w + 1, d); /* ends at text + 32 */
    n = SYSOUT_FORMAT_CAST_(int, end - first);
    e = e10 + n - 1; /* d 10^e10 = d.ddd 10^e */
    scientific_length = n + (n > 1) + (e <= -100 || e >= 100 ? 5 : 4);
    fixed_length = e < 0 ? n + 1 - e : e10 >= 0 ? e + 1 : n + 1;
    if (fixed_length > scientific_length) {
        const unsigned magnitude = SYSOUT_FORMAT_CAST_(unsigned, e < 0 ? -e : e);
        const unsigned hundreds = SYSOUT_FORMAT_MUL32_(magnitude, 41u) >> 12,
                       rest = magnitude - SYSOUT_FORMAT_MUL32_(hundreds, 100u);
        const unsigned tens = SYSOUT_FORMAT_MUL32_(rest, 103u) >> 10;
        if (n > 1) {
            first[-1] = first[0];
            *first-- = '.';
        }
        *end++ = 'e';
        *end++ = e < 0 ? '-' : '+';
        if (hundreds) *end++ = SYSOUT_FORMAT_CAST_(char, '0' + hundreds);
        *end++ = SYSOUT_FORMAT_CAST_(char, '0' + tens);
        *end++ = SYSOUT_FORMAT_CAST_(char, '0' + rest - SYSOUT_FORMAT_MUL32_(tens, 10u));
    } else if (e < 0) {
        /* 0.000ddd: fixed is chosen with three zeros at most. */
        sysout_format_store8_(first - 8, 0x3030303030303030u);
        first += e - 1;
        first[1] = '.';
    } else if (e10 < 0) {
        /* iii.fff: the integer part is that of c 2^q, since no integer lies
         * between it and its shortest decimal; its digits go one byte to
         * the left of where d's are, to make room for the point. */
        const sysout_uint64_t integer = sysout_format_shr_(c, SYSOUT_FORMAT_CAST_(unsigned, -q));
        char *const point = end + e10 - 1;
        const sysout_uint64_t high = sysout_format_mulhi_(integer, 0xabcc77118461cefdu) >> 26;
        sysout_format_store8_(
            point - 8, sysout_format_eight_digits_(integer - SYSOUT_FORMAT_MUL_(high, 100000000)));
        if (high) sysout_format_store8_(point - 16, sysout_format_eight_digits_(high));
        *point = '.';
        first = point - e - 1;
    } else if (q <= 0) {
        first =
            sysout_format_decimal_(w + 1, sysout_format_shr_(c, SYSOUT_FORMAT_CAST_(unsigned, -q)));
    } else {
        /* c 2^q, exactly, below 10^22 but perhaps above 2^64: its quotient
         * and remainder by 10^8, by long division in 32-bit pieces. */
        const sysout_uint64_t high = sysout_format_shr_(c, SYSOUT_FORMAT_CAST_(unsigned, 64 - q));
        const sysout_uint64_t low = sysout_format_shl_(c, SYSOUT_FORMAT_CAST_(unsigned, q));
        sysout_uint64_t x = high << 32 | low >> 32;
        sysout_uint64_t upper = sysout_format_mulhi_(x, 0xabcc77118461cefdu) >> 26, lower;
        x = (x - SYSOUT_FORMAT_MUL_(upper, 100000000)) << 32 | (low & 0xffffffffu);
        lower = sysout_format_mulhi_(x, 0xabcc77118461cefdu) >> 26;
        x -= SYSOUT_FORMAT_MUL_(lower, 100000000);
        w[4] = sysout_format_eight_digits_(x);
        upper = upper << 32 | lower;
        /* A float's is below 10^8 and needs no upper part. */
        first =
            upper ? sysout_format_decimal_(w + 1, upper) : end + sysout_format_leading_zeros_(x);
        end += 8;
    }
    if (negative) *--first = '-';
    *length = SYSOUT_FORMAT_CAST_(sysout_size_t, end - first);
    return first;
}

/* "nan", "inf" or "0" (minus_text without its '-'), after a '-' if
 * negative. */
static inline const char *sysout_format_special_(const char *minus_text, sysout_size_t minus_length,
                                                 unsigned negative, sysout_size_t *length) {
    *length = minus_length - !negative;
    return minus_text + !negative;
}

/* The text of v in the five words at w (see sysout_format_float_text_). */
static inline const char *sysout_format_f64_text_(sysout_uint64_t *w, double v,
                                                  sysout_size_t *length) {
    const sysout_uint64_t bits = sysout_format_f64_bits_(v);
    const unsigned negative = SYSOUT_FORMAT_CAST_(unsigned, bits >> 63);
    const unsigned field = SYSOUT_FORMAT_CAST_(unsigned, bits >> 52) & 0x7ff;
    const sysout_uint64_t fraction = bits & 0xfffffffffffffu;
    const sysout_uint64_t c =
        field ? fraction | SYSOUT_FORMAT_CAST_(sysout_uint64_t, 1) << 52 : fraction;
    const int q = field ? SYSOUT_FORMAT_CAST_(int, field) - 1075 : -1074;
    int e10;
    sysout_uint64_t d;
    if (field == 0x7ff)
        return sysout_format_special_(fraction ? "-nan" : "-inf", 4, negative, length);
    if (c == 0) return sysout_format_special_("-0", 2, negative, length);
    d = sysout_format_shortest64_(c, q, fraction == 0 && field > 1, &e10);
    return sysout_format_float_text_(w, negative, c, q, d, e10, length);
}

static inline const char *sysout_format_f32_text_(sysout_uint64_t *w, float v,
                                                  sysout_size_t *length) {
    const sysout_uint64_t bits = sysout_format_f32_bits_(v);
    const unsigned negative = SYSOUT_FORMAT_CAST_(unsigned, bits >> 31);
    const unsigned field = SYSOUT_FORMAT_CAST_(unsigned, bits >> 23) & 0xff;
    const sysout_uint64_t fraction = bits & 0x7fffffu;
    const sysout_uint64_t c = field ? fraction | 0x800000u : fraction;
    const int q = field ? SYSOUT_FORMAT_CAST_(int, field) - 150 : -149;
    int e10;
    sysout_uint64_t d;
    if (field == 0xff)
        return sysout_format_special_(fraction ? "-nan" : "-inf", 4, negative, length);
    if (c == 0) return sysout_format_special_("-0", 2, negative, length);
    d = sysout_format_shortest32_(c, q, fraction == 0 && field > 1, &e10);
    return sysout_format_float_text_(w, negative, c, q, d, e10, length);
}

#endif /* float and double as IEEE 754 binary32 and binary64 */

/* ---- the interface ------------------------------------------------------ */

/* Appends the bytes of s before its terminating zero; a null s appends
 * "(null)". Returns the number of bytes appended. */
static inline sysout_ssize_t buffered_syscall_write_str(int fd, const char *s) {
    if (!s) s = "(null)";
    return buffered_syscall_write(fd, s, strlen(s));
}

/* Appends the one byte c, a zero byte too. Returns 1. */
static inline sysout_ssize_t buffered_syscall_write_char(int fd, char c) {
    return buffered_syscall_write(fd, &c, 1);
}

/* Appends v in decimal: 1 to 20 digits. Returns their number. */
static inline sysout_ssize_t buffered_syscall_write_u64(int fd, sysout_uint64_t v) {
    sysout_uint64_t w[3];
    const char *const first = sysout_format_decimal_(w, v);
    return buffered_syscall_write(fd, first, sysout_format_length_(w, first));
}

/* The magnitude of v, in the unsigned type, where -INT64_MIN exists. */
static inline sysout_uint64_t sysout_format_magnitude_(sysout_int64_t v) {
    return v < 0 ? 0 - SYSOUT_FORMAT_CAST_(sysout_uint64_t, v)
                 : SYSOUT_FORMAT_CAST_(sysout_uint64_t, v);
}

/* Appends v in decimal, after a '-' if it is negative: 1 to 20 bytes.
 * Returns their number. */
static inline sysout_ssize_t buffered_syscall_write_i64(int fd, sysout_int64_t v) {
    sysout_uint64_t w[3];
    const char *const first = sysout_format_signed_decimal_(w, sysout_format_magnitude_(v),
                                                            SYSOUT_FORMAT_CAST_(unsigned, v < 0));
    return buffered_syscall_write(fd, first, sysout_format_length_(w, first));
}

/* Appends v in lowercase hexadecimal, with no prefix, zero-padded to
 * min_digits; a min_digits above 16 is taken as 16, and 0 asks for no
 * padding. Returns the number of digits appended. */
static inline sysout_ssize_t buffered_syscall_write_hex(int fd, sysout_uint64_t v,
                                                        unsigned min_digits) {
    sysout_uint64_t w[3];
    const char *const first = sysout_format_hex_(w, v, min_digits);
    return buffered_syscall_write(fd, first, sysout_format_length_(w, first));
}

#ifdef SYSOUT_FORMAT_FLOAT_
/* The longest text of a double and of a float: "-2.2250738585072014e-308"
 * and "-1.1754944e-38". */
#  define SYSOUT_FORMAT_F64_MAX 24
#  define SYSOUT_FORMAT_F32_MAX 15

/* Appends v as std::to_chars writes it with no format: the fewest digits
 * that read back as v (the nearest such if several), in fixed or
 * scientific notation, whichever is shorter (fixed on a tie), and -0, inf,
 * -inf, nan, -nan. At most SYSOUT_FORMAT_F64_MAX bytes; returns their
 * number. */
static inline sysout_ssize_t buffered_syscall_write_f64(int fd, double v) {
    sysout_uint64_t w[5];
    sysout_size_t length;
    const char *const first = sysout_format_f64_text_(w, v, &length);
    return buffered_syscall_write(fd, first, length);
}

/* The same for a float: at most SYSOUT_FORMAT_F32_MAX bytes. */
static inline sysout_ssize_t buffered_syscall_write_f32(int fd, float v) {
    sysout_uint64_t w[5];
    sysout_size_t length;
    const char *const first = sysout_format_f32_text_(w, v, &length);
    return buffered_syscall_write(fd, first, length);
}

/* The text of buffered_syscall_write_f64 at out, with no terminating zero;
 * returns its length. out has room for SYSOUT_FORMAT_F64_MAX bytes; no
 * byte after the text is written. */
static inline sysout_size_t sysout_format_f64(char *out, double v) {
    sysout_uint64_t w[5];
    sysout_size_t length;
    const char *const first = sysout_format_f64_text_(w, v, &length);
    sysout_format_copy_(out, first, length);
    return length;
}

/* The same for a float, in SYSOUT_FORMAT_F32_MAX bytes. */
static inline sysout_size_t sysout_format_f32(char *out, float v) {
    sysout_uint64_t w[5];
    sysout_size_t length;
    const char *const first = sysout_format_f32_text_(w, v, &length);
    sysout_format_copy_(out, first, length);
    return length;
}
#endif

/* ---- into the caller's array, and padded to a width -------------------- */

/* The most bytes that sysout_format_u64, _i64 and _hex write. */
#define SYSOUT_FORMAT_U64_MAX 20
#define SYSOUT_FORMAT_I64_MAX 20
#define SYSOUT_FORMAT_HEX_MAX 16

/* The widest text that a buffered_syscall_write_*_padded call appends at
 * once; a wider one goes out in a few appends. */
#define SYSOUT_FORMAT_PADDED_PIECE_ 64

/* c, unseen by the optimiser: in a program built without -ffreestanding
 * or -fno-builtin, GCC and clang from -O2 make a loop that stores the
 * bytes it loaded, or one byte over and over, a call of memcpy or memset,
 * which a program without a C library does not have. Volatile, or clang
 * moves the asm of a fill's one byte out of the loop, and the loop is a
 * memset again. */
static inline unsigned sysout_format_opaque_(unsigned c) {
    __asm__ volatile("" : "+r"(c));
    return c;
}

/* Stores count bytes c at out; returns the address after them. */
static inline char *sysout_format_fill_(char *out, char c, sysout_size_t count) {
    sysout_size_t i;
    for (i = 0; i < count; ++i)
        out[i] =
            SYSOUT_FORMAT_CAST_(char, sysout_format_opaque_(SYSOUT_FORMAT_CAST_(unsigned char, c)));
    return out + count;
}

/* Writes v in decimal at out: 1 to 20 digits. Returns their number. */
static inline sysout_size_t sysout_format_u64(char *out, sysout_uint64_t v) {
    sysout_uint64_t w[3];
    const char *const first = sysout_format_decimal_(w, v);
    const sysout_size_t length = sysout_format_length_(w, first);
    sysout_format_copy_(out, first, length);
    return length;
}

/* Writes v in decimal at out, after a '-' if it is negative: 1 to 20
 * bytes. Returns their number. */
static inline sysout_size_t sysout_format_i64(char *out, sysout_int64_t v) {
    if (v < 0) *out++ = '-';
    return SYSOUT_FORMAT_CAST_(sysout_size_t, v < 0) +
           sysout_format_u64(out, sysout_format_magnitude_(v));
}

/* Writes v in lowercase hexadecimal at out, zero-padded to min_digits (at
 * most 16) as buffered_syscall_write_hex does. Returns the number of
 * digits. */
static inline sysout_size_t sysout_format_hex(char *out, sysout_uint64_t v, unsigned min_digits) {
    sysout_uint64_t w[3];
    const char *const first = sysout_format_hex_(w, v, min_digits);
    const sysout_size_t length = sysout_format_length_(w, first);
    sysout_format_copy_(out, first, length);
    return length;
}

/* The digits of a number and its sign, laid out in at least width bytes
 * at out as printf lays out %*, %0* and %-*: pad '0' puts zeros between
 * the sign and the digits, '-' spaces after the number, any other pad
 * spaces before it. Returns the number of bytes. */
static inline sysout_size_t sysout_format_lay_out_(char *out, const char *digits,
                                                   sysout_size_t length, int negative,
                                                   unsigned width, char pad) {
    const sysout_size_t text = length + SYSOUT_FORMAT_CAST_(sysout_size_t, negative != 0);
    const sysout_size_t fill = width > text ? width - text : 0;
    char *end = out;
    if (pad != '0' && pad != '-') end = sysout_format_fill_(end, ' ', fill);
    if (negative) *end++ = '-';
    if (pad == '0') end = sysout_format_fill_(end, '0', fill);
    end = sysout_format_copy_(end, digits, length);
    if (pad == '-') end = sysout_format_fill_(end, ' ', fill);
    return SYSOUT_FORMAT_CAST_(sysout_size_t, end - out);
}

/* Writes v in decimal at out, in at least width bytes: right-aligned and
 * padded with spaces, or with zeros for pad '0'; left-aligned for pad
 * '-'. out must hold the larger of width and 20 bytes. Returns the number
 * of bytes. */
static inline sysout_size_t sysout_format_u64_padded(char *out, sysout_uint64_t v, unsigned width,
                                                     char pad) {
    sysout_uint64_t w[3];
    const char *const first = sysout_format_decimal_(w, v);
    return sysout_format_lay_out_(out, first, sysout_format_length_(w, first), 0, width, pad);
}

/* As sysout_format_u64_padded, for a signed v: a '-' counts in the width,
 * and comes before zero padding, as in printf's "%05d". */
static inline sysout_size_t sysout_format_i64_padded(char *out, sysout_int64_t v, unsigned width,
                                                     char pad) {
    sysout_uint64_t w[3];
    const char *const first = sysout_format_decimal_(w, sysout_format_magnitude_(v));
    return sysout_format_lay_out_(out, first, sysout_format_length_(w, first), v < 0, width, pad);
}

/* Appends a number laid out as sysout_format_lay_out_ does: in one append
 * up to SYSOUT_FORMAT_PADDED_PIECE_ bytes, else the fill in pieces. */
static inline sysout_ssize_t sysout_format_append_padded_(int fd, const char *digits,
                                                          sysout_size_t length, int negative,
                                                          unsigned width, char pad) {
    char piece[SYSOUT_FORMAT_PADDED_PIECE_];
    sysout_size_t fill;
    sysout_ssize_t appended = 0;
    if (width <= SYSOUT_FORMAT_PADDED_PIECE_)
        return buffered_syscall_write(
            fd, piece, sysout_format_lay_out_(piece, digits, length, negative, width, pad));
    fill = width - length - SYSOUT_FORMAT_CAST_(sysout_size_t, negative != 0);
    if (pad == '0' && negative) appended += buffered_syscall_write(fd, "-", 1);
    if (pad == '-')
        appended += buffered_syscall_write(
            fd, piece, sysout_format_lay_out_(piece, digits, length, negative, 0, pad));
    sysout_format_fill_(piece, pad == '0' ? '0' : ' ', sizeof piece);
    for (; fill > sizeof piece; fill -= sizeof piece)
        appended += buffered_syscall_write(fd, piece, sizeof piece);
    appended += buffered_syscall_write(fd, piece, fill);
    if (pad != '-')
        appended += buffered_syscall_write(
            fd, piece,
            sysout_format_lay_out_(piece, digits, length, negative && pad != '0', 0, pad));
    return appended;
}

/* Appends v as sysout_format_u64_padded writes it, in one append when it
 * is at most 64 bytes. Returns the number of bytes appended. */
static inline sysout_ssize_t buffered_syscall_write_u64_padded(int fd, sysout_uint64_t v,
                                                               unsigned width, char pad) {
    sysout_uint64_t w[3];
    const char *const first = sysout_format_decimal_(w, v);
    return sysout_format_append_padded_(fd, first, sysout_format_length_(w, first), 0, width, pad);
}

/* Appends v as sysout_format_i64_padded writes it, in one append when it
 * is at most 64 bytes. Returns the number of bytes appended. */
static inline sysout_ssize_t buffered_syscall_write_i64_padded(int fd, sysout_int64_t v,
                                                               unsigned width, char pad) {
    sysout_uint64_t w[3];
    const char *const first = sysout_format_decimal_(w, sysout_format_magnitude_(v));
    return sysout_format_append_padded_(fd, first, sysout_format_length_(w, first), v < 0, width,
                                        pad);
}

#ifdef __cplusplus
} /* extern "C++" */

namespace sysout {

/* One overload per kind of argument that print takes. */
namespace format_detail {

inline sysout_ssize_t put(int fd, const char *s) { return buffered_syscall_write_str(fd, s); }
inline sysout_ssize_t put(int fd, char *s) { return buffered_syscall_write_str(fd, s); }
inline sysout_ssize_t put(int fd, char c) { return buffered_syscall_write_char(fd, c); }
inline sysout_ssize_t put(int fd, bool b) {
    return b ? buffered_syscall_write(fd, "true", 4) : buffered_syscall_write(fd, "false", 5);
}

inline sysout_ssize_t put_signed(int fd, long long v) { return buffered_syscall_write_i64(fd, v); }
inline sysout_ssize_t put_unsigned(int fd, unsigned long long v) {
    return buffered_syscall_write_u64(fd, v);
}
inline sysout_ssize_t put(int fd, signed char v) { return put_signed(fd, v); }
inline sysout_ssize_t put(int fd, short v) { return put_signed(fd, v); }
inline sysout_ssize_t put(int fd, int v) { return put_signed(fd, v); }
inline sysout_ssize_t put(int fd, long v) { return put_signed(fd, v); }
inline sysout_ssize_t put(int fd, long long v) { return put_signed(fd, v); }
inline sysout_ssize_t put(int fd, unsigned char v) { return put_unsigned(fd, v); }
inline sysout_ssize_t put(int fd, unsigned short v) { return put_unsigned(fd, v); }
inline sysout_ssize_t put(int fd, unsigned v) { return put_unsigned(fd, v); }
inline sysout_ssize_t put(int fd, unsigned long v) { return put_unsigned(fd, v); }
inline sysout_ssize_t put(int fd, unsigned long long v) { return put_unsigned(fd, v); }

/* The wide character types are numbers here, signed as the processor has
 * them (wchar_t is unsigned on arm, for one). */
template <class Character>
inline sysout_ssize_t put_code(int fd, Character c) {
    return Character(-1) < Character(0) ? put_signed(fd, static_cast<long long>(c))
                                        : put_unsigned(fd, static_cast<unsigned long long>(c));
}
inline sysout_ssize_t put(int fd, wchar_t c) { return put_code(fd, c); }
inline sysout_ssize_t put(int fd, char16_t c) { return put_code(fd, c); }
inline sysout_ssize_t put(int fd, char32_t c) { return put_code(fd, c); }
#  ifdef __cpp_char8_t
inline sysout_ssize_t put(int fd, char8_t c) { return put_code(fd, c); }
/* u8"text" is a char8_t string from C++20 on: its bytes, as in C++17. */
inline sysout_ssize_t put(int fd, const char8_t *s) {
    return buffered_syscall_write_str(fd, reinterpret_cast<const char *>(s));
}
inline sysout_ssize_t put(int fd, char8_t *s) {
    return buffered_syscall_write_str(fd, reinterpret_cast<const char *>(s));
}
#  endif

/* Every enumeration, scoped or not, as the number it holds, in its
 * underlying type: one of char or bool included (so an enum : bool is 0 or
 * 1, and an enum : char never a character). */
template <bool, class T>
struct only_if {};
template <class T>
struct only_if<true, T> {
    typedef T type;
};
template <class T>
struct is_enumeration {
    static const bool value = __is_enum(T);
};
template <class Enum>
inline typename only_if<is_enumeration<Enum>::value, sysout_ssize_t>::type put(int fd, Enum e) {
    typedef __underlying_type(Enum) underlying;
    return underlying(-1) < underlying(0) ? put_signed(fd, static_cast<long long>(e))
                                          : put_unsigned(fd, static_cast<unsigned long long>(e));
}

/* Any other pointer: its address, as 0x and hexadecimal, in one append. */
inline sysout_ssize_t put_address(int fd, __UINTPTR_TYPE__ address) {
    sysout_uint64_t w[3];
    char *first = sysout_format_hex_(w, address, 0);
    *--first = 'x';
    *--first = '0';
    return buffered_syscall_write(fd, first, sysout_format_length_(w, first));
}
template <class T>
inline sysout_ssize_t put(int fd, T *p) {
    return put_address(fd, reinterpret_cast<__UINTPTR_TYPE__>(p));
}
inline sysout_ssize_t put(int fd, decltype(nullptr)) { return put_address(fd, 0); }

#  ifdef SYSOUT_FORMAT_FLOAT_
inline sysout_ssize_t put(int fd, float v) { return buffered_syscall_write_f32(fd, v); }
inline sysout_ssize_t put(int fd, double v) { return buffered_syscall_write_f64(fd, v); }
#  endif
/* Not formatted: better no call than a number silently rounded to a
 * double, or a 128-bit number truncated (in decimal it would need a
 * 128-bit division, a call into libgcc). */
sysout_ssize_t put(int fd, long double) = delete;
#  ifdef __SIZEOF_INT128__
__extension__ sysout_ssize_t put(int fd, __int128) = delete;
__extension__ sysout_ssize_t put(int fd, unsigned __int128) = delete;
#  endif

/* A pointer to member would otherwise print as true or false. */
template <class Member>
struct refused {
    static const bool value = false;
};
template <class Member, class Class>
inline sysout_ssize_t put(int, Member Class::*) {
    static_assert(refused<Member>::value,
                  "sysout::print: a pointer to member has no text; print the member itself");
    return 0;
}

/* ---- laying a whole call out in one block ---- */

/* The block on the stack in which print lays out the text of one call,
 * for one append. A call whose text does not fit appends each argument on
 * its own, as its text comes. */
constexpr sysout_size_t print_block_size = 256;

/* A word stored at any address. (GNU attribute syntax: only on a typedef
 * can aligned lower an alignment.) */
typedef sysout_uint64_t unaligned_word __attribute__((__aligned__(1), __may_alias__));

/* Each lay() puts the text of one argument so that it ends at end, and
 * returns where it starts; or, if it would start below low, writes
 * nothing and returns a null pointer. The arguments are laid out from the
 * last to the first, so a number is laid out as whole words ending at
 * end: the bytes of its first word before its first digit land where the
 * arguments before it go later, and are written over by them. */
/* The three words are stored whole, those in front of the text too: no
 * test of the length. (The caller clears them first: see clear_words.) */
inline char *lay_words(char *end, const sysout_uint64_t *w, const char *first) {
    char *const words = end - 24;
    *reinterpret_cast<unaligned_word *>(words) = w[0];
    *reinterpret_cast<unaligned_word *>(words + 8) = w[1];
    *reinterpret_cast<unaligned_word *>(words + 16) = w[2];
    return words + (first - reinterpret_cast<const char *>(w));
}

/* lay_words reads all three words, those that the formatter leaves alone
 * too, so none may be unset: one store each, where an initialiser of the
 * array is a call of memset for clang at -O0. */
inline void clear_words(sysout_uint64_t *w) {
    w[0] = 0;
    w[1] = 0;
    w[2] = 0;
}

inline bool has_room(const char *low, const char *end, sysout_size_t n) {
    return static_cast<sysout_size_t>(end - low) >= n;
}

/* Any kind that has no layout here: the call appends argument by argument. */
template <class T>
inline char *lay(char *, char *, T) {
    return nullptr;
}

inline char *lay(char *low, char *end, const char *s) {
    if (!s) s = "(null)";
    const sysout_size_t n = strlen(s);
    if (!has_room(low, end, n)) return nullptr;
    char *const start = end - n;
    for (sysout_size_t i = 0; i < n; ++i) {
        start[i] = s[i];
        /* Keeps the loop a loop: a compiler may make a copy loop a call
         * of memcpy, which a program without a C library lacks. */
        __asm__("" : "+r"(i));
    }
    return start;
}
inline char *lay(char *low, char *end, char *s) {
    return lay(low, end, static_cast<const char *>(s));
}
inline char *lay(char *low, char *end, char c) {
    if (!has_room(low, end, 1)) return nullptr;
    end[-1] = c;
    return end - 1;
}
inline char *lay(char *low, char *end, bool b) { return lay(low, end, b ? "true" : "false"); }

inline char *lay_signed(char *low, char *end, long long v) {
    sysout_uint64_t w[3];
    clear_words(w);
    if (!has_room(low, end, 24)) return nullptr;
    return lay_words(
        end, w, sysout_format_signed_decimal_(w, sysout_format_magnitude_(v), v < 0 ? 1u : 0u));
}
inline char *lay_unsigned(char *low, char *end, unsigned long long v) {
    sysout_uint64_t w[3];
    clear_words(w);
    if (!has_room(low, end, 24)) return nullptr;
    return lay_words(end, w, sysout_format_decimal_(w, v));
}
inline char *lay(char *low, char *end, signed char v) { return lay_signed(low, end, v); }
inline char *lay(char *low, char *end, short v) { return lay_signed(low, end, v); }
inline char *lay(char *low, char *end, int v) { return lay_signed(low, end, v); }
inline char *lay(char *low, char *end, long v) { return lay_signed(low, end, v); }
inline char *lay(char *low, char *end, long long v) { return lay_signed(low, end, v); }
inline char *lay(char *low, char *end, unsigned char v) { return lay_unsigned(low, end, v); }
inline char *lay(char *low, char *end, unsigned short v) { return lay_unsigned(low, end, v); }
inline char *lay(char *low, char *end, unsigned v) { return lay_unsigned(low, end, v); }
inline char *lay(char *low, char *end, unsigned long v) { return lay_unsigned(low, end, v); }
inline char *lay(char *low, char *end, unsigned long long v) { return lay_unsigned(low, end, v); }

template <class Character>
inline char *lay_code(char *low, char *end, Character c) {
    return Character(-1) < Character(0)
               ? lay_signed(low, end, static_cast<long long>(c))
               : lay_unsigned(low, end, static_cast<unsigned long long>(c));
}
inline char *lay(char *low, char *end, wchar_t c) { return lay_code(low, end, c); }
inline char *lay(char *low, char *end, char16_t c) { return lay_code(low, end, c); }
inline char *lay(char *low, char *end, char32_t c) { return lay_code(low, end, c); }
#  ifdef __cpp_char8_t
inline char *lay(char *low, char *end, char8_t c) { return lay_code(low, end, c); }
/* Before the pointer's layout below, which would otherwise take them. */
inline char *lay(char *low, char *end, const char8_t *s) {
    return lay(low, end, reinterpret_cast<const char *>(s));
}
inline char *lay(char *low, char *end, char8_t *s) {
    return lay(low, end, reinterpret_cast<const char *>(s));
}
#  endif

inline char *lay_address(char *low, char *end, __UINTPTR_TYPE__ address) {
    sysout_uint64_t w[3];
    clear_words(w);
    if (!has_room(low, end, 26)) return nullptr; /* the words, and 0x before them */
    char *const start = lay_words(end, w, sysout_format_hex_(w, address, 0)) - 2;
    start[0] = '0';
    start[1] = 'x';
    return start;
}
template <class T>
inline char *lay(char *low, char *end, T *p) {
    return lay_address(low, end, reinterpret_cast<__UINTPTR_TYPE__>(p));
}
inline char *lay(char *low, char *end, decltype(nullptr)) { return lay_address(low, end, 0); }

/* Lays out every argument, the last first; returns where the first
 * starts, or a null pointer if they do not all fit above low. */
inline char *lay_all(char *, char *end) { return end; }
template <class First, class... Rest>
inline char *lay_all(char *low, char *end, First first, Rest... rest) {
    char *const after = lay_all(low, end, rest...);
    return after ? lay(low, after, first) : nullptr;
}

/* One append per argument, in order. (Not an array of the results: at -O0
 * GCC may clear a large one with a call of memset, which a program without
 * a C library does not have.) */
inline sysout_ssize_t put_each(int) { return 0; }
template <class First, class... Rest>
inline sysout_ssize_t put_each(int fd, First first, Rest... rest) {
    const sysout_ssize_t n = put(fd, first);
    return n + put_each(fd, rest...);
}

}  // namespace format_detail

/* Appends each argument to the buffer of fd in turn: strings (const char *
 * and char *, and char8_t strings in C++20) as their bytes, char as one
 * byte, bool as true or false, every other integer type (signed char and
 * unsigned char included) and every enumeration in decimal, any other
 * pointer as 0x and hexadecimal, double and float as
 * buffered_syscall_write_f64 and _f32 write them. 128-bit integers, long
 * double and pointers to members do not compile. The text of the whole
 * call is laid out in a block on the stack and appended with one
 * buffered_syscall_write; a call whose text does not fit in the block
 * (a long string) makes one per argument instead. The bytes that reach the
 * kernel are the same either way. Returns the number of bytes appended. */
inline sysout_ssize_t print(int) { return 0; }
template <class First, class... Rest>
inline sysout_ssize_t print(int fd, First first, Rest... rest) {
    /* Not cleared: only the bytes laid out are read. */
    char block[format_detail::print_block_size];
    char *const end = block + sizeof block;
    const char *const start = format_detail::lay_all(block, end, first, rest...);
    if (start) return buffered_syscall_write(fd, start, static_cast<sysout_size_t>(end - start));
    return format_detail::put_each(fd, first, rest...);
}

}  // namespace sysout
#endif /* __cplusplus */

#undef SYSOUT_FORMAT_CAST_
#undef SYSOUT_FORMAT_TEXT_
#undef SYSOUT_FORMAT_MUL_
#undef SYSOUT_FORMAT_MUL32_
#undef SYSOUT_FORMAT_FLOAT_
#undef SYSOUT_FORMAT_COPY_BITS_
#undef SYSOUT_FORMAT_MINUS_LAST_
#undef SYSOUT_FORMAT_ZEROS_
#undef SYSOUT_FORMAT_PADDED_PIECE_
#ifdef SYSOUT_FORMAT_OWN_LEVEL_
#  undef SYSOUT_FORMAT_OWN_LEVEL_
#  pragma GCC pop_options
#endif
#pragma GCC diagnostic pop

#endif /* SYSOUT_FORMAT_H */
