// SPDX-License-Identifier: MIT
// The copy into the buffer: a forward copy of n bytes between two ranges
// that never overlap, in blocks, inline and without a call.
//
// Compilers emit a call to memcpy for a variable-size __builtin_memcpy, and
// some for a constant-size one too (clang for large blocks, riscv64's GCC
// for 16 bytes), and the library has no memcpy to call. So the blocks move
// through views that the compiler can only turn into loads and stores.
#ifndef SYSOUT_COPY_H
#define SYSOUT_COPY_H

#include "sysout.h"

namespace sysout::detail {

// The values of the three block widths.
typedef unsigned int block4;
typedef unsigned long long block8;
typedef char block16 __attribute__((__vector_size__(16)));

// The same widths at any address, and allowed to read and write any
// object. (GNU attribute syntax: only on a typedef can aligned lower an
// alignment. A template argument would drop it and make the moves aligned,
// so each width gets its own load and store below.)
typedef block4 block4_view __attribute__((__may_alias__, __aligned__(1)));
typedef block8 block8_view __attribute__((__may_alias__, __aligned__(1)));
typedef block16 block16_view __attribute__((__may_alias__, __aligned__(1)));

static_assert(sizeof(block4) == 4 && sizeof(block8) == 8, "a block's width is its name");

// Loads and stores at any address, one of each per width.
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

// Copies the first and the last block of an n-byte range, for
// sizeof(Block) <= n <= 2 * sizeof(Block). The two blocks may overlap, so
// both are loaded before either is stored.
template <class Block>
[[gnu::always_inline]] inline void copy_head_and_tail(char *d, const char *s, sysout_size_t n) {
    const Block head = load<Block>(s);
    const Block tail = load<Block>(s + n - sizeof(Block));
    store(d, head);
    store(d + n - sizeof(Block), tail);
}

#if defined(__x86_64__)
// Long runs go to the processor's own block move. `rep movsb` is a forward
// byte copy by definition (the ABI keeps the direction flag clear), and
// processors with fast string moves (ERMS) run it in whole cache lines,
// faster than any loop of the baseline's 16-byte moves. It costs a start-up
// of some tens of cycles, though: measured on an Intel and an AMD server
// part, it lost to the loop below by a third at 512 bytes and broke even
// near 1024. Processors without fast string moves start it slower still,
// so the switch stays at the upper end of that range rather than below.
#  define SYSOUT_BULK_COPY_MIN 1024

// (d is written through by the instruction, which a checker cannot see.)
// NOLINTNEXTLINE(readability-non-const-parameter)
[[gnu::always_inline]] inline void bulk_copy(char *d, const char *s, sysout_size_t n) {
    __asm__ volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
}
#endif

// The size classes up to 32 bytes: copies n bytes from s to d and returns
// true, or, for a longer piece or an empty one, reads and writes nothing
// and returns false.
// 1 to 3 bytes are tested first, and laid out as the straight path:
// they are the commonest pieces, and the ones on which each further
// test weighs the most. From there on the tests halve the sizes left,
// so that no piece of 4 to 32 bytes pays more than three of them.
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
    if (m < 15) {
        if (m < 7)
            copy_head_and_tail<block4>(d, s, n);
        else
            copy_head_and_tail<block8>(d, s, n);
        return true;
    }
    if (m < 32) {
        copy_head_and_tail<block16>(d, s, n);
        return true;
    }
    return false;
}

// Copies n > 32 bytes from s to d.
[[gnu::always_inline]] inline void copy_long(char *d, const char *s, sysout_size_t n) {
#ifdef SYSOUT_BULK_COPY_MIN
    if (n >= SYSOUT_BULK_COPY_MIN) {
        bulk_copy(d, s, n);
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
// copy gives. Nothing outside the n bytes is read; a zero n reads nothing.
[[gnu::always_inline]] inline void copy_into(char *d, const char *s, sysout_size_t n) {
    // A zero n is tested for only here, off the common path. (Each inlined
    // copy has its own branches, and the one that tops up a buffer always
    // has room, so its n is never 0.)
    if (!copy_short(d, s, n) && n != 0) copy_long(d, s, n);
}

}  // namespace sysout::detail

#endif
