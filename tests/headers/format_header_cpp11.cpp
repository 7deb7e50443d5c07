// SPDX-License-Identifier: MIT
// sysout/format.h in the oldest C++ dialect it promises, pedantic, and
// with no standard header at all (-nostdinc -ffreestanding): sysout::print
// instantiated for every kind of argument. Compiling is the test.
#include <sysout/format.h>

int format_header_cpp11_compiles();
int format_header_cpp11_compiles() {
    static int object;
    char text[] = "text";
    signed char sc = -1;
    unsigned char uc = 1;
    short s = -1;
    unsigned short us = 1;
    return static_cast<int>(sysout::print(-1, "", text, 'c', true, sc, uc, s, us, -1, 1u, -1L, 1UL,
                                          -1LL, 1ULL, L'w', u'u', U'U', &object, nullptr,
                                          &format_header_cpp11_compiles, 0.5, 0.5f));
}

sysout_size_t format_header_cpp11_into_array(char *out);
sysout_size_t format_header_cpp11_into_array(char *out) {
    return sysout_format_f64(out, -1e300) + sysout_format_f32(out, 1e-40f);
}
