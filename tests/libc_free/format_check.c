/* SPDX-License-Identifier: MIT */
/*
 * sysout/format.h checked by a program with no C library, which reports
 * through its exit status alone: 0 when every row of the table below came
 * out as written there, otherwise the number of the first row that did
 * not. So it can run wherever the library runs, with or without a C
 * library for the processor.
 *
 * It needs nothing but the library's freestanding flags and libsysout.a:
 * built at -O0, -O2 and -Os and linked with -nostdlib, it shows that no
 * optimisation level makes the header call into libgcc. It defines its own
 * buffered_syscall_write, which keeps what each call hands over, so that
 * the table can be checked against it (and the archive's buffered member
 * stays out of the link).
 */
#include "own_code.h"

#include <sysout/format.h>

#include <sysout/start.h>

static char got[80];
static sysout_size_t got_length;
static unsigned appends;

sysout_ssize_t buffered_syscall_write(int fd, const char *buf, sysout_size_t count) {
    sysout_size_t i;
    (void)fd;
    ++appends;
    for (i = 0; i < count && i < sizeof got; ++i) got[i] = buf[i];
    got_length = count;
    return (sysout_ssize_t)count;
}

/* U64P and I64P: the padded appends; the A kinds write into an array. */
enum kind { U64, I64, HEX, STR, CHR, U64P, I64P, AU64, AI64, AHEX, AU64P, AI64P };

struct row {
    enum kind kind;
    sysout_uint64_t value; /* I64: the value's two's complement; CHR: the byte */
    unsigned min_digits;   /* HEX: the minimum; the padded kinds: the width */
    char pad;              /* the padded kinds */
    const char *text;      /* what must be appended; STR: also the argument */
};

#define I64_MIN_BITS ((sysout_uint64_t)1 << 63)

static const struct row rows[] = {
    {U64, 0, 0, 0, "0"},
    {U64, 9, 0, 0, "9"},
    {U64, 10, 0, 0, "10"},
    {U64, 99999999, 0, 0, "99999999"},
    {U64, 100000000, 0, 0, "100000000"},
    {U64, 4294967295u, 0, 0, "4294967295"},
    {U64, 4294967296u, 0, 0, "4294967296"},
    {U64, 9999999999999999u, 0, 0, "9999999999999999"},
    {U64, 10000000000000000u, 0, 0, "10000000000000000"},
    {U64, 10000000000000000000u, 0, 0, "10000000000000000000"},
    {U64, 18446744073709551615u, 0, 0, "18446744073709551615"},
    {I64, 0, 0, 0, "0"},
    {I64, 0 - (sysout_uint64_t)1, 0, 0, "-1"},
    {I64, 0 - (sysout_uint64_t)100000000, 0, 0, "-100000000"},
    {I64, I64_MIN_BITS - 1, 0, 0, "9223372036854775807"},
    {I64, I64_MIN_BITS, 0, 0, "-9223372036854775808"},
    {I64, I64_MIN_BITS + 1, 0, 0, "-9223372036854775807"},
    {HEX, 0, 0, 0, "0"},
    {HEX, 0, 1, 0, "0"},
    {HEX, 0xabc, 6, 0, "000abc"},
    {HEX, 0xfedcba9876543210u, 0, 0, "fedcba9876543210"},
    {HEX, 0x1f, 16, 0, "000000000000001f"},
    {HEX, 0x1f, 17, 0, "000000000000001f"},
    {HEX, 0x100000000u, 0, 0, "100000000"},
    {HEX, 18446744073709551615u, 0xffffffffu, 0, "ffffffffffffffff"},
    {STR, 0, 0, 0, ""},
    {STR, 0, 0, 0, "text\x80\xff"},
    {CHR, 'x', 0, 0, "x"},
    {CHR, 0xff, 0, 0, "\xff"},
    {U64P, 42, 5, ' ', "   42"},
    {U64P, 42, 5, '0', "00042"},
    {U64P, 42, 5, '-', "42   "},
    {U64P, 123456, 3, '0', "123456"},
    {U64P, 0, 0, '0', "0"},
    {U64P, 18446744073709551615u, 22, '0', "0018446744073709551615"},
    {I64P, 0 - (sysout_uint64_t)42, 6, '0', "-00042"},
    {I64P, 0 - (sysout_uint64_t)42, 6, ' ', "   -42"},
    {I64P, 0 - (sysout_uint64_t)42, 6, '-', "-42   "},
    {I64P, I64_MIN_BITS, 21, '0', "-09223372036854775808"},
    {I64P, 7, 64, '0', "0000000000000000000000000000000000000000000000000000000000000007"},
    {AU64, 18446744073709551615u, 0, 0, "18446744073709551615"},
    {AU64, 0, 0, 0, "0"},
    {AI64, I64_MIN_BITS, 0, 0, "-9223372036854775808"},
    {AI64, 0 - (sysout_uint64_t)1, 0, 0, "-1"},
    {AHEX, 0xabc, 6, 0, "000abc"},
    {AHEX, 18446744073709551615u, 0, 0, "ffffffffffffffff"},
    {AU64P, 9, 3, '0', "009"},
    {AU64P, 100000000, 70, ' ',
     "                                                             100000000"},
    {AI64P, 0 - (sysout_uint64_t)5, 4, '0', "-005"},
    {AI64P, 0 - (sysout_uint64_t)5, 4, '-', "-5  "},
};

