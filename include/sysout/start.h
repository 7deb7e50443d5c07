/* SPDX-License-Identifier: MIT */
/*
 * sysout/start.h: the entry point of a program with no C library and no
 * start files. Include it once, from the program's main source file, and
 * define
 *
 *     int sysout_main(int argc, char **argv, char **envp);
 *
 * The kernel (or the dynamic loader) jumps to _start with nothing set up
 * but the stack, which holds argc, the argument pointers, a null pointer,
 * the environment's pointers, a null pointer, and the auxiliary vector.
 * A few instructions of each processor's own take the address of that
 * block, set whatever register the processor's code needs and nothing
 * sets at entry, give the stack the alignment and frame that a call
 * expects, and call sysout_start_c_, which finds the three arguments,
 * calls sysout_main, and ends the process with its result through
 * syscall_exit. Nothing is flushed first: that is the program's to do.
 *
 * Header-only, C99 and C++11 and later, GCC and clang, freestanding: it
 * includes nothing but sysout.h and needs nothing from libgcc. See
 * sysout_start(3).
 */
#ifndef SYSOUT_START_H
#define SYSOUT_START_H

#include "../sysout.h"

/* One word of the block that the kernel leaves: a pointer's size on every
 * ABI, x32 and mips n32 included. */
typedef __UINTPTR_TYPE__ sysout_auxv_t;

/* Two entries of the auxiliary vector (<linux/auxvec.h>): the page size,
 * and the address of 16 random bytes that the kernel provides. */
#define SYSOUT_AT_PAGESZ 6
#define SYSOUT_AT_RANDOM 25

#ifdef __cplusplus
extern "C" {
#endif

/* GCC for 32-bit powerpc at -Os restores the registers of a function that
 * returns through libgcc's _restgpr_*, which such a program lacks: there
 * sysout_main is declared to be compiled as at -O2. GCC does not always
 * carry that to the definition (sysout_start(3) says what always works). */
#if defined(__powerpc__) && !defined(__powerpc64__) && defined(__OPTIMIZE_SIZE__) && \
    !defined(__clang__)
__attribute__((__optimize__("O2")))
#endif
int sysout_main(int argc, char **argv, char **envp);

/* Called only from the instructions below; declared for
 * -Wmissing-prototypes. */
SYSOUT_NORETURN void sysout_start_c_(sysout_auxv_t *block);

#ifdef __cplusplus
}
#endif

/* Quiet under a user's strictest warnings: walking the kernel's block is
 * pointer arithmetic, which clang 16 and later would flag at each step. */
#pragma GCC diagnostic push
#ifdef __clang__
#  pragma clang diagnostic ignored "-Wunknown-warning-option"
#  pragma clang diagnostic ignored "-Wunsafe-buffer-usage"
#endif

#ifdef __cplusplus
#  define SYSOUT_START_CAST_(type, value) reinterpret_cast<type>(value)
#  define SYSOUT_START_INT_(value) static_cast<int>(value)
#  define SYSOUT_START_LINKAGE_ extern "C"
#else
#  define SYSOUT_START_LINKAGE_
#  define SYSOUT_START_INT_(value) ((int)(value))
#  define SYSOUT_START_CAST_(type, value) ((type)(value))
#endif

/* GCC for sh (12.2, Debian 12's) deletes the compare in front of some
 * conditional branches at -O1 and above, as sysout/format.h says: the
 * header's own functions are compiled at -O0 there, whatever the level.
 * The region ends before the entry instructions. */
#if defined(__GNUC__) && !defined(__clang__) && defined(__sh__)
#  define SYSOUT_START_OWN_LEVEL_
#  pragma GCC push_options
#  pragma GCC optimize("O0")
#endif

/* The auxiliary vector's pairs (type, value), ending with type 0. */
static sysout_auxv_t *sysout_start_auxv_;

/* Stores where the auxiliary vector starts. Through a pointer that the
 * compiler cannot see the origin of: clang 19 for m68k would store to the
 * variable PC-relative, an addressing mode that no m68k CPU has for a
 * destination, and the program would stop at its first instruction. */
static inline void sysout_start_set_auxv_(sysout_auxv_t *auxv) {
    sysout_auxv_t **slot = &sysout_start_auxv_;
    __asm__("" : "+r"(slot));
    *slot = auxv;
}

