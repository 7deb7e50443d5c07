/* SPDX-License-Identifier: MIT */
/*
 * The entry point of a program with no C library and no start files: the
 * kernel jumps to it with nothing set up but the stack. It calls
 * start_main(), which the including program defines and which must not
 * return. Include this file once, from the program's main source file.
 *
 * On most processors the entry point is a C function. Where position-
 * independent code, or any code, finds its globals through a register
 * that nothing sets at process entry (mips, alpha, hppa), a few
 * instructions set that register first and then enter the C function the
 * way any call does.
 */
#ifndef SYSOUT_EXAMPLE_START_H
#define SYSOUT_EXAMPLE_START_H

#include <sysout.h>

static SYSOUT_NORETURN void start_main(void);

/* The C function that the entry point is, or that it calls: _start, the
 * linker's entry point, where it can be C; start_c where _start is the
 * instructions below. */
#if defined(__alpha__) || defined(__hppa__)
#  define START_C_FUNCTION start_c
#else
#  define START_C_FUNCTION _start
#endif

/* The kernel (or the dynamic loader) jumps here with the stack pointer
 * 16-byte aligned and no return address pushed. On x86-64 and i386 a C
 * function expects the opposite, so have the compiler realign before any
 * code that could use aligned vector moves. */
#if defined(__x86_64__) || defined(__i386__)
#  define START_REALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#  define START_REALIGN_STACK
#endif

/* By its plain name in C++ too: the linker and the instructions below
 * look for it so. */
#ifdef __cplusplus
#  define START_C_LINKAGE extern "C"
#else
#  define START_C_LINKAGE
#endif

/* Called only from the instructions below where there are any, so it is
 * declared here for -Wmissing-prototypes. */
START_C_LINKAGE SYSOUT_NORETURN void START_C_FUNCTION(void);

START_C_LINKAGE START_REALIGN_STACK SYSOUT_NORETURN void START_C_FUNCTION(void) {
#if defined(__riscv)
    /* The linker may turn accesses to data near __global_pointer$ into
     * accesses relative to gp, which start code sets: in a program linked
     * statically nothing else would. (Not itself relaxed, of course.) */
    __asm__ volatile(".option push\n.option norelax\nlla gp, __global_pointer$\n.option pop");
#endif
    start_main();
}

#if defined(__mips__)
/* On mips the linker's entry point is __start, and position-independent
 * code finds its globals through $gp, which each function computes at
 * entry from its own address in $t9. Nothing promises that register at
 * process entry: the kernel does not set it, and in a program started
 * without a dynamic loader nothing else does either. So __start finds
 * its own address (bal leaves it in $ra), derives $gp from it, and enters
 * _start the way any call does, through $t9. (bal, unlike the other
 * branch-and-link forms, is in release 6 too.) */
__asm__(
    ".text\n"
    ".globl __start\n"
    ".type __start, @function\n"
    ".set push\n"
    ".set noreorder\n"
    "__start:\n"
    "  bal 1f\n"
    "  nop\n"
    "1:\n"
#  if _MIPS_SIM == _ABIO32
    "  .cpload $31\n"
    "  lw $25, %got(_start)($28)\n"
#  elif _MIPS_SIM == _ABIN32
    "  .cpsetup $31, $2, 1b\n"
    "  lw $25, %got_disp(_start)($28)\n"
#  else
    "  .cpsetup $31, $2, 1b\n"
    "  ld $25, %got_disp(_start)($28)\n"
#  endif
    "  jr $25\n"
    "  nop\n"
    ".set pop\n"
    ".size __start, . - __start\n");
#elif defined(__alpha__)
/* On alpha each function computes gp at entry from its own address, which
 * its caller leaves in pv ($27); the kernel sets neither. _start finds its
 * own address (br leaves it in gp), derives gp from it, and calls start_c
 * through pv. */
__asm__(
    ".text\n"
    ".globl _start\n"
    ".type _start, @function\n"
    ".set noreorder\n"
    "_start:\n"
    "  br $29, 1f\n"
    "1:\n"
    "  ldgp $29, 0($29)\n"
    "  lda $27, start_c\n"
    "  jsr $26, ($27), start_c\n"
    ".set reorder\n"
    ".size _start, . - _start\n");
#elif defined(__hppa__)
/* On hppa code reaches its data relative to dp (r27), which start code
 * sets to $global$, the value the linker computed that data's offsets
 * from. The stack grows upward: _start opens a 64-byte frame above the
 * kernel's stack pointer, so that the frame marker below its stack
 * pointer, which start_c writes its return address into, is _start's own
 * and not the kernel's argument area. The branch's delay slot is a nop. */
__asm__(
    ".text\n"
    ".globl _start\n"
    ".type _start, @function\n"
    "_start:\n"
    "  ldil L%$global$, %r27\n"
    "  ldo R%$global$(%r27), %r27\n"
    "  ldo 64(%r30), %r30\n"
    "  b,l start_c, %r2\n"
    "  nop\n"
    ".size _start, . - _start\n");
#endif

#endif
