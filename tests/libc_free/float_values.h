/* SPDX-License-Identifier: MIT */
/*
 * The floating-point values that the libc-free programs print, as bit
 * patterns, so that no compiler's reading of a decimal literal comes in:
 * one or more for each way the text is made (scientific notation with one
 * digit or several and exponents of two and three digits, fixed notation
 * below one, with a fraction, as an integer in 64 bits and above, ties,
 * subnormals, the special values), both signs.
 */
#ifndef SYSOUT_TEST_FLOAT_VALUES_H
#define SYSOUT_TEST_FLOAT_VALUES_H

#include <sysout/format.h>

static const sysout_uint64_t double_values[] = {
    0x0000000000000000u, /* 0 */
    0x8000000000000000u, /* -0 */
    0x0000000000000001u, /* 5e-324, the smallest subnormal */
    0x0000000000000012u, /* 9e-323: a multiple of ten beats both nearest */
    0x000fffffffffffffu, /* the largest subnormal */
    0x0010000000000000u, /* 2.2250738585072014e-308, the smallest normal */
    0x7fefffffffffffffu, /* 1.7976931348623157e+308, the largest */
    0x3ff0000000000000u, /* 1 */
    0x3fb999999999999au, /* 0.1 */
    0x4004000000000000u, /* 2.5 */
    0x412e848000000000u, /* 1e+06 */
    0xc1678c29c0000000u, /* -12345678 */
    0x3f50624dd2f1a9fcu, /* 0.001: fixed on a tie */
    0x3f1a36e2eb1c432du, /* 1e-04 */
    0x3eef75104d551d69u, /* 1.5e-05 */
    0x40fe240c9fbe76c9u, /* 123456.789 */
    0x4341c37937e08000u, /* 1e+16 */
    0x432ffffffffffffeu, /* 4503599627370495, below 2^52 */
    0x4330000000000001u, /* 4503599627370497, above it */
    0x444b1ae4d6e2ef50u, /* 1e+21 */
    0x4440000000000000u, /* 2^69, exactly: 590295810358705651712 */
    0x4450000000000000u, /* 2^70, above 10^21: 1180591620717411303424 */
    0x444ac5c4a85ed6e2u, /* 987732092325281923072 */
    0x4480f0cf064dd592u, /* 1e+22 */
    0x4430000000000001u, /* 295147905179352891392, one ulp above 2^68 */
    0x4311000000000001u, /* 1196268651020288.2: the even one of a tie */
    0x4311000000000003u, /* 1196268651020288.8 */
    0x7e37e43c8800759cu, /* 1e+300 */
    0x01a56e1fc2f8f359u, /* 1e-300 */
    0xc07c8f5c28f5c28fu, /* -456.96 */
    0x3fd5555555555555u, /* 0.3333333333333333 */
    0x7ff0000000000000u, /* inf */
    0xfff0000000000000u, /* -inf */
    0x7ff8000000000000u, /* nan */
    0xfff8000000000000u, /* -nan */
    0x7ff0000000000001u, /* a signalling nan */
};

static const __UINT32_TYPE__ float_values[] = {
    0x00000000u, /* 0 */
    0x80000000u, /* -0 */
    0x00000001u, /* 1e-45 */
    0x007fffffu, /* the largest subnormal */
    0x00800000u, /* 1.1754944e-38 */
    0x7f7fffffu, /* 3.4028235e+38 */
    0x3dcccccdu, /* 0.1 */
    0xbfc00000u, /* -1.5 */
    0x4b800001u, /* 16777218 */
    0x53800000u, /* 1099511627776 = 2^40, exactly */
    0x56800000u, /* 7.0368744e+13 */
    0x4a000001u, /* 2097152.2: the even one of a tie */
    0x3a83126fu, /* 0.001 */
    0x38d1b717u, /* 1e-04 */
    0x42f6e979u, /* 123.456 */
    0x7f800000u, /* inf */
    0xff800000u, /* -inf */
    0x7fc00000u, /* nan */
    0xffc00000u, /* -nan */
};

#endif /* SYSOUT_TEST_FLOAT_VALUES_H */