/* The value of entry `type` of the auxiliary vector, or 0 if it has none. */
static inline sysout_auxv_t sysout_auxv(sysout_auxv_t type) {
    const sysout_auxv_t *pair = sysout_start_auxv_;
    for (; pair && pair[0] != 0; pair += 2)
        if (pair[0] == type) return pair[1];
    return 0;
}

/* clang 19 for m68k, optimising, puts a move that sets the condition
 * codes between the compare of the loop below and its branch, and the
 * loop runs off the stack: it is compiled unoptimised there. */
#if defined(__clang__) && defined(__m68k__)
__attribute__((__optnone__))
#endif
SYSOUT_START_LINKAGE_ SYSOUT_NORETURN void
sysout_start_c_(sysout_auxv_t *block) {
    const int argc = SYSOUT_START_INT_(block[0]);
    char **const argv = SYSOUT_START_CAST_(char **, block + 1);
    char **const envp = argv + argc + 1;
    char **end = envp;
    while (*end) ++end;
    sysout_start_set_auxv_(SYSOUT_START_CAST_(sysout_auxv_t *, end + 1));
    syscall_exit(sysout_main(argc, argv, envp));
}

#ifdef SYSOUT_START_OWN_LEVEL_
#  undef SYSOUT_START_OWN_LEVEL_
#  pragma GCC pop_options
#endif

/* Each processor's _start: block in the first argument register (or on
 * the stack, where arguments go there), then the call. None returns. */
#if defined(__x86_64__)
/* Realigned to 16 before the call, which pushes the return address, as a
 * C function expects. endbr64 for a loader that jumps here indirectly
 * with indirect-branch tracking on. */
__asm__(
    ".text\n.globl _start\n.type _start, @function\n_start:\n"
#  ifdef __CET__
    "  endbr64\n"
#  endif
    "  xor %ebp, %ebp\n"
    "  mov %rsp, %rdi\n"
    "  and $-16, %rsp\n"
    "  call sysout_start_c_\n"
    "  hlt\n"
    ".size _start, . - _start\n");
#elif defined(__i386__)
/* The argument on the stack, which is 16-byte aligned at the call. */
__asm__(
    ".text\n.globl _start\n.type _start, @function\n_start:\n"
#  ifdef __CET__
    "  endbr32\n"
#  endif
    "  xor %ebp, %ebp\n"
    "  mov %esp, %eax\n"
    "  and $-16, %esp\n"
    "  sub $12, %esp\n"
    "  push %eax\n"
    "  call sysout_start_c_\n"
    "  hlt\n"
    ".size _start, . - _start\n");
#elif defined(__aarch64__)
/* bti jc (hint 38): a landing pad for a loader's indirect jump when branch
 * target identification is on; a no-op elsewhere. */
__asm__(
    ".text\n.globl _start\n.type _start, %function\n_start:\n"
    "  hint #38\n"
    "  mov x29, #0\n"
    "  mov x30, #0\n"
    "  mov x0, sp\n"
    "  bl sysout_start_c_\n"
    ".size _start, . - _start\n");
#elif defined(__arm__)
/* In ARM state whatever the compiler's: the compiler states its own
 * before each function it emits. */
__asm__(
    ".text\n.syntax unified\n.arm\n.globl _start\n.type _start, %function\n_start:\n"
    "  mov fp, #0\n"
    "  mov lr, #0\n"
    "  mov r0, sp\n"
    "  bic sp, sp, #15\n"
    "  bl sysout_start_c_\n"
    ".size _start, . - _start\n");
#elif defined(__riscv)
/* The linker may turn accesses to data near __global_pointer$ into
 * accesses relative to gp, which start code sets: in a program linked
 * statically nothing else would. (Not itself relaxed, of course.) */
__asm__(
    ".text\n.globl _start\n.type _start, @function\n_start:\n"
    "  .option push\n  .option norelax\n  lla gp, __global_pointer$\n  .option pop\n"
    "  mv a0, sp\n"
    "  andi sp, sp, -16\n"
    "  call sysout_start_c_\n"
    ".size _start, . - _start\n");
#elif defined(__loongarch__)
__asm__(
    ".text\n.globl _start\n.type _start, @function\n_start:\n"
    "  move $a0, $sp\n"
    "  bstrins.d $sp, $zero, 3, 0\n"
    "  bl sysout_start_c_\n"
    ".size _start, . - _start\n");