/* The array that the A kinds write into, and a byte that must stay after
 * what they write. */
static char array[80];
#define UNTOUCHED '#'

static sysout_ssize_t into_array(const struct row *r) {
    sysout_size_t i, n = 0;
    for (i = 0; i < sizeof array; ++i) array[i] = UNTOUCHED;
    switch (r->kind) {
        case AU64:
            n = sysout_format_u64(array, r->value);
            break;
        case AI64:
            n = sysout_format_i64(array, (sysout_int64_t)r->value);
            break;
        case AHEX:
            n = sysout_format_hex(array, r->value, r->min_digits);
            break;
        case AU64P:
            n = sysout_format_u64_padded(array, r->value, r->min_digits, r->pad);
            break;
        default:
            n = sysout_format_i64_padded(array, (sysout_int64_t)r->value, r->min_digits, r->pad);
            break;
    }
    if (n >= sizeof array || array[n] != UNTOUCHED) return -1;
    /* As if appended, for the comparison below. */
    return buffered_syscall_write(1, array, n);
}

static int appended_exactly(const struct row *r, sysout_ssize_t result) {
    sysout_size_t i, length = strlen(r->text);
    if (appends != 1 || got_length != length || result != (sysout_ssize_t)length) return 0;
    for (i = 0; i < length; ++i)
        if (got[i] != r->text[i]) return 0;
    return 1;
}

int sysout_main(int argc, char **argv, char **envp) {
    unsigned i;
    (void)argc;
    (void)argv;
    (void)envp;
    for (i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const struct row *r = &rows[i];
        sysout_ssize_t result = -1;
        appends = 0;
        switch (r->kind) {
            case U64:
                result = buffered_syscall_write_u64(1, r->value);
                break;
            case I64:
                result = buffered_syscall_write_i64(1, (sysout_int64_t)r->value);
                break;
            case HEX:
                result = buffered_syscall_write_hex(1, r->value, r->min_digits);
                break;
            case STR:
                result = buffered_syscall_write_str(1, r->text);
                break;
            case CHR:
                result = buffered_syscall_write_char(1, (char)r->value);
                break;
            case U64P:
                result = buffered_syscall_write_u64_padded(1, r->value, r->min_digits, r->pad);
                break;
            case I64P:
                result = buffered_syscall_write_i64_padded(1, (sysout_int64_t)r->value,
                                                           r->min_digits, r->pad);
                break;
            default:
                result = into_array(r);
                break;
        }
        if (!appended_exactly(r, result)) syscall_exit((int)i + 1);
    }
    return 0;
}
