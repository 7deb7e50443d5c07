// SPDX-License-Identifier: MIT
// strlen, reading one byte at a time and never past the terminator.
#include "sysout.h"

namespace {

// Whether the byte at p ends the string; said to be unlikely, which has
// the compiler lay the loop out straight, with every byte's branch not
// taken and the loop's own branch at its foot, and no jump into the loop
// on entry.
// The byte is loaded into a register and tested there, in two
// instructions: the empty asm keeps the compiler from folding the load
// into a compare with memory. A processor that pairs a test with the
// branch after it, as many do for a test of a register but not for a
// compare of memory with a constant, then takes each byte as one load and
// one fused test-and-branch.
[[gnu::always_inline]] inline bool ends(const unsigned char *p) {
    unsigned int c = *p;
    __asm__("" : "+r"(c));
    return __builtin_expect(c == 0, 0);
}

}  // namespace

// Each byte is tested before the next is read: no wider load, which could
// reach past the terminator into an unmapped page, and no load ahead of
// the test of the byte before it. Unrolled by eight, with
// the test of each step's first byte closing the loop, so the common case
// costs one compare and one untaken branch per byte. The first byte is
// tested before the loop, and nothing else is done first, so a string
// that is not empty pays for the empty string's exit only with that test.
//
// The empty asm hides the pointer's progress from the optimiser, which
// would otherwise be free to recognise the loop as the string-length idiom
// and replace it with a call to strlen: a call that would bind back to this
// very function through the dynamic symbol table.
sysout_size_t strlen(const char *s) noexcept {
    const unsigned char *const start = reinterpret_cast<const unsigned char *>(s);
    const unsigned char *p = start;
    if (ends(p)) return 0;
    for (;;) {  // p[0] is known to be nonzero here
        if (ends(p + 1)) return static_cast<sysout_size_t>(p - start) + 1;
        if (ends(p + 2)) return static_cast<sysout_size_t>(p - start) + 2;
        if (ends(p + 3)) return static_cast<sysout_size_t>(p - start) + 3;
        if (ends(p + 4)) return static_cast<sysout_size_t>(p - start) + 4;
        if (ends(p + 5)) return static_cast<sysout_size_t>(p - start) + 5;
        if (ends(p + 6)) return static_cast<sysout_size_t>(p - start) + 6;
        if (ends(p + 7)) return static_cast<sysout_size_t>(p - start) + 7;
        p += 8;
        __asm__("" : "+r"(p));
        if (ends(p)) return static_cast<sysout_size_t>(p - start);
    }
}
