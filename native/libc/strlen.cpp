// SPDX-License-Identifier: MIT
// strlen, reading one byte at a time and never past the terminator.
#include "sysout.h"

namespace {

// A byte ends the string; said to be unlikely, which has the compiler lay
// the loop out straight, with every byte's branch not taken and the loop's
// own branch at its foot, and no jump into the loop on entry.
[[gnu::always_inline]] inline bool ends(unsigned char c) { return __builtin_expect(c == 0, 0); }

}  // namespace

// Each byte is tested before the next is read: no wider load, which could
// reach past the terminator into an unmapped page. Unrolled by eight, with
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
    if (ends(p[0])) return 0;
    for (;;) {  // p[0] is known to be nonzero here
        if (ends(p[1])) return static_cast<sysout_size_t>(p - start) + 1;
        if (ends(p[2])) return static_cast<sysout_size_t>(p - start) + 2;
        if (ends(p[3])) return static_cast<sysout_size_t>(p - start) + 3;
        if (ends(p[4])) return static_cast<sysout_size_t>(p - start) + 4;
        if (ends(p[5])) return static_cast<sysout_size_t>(p - start) + 5;
        if (ends(p[6])) return static_cast<sysout_size_t>(p - start) + 6;
        if (ends(p[7])) return static_cast<sysout_size_t>(p - start) + 7;
        p += 8;
        __asm__("" : "+r"(p));
        if (ends(p[0])) return static_cast<sysout_size_t>(p - start);
    }
}
