#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Checks what ordinary C makes the compiler call, on this processor.

    compiler_calls.py ROW COMPILER NM CASE=OBJECT...

compiler_calls.c's cases, each an object compiled at -O2 by COMPILER (CMake's
GNU or Clang) for the processor of ROW: the names that
each leaves undefined must be exactly those below, as sysout(7) and
docs/static-linking.md state them, so that the pages cannot drift from
what the compilers do.
"""
import os
import subprocess
import sys

# Where GCC inlines a 200-byte clear and copy at -O2 (x86 with rep stos
# and movs, s390x with xc and mvc, aarch64 with paired stores, mips before
# release 6 with doubleword moves, the copy only). clang calls memcpy for
# the copy on x86 and mipsel, and both on i386.
INLINE_CLEAR = {"x86_64", "x32", "i386", "s390x", "aarch64", "aarch64_be"}
INLINE_COPY = INLINE_CLEAR | {"mips", "mipsel", "mips64", "mips64el", "mipsn32", "mipsn32el"}
CLANG_CALLS = {"zeroed-array": {"i386"}, "struct-copy": {"x86_64", "x32", "i386", "mipsel"}}
# GCC for 64-bit mips release 6 builds the cleared array with memset and
# copies it into place with memcpy.
CLEAR_AND_COPY = {"mips64r6el", "mips64r6", "mipsn32r6el", "mipsn32r6"}
# 64-bit processors divide in one instruction, but alpha has none.
DIVIDES_64 = {"x86_64", "x32", "aarch64", "aarch64_be", "riscv64", "ppc64el", "ppc64",
              "ppc64elfv2", "s390x", "mips64el", "mips64", "mips64r6el", "mips64r6",
              "mipsn32el", "mipsn32", "mipsn32r6el", "mipsn32r6", "loongarch64", "sparc64"}
DIVISION_HELPER = {"armhf": "__aeabi_uldivmod", "armel": "__aeabi_uldivmod",
                   "armeb": "__aeabi_uldivmod", "hexagon": "__hexagon_udivdi3",
                   "alpha": "__divqu"}

# Names the linker itself defines, and the caller's own function.
IGNORED = {"use", "_gp_disp", ".TOC.", "_GLOBAL_OFFSET_TABLE_", ""}


def expected(row, compiler, case):
    if compiler == "Clang" and row in CLANG_CALLS.get(case, ()):
        return {"memset" if case == "zeroed-array" else "memcpy"}
    if case == "zeroed-array" and row in CLEAR_AND_COPY:
        return {"memset", "memcpy"}
    if case == "zeroed-array":
        return set() if row in INLINE_CLEAR else {"memset"}
    if case == "struct-copy":
        return set() if row in INLINE_COPY else {"memcpy"}
    if case == "fill-hosted":
        return set() if row == "s390x" else {"memset"}  # s390x clears with xc
    if case == "format-hosted":
        return {"buffered_syscall_write"}
    if case == "division":
        return set() if row in DIVIDES_64 else {DIVISION_HELPER.get(row, "__udivdi3")}
    return set()  # fill-freestanding, remedies


def undefined(nm, obj):
    out = subprocess.run([nm, "-u", obj], stdout=subprocess.PIPE, check=True, timeout=30)
    # sparc's register symbols have no name.
    names = {(line.split() + [""])[1] for line in out.stdout.decode().splitlines()}
    return names - IGNORED


def first_row_of_abi(row):
    """The first row of the table built for the same target as ROW (its
    triple and flags, less those that choose the linker): the rows above
    are named by it, and a second row for that ABI, built with another
    compiler, has the same processor facts."""
    reader = os.path.join(os.path.dirname(__file__), "..", "..", "cmake", "SysoutProcessors.cmake")
    out = subprocess.run(["cmake", "-P", reader, "name", "triple", "flags"], stdout=subprocess.PIPE,
                         check=True, timeout=60).stdout.decode()
    targets = {}
    for line in out.splitlines():
        name, triple, flags = line.split("|")
        flags = " ".join(f for f in flags.split() if not f.startswith(("-fuse-ld=", "--ld-path=")))
        targets.setdefault((triple, flags), name)
        if name == row:
            return targets[(triple, flags)]
    return row


def main(argv):
    if len(argv) < 5:
        sys.exit(__doc__)
    row, compiler, nm = argv[1:4]
    row = first_row_of_abi(row)
    problems = []
    for arg in argv[4:]:
        case, obj = arg.split("=", 1)
        got, want = undefined(nm, obj), expected(row, compiler, case)
        if got != want:
            problems.append(f"{case}: calls {sorted(got) or 'nothing'}, "
                            f"the pages say {sorted(want) or 'nothing'}")
    for p in problems:
        print(p)
    print("FAILED" if problems else "passed")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
