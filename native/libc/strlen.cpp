// strlen, reading one byte at a time and never past the terminator.
#include "sysout.h"

// Each byte is tested before the next is read: no wider load, which could
// reach past the terminator into an unmapped page. Unrolled by eight, with
// the test of each step's first byte closing the loop, so the common case
// costs one compare and one untaken branch per byte.
//
// The empty asm hides the pointer's progress from the optimiser, which
// would otherwise be free to recognise the loop as the string-length idiom
// and replace it with a call to strlen: a call that would bind back to this
// very function through the dynamic symbol table.
sysout_size_t strlen(const char *s) noexcept {
    const unsigned char *const start = reinterpret_cast<const unsigned char *>(s);
    const unsigned char *p = start;
    if (p[0] == 0) return 0;
    for (;;) {  // p[0] is known to be nonzero here
        if (p[1] == 0) return static_cast<sysout_size_t>(p - start) + 1;
        if (p[2] == 0) return static_cast<sysout_size_t>(p - start) + 2;
        if (p[3] == 0) return static_cast<sysout_size_t>(p - start) + 3;
        if (p[4] == 0) return static_cast<sysout_size_t>(p - start) + 4;
        if (p[5] == 0) return static_cast<sysout_size_t>(p - start) + 5;
        if (p[6] == 0) return static_cast<sysout_size_t>(p - start) + 6;
        if (p[7] == 0) return static_cast<sysout_size_t>(p - start) + 7;
        p += 8;
        __asm__("" : "+r"(p));
        if (p[0] == 0) return static_cast<sysout_size_t>(p - start);
    }
}