#elif defined(__powerpc64__) && defined(_CALL_ELF) && _CALL_ELF == 2
/* r2, the TOC pointer, from _start's own address: nothing promises r12 at
 * entry from a loader. A 32-byte frame with a null back chain, whose
 * doubleword at 16 the callee saves its return address in. */
__asm__(
    ".text\n.globl _start\n.type _start, @function\n_start:\n"
    "  bcl 20, 31, 1f\n"
    "1:\n"
    "  mflr 2\n"
    "  addis 2, 2, .TOC.-1b@ha\n"
    "  addi 2, 2, .TOC.-1b@l\n"
    "  mr 3, 1\n"
    "  clrrdi 1, 1, 4\n"
    "  li 0, 0\n"
    "  stdu 0, -32(1)\n"
    "  bl sysout_start_c_\n"
    "  nop\n"
    ".size _start, . - _start\n");
#elif defined(__powerpc64__)
/* ELFv1: _start is a function descriptor, from which the kernel and the
 * loader take the code's address and r2; the code is ._start. A 112-byte
 * frame, the least this ABI has, with a null back chain. */
__asm__(
    ".section .opd, \"aw\"\n.align 3\n.globl _start\n.type _start, @function\n_start:\n"
    "  .quad ._start, .TOC.@tocbase, 0\n"
    ".previous\n"
    "._start:\n"
    "  mr 3, 1\n"
    "  clrrdi 1, 1, 4\n"
    "  li 0, 0\n"
    "  stdu 0, -112(1)\n"
    "  bl sysout_start_c_\n"
    "  nop\n"
    ".size _start, 24\n");
#elif defined(__powerpc__)
/* A 16-byte frame with a null back chain, whose word at 4 the callee saves
 * its return address in. */
__asm__(
    ".text\n.globl _start\n.type _start, @function\n_start:\n"
    "  mr 3, 1\n"
    "  clrrwi 1, 1, 4\n"
    "  li 0, 0\n"
    "  stwu 0, -16(1)\n"
    "  bl sysout_start_c_\n"
    ".size _start, . - _start\n");
#elif defined(__s390x__)
/* The 160-byte frame whose save area the callee stores its registers in,
 * with a null back chain. */
__asm__(
    ".text\n.globl _start\n.type _start, @function\n_start:\n"
    "  lgr %r2, %r15\n"
    "  aghi %r15, -160\n"
    "  xc 0(8, %r15), 0(%r15)\n"
    "  brasl %r14, sysout_start_c_\n"
    ".size _start, . - _start\n");
#elif defined(__m68k__)
/* The argument on the stack. clang's assembler has no jbsr, GNU as's
 * choice of a branch or a jump by distance: it gets a 16-bit PC-relative
 * address, which reaches the function beside it. */
#  ifdef __clang__
#    define SYSOUT_START_CALL_ "  lea sysout_start_c_(%pc), %a1\n  jsr (%a1)\n"
#  else
#    define SYSOUT_START_CALL_ "  jbsr sysout_start_c_\n"
#  endif
__asm__(
    ".text\n.globl _start\n.type _start, @function\n_start:\n"
    "  suba.l %a6, %a6\n"
    "  move.l %sp, %a0\n"
    "  move.l %a0, -(%sp)\n" SYSOUT_START_CALL_ ".size _start, . - _start\n");
#  undef SYSOUT_START_CALL_
#elif defined(__sparc__) && defined(__arch64__)
/* The block begins above the 16 saved registers of the kernel's window,
 * past the stack bias of 2047. The callee may store its arguments in its
 * caller's frame, so the call is made from a frame of its own (176 bytes
 * at least: the register window and six argument words). */
__asm__(
    ".text\n.globl _start\n.type _start, #function\n_start:\n"
    "  mov %g0, %fp\n"
    "  add %sp, 2047 + 128, %o0\n"
    "  sub %sp, 192, %sp\n"
    "  call sysout_start_c_\n"
    "  nop\n"
    ".size _start, . - _start\n");
#elif defined(__sparc__)
/* As on 64-bit sparc, with no bias, 4-byte words, and 96 bytes of frame. */
__asm__(
    ".text\n.globl _start\n.type _start, #function\n_start:\n"
    "  mov %g0, %fp\n"
    "  add %sp, 64, %o0\n"
    "  sub %sp, 96, %sp\n"
    "  call sysout_start_c_\n"
    "  nop\n"
    ".size _start, . - _start\n");
