// SPDX-License-Identifier: MIT
// The copy into the buffer: a forward copy of n bytes between two ranges
// that never overlap, in blocks, inline and without a call.
//
// Compilers emit a call to memcpy for a variable-size __builtin_memcpy, and
// some for a constant-size one too (see load and store below), and the
// library has no memcpy to call. So the blocks move through loads and
// stores that each compiler can only turn into instructions.
#ifndef SYSOUT_COPY_H
#define SYSOUT_COPY_H

#include "arch.h"
#include "sysout.h"

namespace sysout::detail {

// The values of the three block widths.
typedef unsigned int block4;
typedef unsigned long long block8;
typedef char block16 __attribute__((__vector_size__(16)));

static_assert(sizeof(block4) == 4 && sizeof(block8) == 8, "a block's width is its name");

// Loads and stores at any address, one of each per width: they must read
// and write any object, and never assume the block's alignment, at every
// level of optimisation. With clang, a fixed-size copy through a local
// that is never a call: at -O0 the fast instruction selector took an
// aligned(1) view for an aligned access (a word load that faults on mips),
// and a plain __builtin_memcpy became a call there. With GCC, a view of
// the width at any address, which GCC keeps unaligned at every level,
// where its __builtin_memcpy may be a call, even of a constant 4 bytes
// (riscv64, sparc, sh4, 32-bit arm at any level; mips at -Os). (A clang
// older than 11, without the builtin, takes the views too.)
#if defined(__clang__) && __has_builtin(__builtin_memcpy_inline)
template <class Block>
[[gnu::always_inline]] inline Block load(const char *p) {
    Block v;
    __builtin_memcpy_inline(&v, p, sizeof v);
    return v;
}

template <class Block>
[[gnu::always_inline]] inline void store(char *p, Block v) {
    __builtin_memcpy_inline(p, &v, sizeof v);
}
#else
// (GNU attribute syntax: only on a typedef can aligned lower an alignment.
// A template argument would drop it and make the moves aligned, so each
// width gets its own load and store.)
typedef block4 block4_view __attribute__((__may_alias__, __aligned__(1)));
typedef block8 block8_view __attribute__((__may_alias__, __aligned__(1)));
typedef block16 block16_view __attribute__((__may_alias__, __aligned__(1)));

template <class Block>
Block load(const char *p);

template <>
[[gnu::always_inline]] inline block4 load<block4>(const char *p) {
    return *reinterpret_cast<const block4_view *>(p);
}
template <>
[[gnu::always_inline]] inline block8 load<block8>(const char *p) {
    return *reinterpret_cast<const block8_view *>(p);
}
template <>
[[gnu::always_inline]] inline block16 load<block16>(const char *p) {
    return *reinterpret_cast<const block16_view *>(p);
}

[[gnu::always_inline]] inline void store(char *p, block4 v) {
    *reinterpret_cast<block4_view *>(p) = v;
}
[[gnu::always_inline]] inline void store(char *p, block8 v) {
    *reinterpret_cast<block8_view *>(p) = v;
}
[[gnu::always_inline]] inline void store(char *p, block16 v) {
    *reinterpret_cast<block16_view *>(p) = v;
}
#endif

// Copies n bytes, for sizeof(Block) <= n <= 4 * sizeof(Block), with four
// loads and four stores whose addresses depend on n but whose number does
// not: the blocks start at 0, a, n - w - a and n - w, for a block of w
// bytes, where a is 0 up to n = 2w and w beyond. Up to 2w the four are two
// pairs over the same two places; beyond, the first two cover [0, 2w) and
// the last two [n - 2w, n). No branch depends on n, so a stream of pieces
// of mixed sizes pays for no mispredicted size test: two blocks more than
// a head and a tail cost less than one misprediction in four pieces. (a
// is taken from the bit of n - 1 worth 2w, w being a power of two: a shift
// and a mask.) All four are loaded before any is stored.
template <class Block>
[[gnu::always_inline]] inline void copy_four_blocks(char *d, const char *s, sysout_size_t n) {
    constexpr sysout_size_t w = sizeof(Block);
    const sysout_size_t over = n - w;
    static_assert((w & (w - 1)) == 0, "a block's width is a power of two");
    const sysout_size_t a = (n - 1) >> 1 & w;
    const Block b0 = load<Block>(s);
    const Block b1 = load<Block>(s + a);
    const Block b2 = load<Block>(s + over - a);
    const Block b3 = load<Block>(s + over);
    store(d, b0);
    store(d + a, b1);
    store(d + over - a, b2);
    store(d + over, b3);
}

// The size classes up to 64 bytes: copies n bytes from s to d and returns
// true, or, for a longer piece or an empty one, reads and writes nothing
// and returns false.
// 1 to 3 bytes are tested first, and laid out as the straight path:
// they are the commonest pieces, and the ones on which each further
// test weighs the most. Then two classes of four blocks each, 4 to 16
// bytes and 17 to 64, so that a piece of 4 to 64 bytes pays at most two
// tests, and a mix of sizes within a class mispredicts none.
[[gnu::always_inline]] inline bool copy_short(char *d, const char *s, sysout_size_t n) {
    // The classes are tested on n - 1, in which a zero n wraps to the top:
    // it matches none of them and takes the way out below, so that the
    // commonest pieces, 1 to 3 bytes, pay one test rather than two.
    const sysout_size_t m = n - 1;
    if (__builtin_expect(m < 3, 1)) {
        // 1 to 3 bytes: first, middle and last cover them all. (The middle
        // is found by a shift: clang at -O0 divides even by 2 with a call,
        // which on arm goes to the runtime's __aeabi_uidiv.)
        const char first = s[0];
        const char middle = s[n >> 1];
        const char last = s[m];
        d[0] = first;
        d[n >> 1] = middle;
        d[m] = last;
        return true;
    }
    if (m < 16) {
        copy_four_blocks<block4>(d, s, n);
        return true;
    }
    if (m < 64) {
        copy_four_blocks<block16>(d, s, n);
        return true;
    }
    return false;
}

// Copies n > 32 bytes from s to d (the size classes take up to 64).
[[gnu::always_inline]] inline void copy_long(char *d, const char *s, sysout_size_t n) {
#ifdef SYSOUT_ARCH_BULK_COPY_MIN
    if (n >= SYSOUT_ARCH_BULK_COPY_MIN && arch_bulk_copy_suits(d, s)) {
        arch_bulk_copy(d, s, n);
        return;
    }
#endif
    // 32-byte steps, then the last 32 bytes, which may overlap the final
    // step. A loop of vector moves, never a call.
    const sysout_size_t last = n - 32;
    for (sysout_size_t i = 0; i < last; i += 32) {
        const block16 a = load<block16>(s + i);
        const block16 b = load<block16>(s + i + 16);
        store(d + i, a);
        store(d + i + 16, b);
    }
    const block16 a = load<block16>(s + last);
    const block16 b = load<block16>(s + n - 16);
    store(d + last, a);
    store(d + n - 16, b);
}

// Copies n bytes from s to d; the ranges never overlap, and since every
// block is loaded before it is stored the result is what a forward byte
// copy gives. Nothing outside the n bytes is read.
[[gnu::always_inline]] inline void copy_into(char *d, const char *s, sysout_size_t n) {
    if (!copy_short(d, s, n) && n != 0) copy_long(d, s, n);
}

}  // namespace sysout::detail

#endif
