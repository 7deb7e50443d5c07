/* SPDX-License-Identifier: MIT */
/*
 * A program with no C library at all: its own entry point, no libc, no
 * start files. It links against libsysout.so or libsysout.a alone,
 * measures its lines with the library's strlen, prints them through the
 * buffer, flushes once, and ends with a status of its choosing.
 */
#include <sysout.h>

#include "demo_lines.h"

static const char *const lines[] = {DEMO_LINES};

static SYSOUT_NORETURN void demo_main(void) {
    unsigned i;
    for (i = 0; i < sizeof lines / sizeof lines[0]; ++i)
        buffered_syscall_write(1, lines[i], strlen(lines[i]));
    /* Nothing is flushed at exit: without this call the lines are lost. */
    buffered_syscall_flush(1);
    syscall_exit(DEMO_EXIT_STATUS);
}

/* The kernel (or the dynamic loader) jumps here with the stack pointer
 * 16-byte aligned and no return address pushed. On x86-64 and i386 a C
 * function expects the opposite, so have the compiler realign before any
 * code that could use aligned vector moves. */
#if defined(__x86_64__) || defined(__i386__)
#  define DEMO_REALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#  define DEMO_REALIGN_STACK
#endif
DEMO_REALIGN_STACK SYSOUT_NORETURN void _start(void) {
#if defined(__riscv)
    /* The linker may turn accesses to data near __global_pointer$ into
     * accesses relative to gp, which start code sets: in a program linked
     * statically nothing else would. (Not itself relaxed, of course.) */
    __asm__ volatile(".option push\n.option norelax\nlla gp, __global_pointer$\n.option pop");
#endif
    demo_main();
}

#if defined(__mips__)
/* On mips the linker's entry point is __start, and position-independent
 * code finds its globals through $gp, which each function computes at
 * entry from its own address in $t9. Nothing promises that register at
 * process entry: the kernel does not set it, and in a program started
 * without a dynamic loader nothing else does either. So __start finds
 * its own address (bal leaves it in $ra), derives $gp from it, and enters
 * _start the way any call does, through $t9. */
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
#  else
    "  .cpsetup $31, $2, 1b\n"
    "  ld $25, %got_disp(_start)($28)\n"
#  endif
    "  jr $25\n"
    "  nop\n"
    ".set pop\n"
    ".size __start, . - __start\n");
#endif