#elif defined(__sh__)
/* bsrf reaches any distance: the target relative to the end of the delay
 * slot, from a constant. */
__asm__(
    ".text\n.globl _start\n.type _start, @function\n_start:\n"
    "  mov r15, r4\n"
    "  mov.l 2f, r1\n"
    "  bsrf r1\n"
    "  nop\n"
    "1:\n"
    "  .align 2\n"
    "2:\n"
    "  .long sysout_start_c_ - 1b\n"
    ".size _start, . - _start\n");
#elif defined(__hexagon__)
__asm__(
    ".text\n.globl _start\n.type _start, @function\n_start:\n"
    "  { r0 = r29 }\n"
    "  { r29 = and(r29, #-8) }\n"
    "  { call sysout_start_c_ }\n"
    ".size _start, . - _start\n");
#elif defined(__mips__)
/* On mips the linker's entry point is __start, and position-independent
 * code finds its globals through $gp, which each function computes at
 * entry from its own address in $t9. Nothing promises that register at
 * process entry: the kernel does not set it, and in a program started
 * without a dynamic loader nothing else does either. So __start finds
 * its own address (bal leaves it in $ra, and is in release 6 too), derives
 * $gp from it, and calls the C function the way any call does, through
 * $t9, from a frame of its own: o32's callee may store its four argument
 * registers in its caller's frame. */
__asm__(
    ".text\n.globl __start\n.type __start, @function\n"
    ".set push\n.set noreorder\n"
    "__start:\n"
    "  move $4, $29\n"
    "  bal 1f\n"
    "  nop\n"
    "1:\n"
#  if _MIPS_SIM == _ABIO32
    "  .cpload $31\n"
    "  addiu $29, $29, -32\n"
    "  lw $25, %got(sysout_start_c_)($28)\n"
#  elif _MIPS_SIM == _ABIN32
    "  .cpsetup $31, $2, 1b\n"
    "  addiu $29, $29, -32\n"
    "  lw $25, %got_disp(sysout_start_c_)($28)\n"
#  else
    "  .cpsetup $31, $2, 1b\n"
    "  daddiu $29, $29, -32\n"
    "  ld $25, %got_disp(sysout_start_c_)($28)\n"
#  endif
    "  jalr $25\n"
    "  nop\n"
    ".set pop\n"
    ".size __start, . - __start\n");
#elif defined(__alpha__)
/* Each function computes gp at entry from its own address, which its
 * caller leaves in pv ($27); the kernel sets neither. _start finds its
 * own address (br leaves it in gp), derives gp from it, and calls through
 * pv. */
__asm__(
    ".text\n.globl _start\n.type _start, @function\n.set noreorder\n"
    "_start:\n"
    "  br $29, 1f\n"
    "1:\n"
    "  ldgp $29, 0($29)\n"
    "  mov $30, $16\n"
    "  lda $30, -16($30)\n"
    "  lda $27, sysout_start_c_\n"
    "  jsr $26, ($27), sysout_start_c_\n"
    ".set reorder\n"
    ".size _start, . - _start\n");
#elif defined(__hppa__)
/* Code reaches its data relative to dp (r27), which start code sets to
 * $global$, the value the linker computed that data's offsets from. The
 * stack grows upward, and the block lies below the stack pointer: the
 * kernel passes argc in r25 and argv, one word past argc, in r24. _start opens a 64-byte
 * frame above the kernel's stack pointer, so that the frame marker below
 * its stack pointer, which the callee writes its return address into, is
 * _start's own. The branch's delay slot is a nop. */
__asm__(
    ".text\n.globl _start\n.type _start, @function\n"
    "_start:\n"
    "  ldil L%$global$, %r27\n"
    "  ldo R%$global$(%r27), %r27\n"
    "  ldo -4(%r24), %r26\n"
    "  ldo 64(%r30), %r30\n"
    "  b,l sysout_start_c_, %r2\n"
    "  nop\n"
    ".size _start, . - _start\n");
#else
#  error "sysout/start.h has no entry point for this processor"
#endif

#undef SYSOUT_START_CAST_
#undef SYSOUT_START_INT_
#undef SYSOUT_START_LINKAGE_
#pragma GCC diagnostic pop

#endif /* SYSOUT_START_H */
