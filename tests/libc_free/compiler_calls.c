/* SPDX-License-Identifier: MIT */
/*
 * Ordinary C that the compiler may turn into calls a program without a C
 * library lacks: memset, memcpy, or a division helper of libgcc. One case
 * per object (CASE), each compiled at -O2 for the build's processor; the
 * host reads which names each leaves undefined (compiler_calls.py).
 */
#if CASE == 1
/* A local array with an initialiser. */
void use(char *);
void zeroed_array(void) {
    char a[200] = {0};
    use(a);
}
#elif CASE == 2
/* A struct copied by assignment. */
struct block {
    char bytes[200];
};
void struct_copy(struct block *to, const struct block *from) { *to = *from; }
#elif CASE == 3
/* A loop that fills, in a build without -ffreestanding or -fno-builtin:
 * see compiler_calls.py for the flags of each object. */
void fill(char *to, unsigned long n) {
    unsigned long i;
    for (i = 0; i < n; ++i) to[i] = 0;
}
#elif CASE == 4
/* A 64-bit division. */
unsigned long long divide(unsigned long long a, unsigned long long b) { return a / b; }
#elif CASE == 5
/* The remedies, built without the freestanding flags: the array cleared
 * by a loop, the struct copied by one, each byte through an empty asm,
 * which no compiler sees through, so that neither loop becomes a call
 * (without it, memset and memmove). */
void use(char *);
struct block {
    char bytes[200];
};
static char opaque(char c) {
    __asm__ volatile("" : "+r"(c));
    return c;
}
void remedies(struct block *to, const struct block *from) {
    char a[200];
    unsigned i;
    for (i = 0; i < sizeof a; ++i) a[i] = opaque(0);
    use(a);
    for (i = 0; i < sizeof to->bytes; ++i) to->bytes[i] = opaque(from->bytes[i]);
}
#elif CASE == 6
/* sysout/format.h's copies and fills, built without the freestanding
 * flags too. */
#  include <sysout/format.h>
char text[160];
sysout_size_t padded(sysout_int64_t v, unsigned width, char pad) {
    return sysout_format_i64_padded(text, v, width, pad);
}
sysout_ssize_t appended(sysout_uint64_t v, unsigned width, char pad) {
    return buffered_syscall_write_u64_padded(1, v, width, pad);
}
sysout_size_t hex(sysout_uint64_t v) { return sysout_format_hex(text, v, 16); }
#endif
