#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Runs contract_test under qemu-user's -strace and checks the kernel's side.

qemu logs every system call that the guest makes, with its arguments and
result. The program's writes must be exactly these, in this order, and it
must make no other system call than its exit_group(0); its standard output
must be the pattern that contract_test.c writes.

usage: strace_test.py EMULATOR PROGRAM
"""
import re
import subprocess
import sys

BUF = 4096
EBADF = 9

# (descriptor, count, result) of each write, in order. The writes to
# descriptor -1 are the program's marks between its steps (count: the step),
# which the kernel refuses with EBADF.
def mark(step):
    return (-1, step, -EBADF)


EXPECTED_WRITES = [
    mark(1),
    (1, 7, 7),              # the direct write, at once
    mark(2),                # 4095 bytes: none written yet
    (1, BUF, BUF),          # 1 more: the full buffer, whole
    mark(3),
    (1, BUF, BUF),          # 3 * 4096 - 1 bytes in one piece: two full buffers
    (1, BUF, BUF),
    mark(4),
    (1, BUF - 1, BUF - 1),  # the flush: the rest, at once
    mark(5),
    mark(6),                # the flush of an empty buffer: nothing
]

# What contract_test.c says about its exit status.
FAILURES = {10: "syscall_write(-1, ...) did not return -9",
            11: "syscall_write did not return its count",
            12: "buffered_syscall_write did not return its count",
            13: "strlen counted wrong"}

CALL = re.compile(r"^\d+ (\w+)\((.*?)\)(?: = (-?\d+)(?: errno=(\d+).*)?)?$")


def pattern_byte(i):
    # As pattern_byte() in contract_test.c.
    return (i * 167 + (i >> 8) * 59 + 29) & 0xFF


def main(emulator, program):
    run = subprocess.run([emulator, "-strace", program], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, timeout=60)
    problems = []
    if run.returncode != 0:
        problems.append("exit status %d: %s" % (run.returncode,
                                                FAILURES.get(run.returncode, "see contract_test.c")))

    calls = []
    for line in run.stderr.decode(errors="replace").splitlines():
        m = CALL.match(line)
        if m:
            calls.append(m.groups())
        elif line.strip():
            problems.append("unexpected line in the log: %r" % line)

    writes = []
    rest = []
    for name, args, result, errno in calls:
        if name == "write":
            fd, _, count = args.split(",")
            res = -int(errno) if errno is not None else int(result)
            writes.append((int(fd), int(count, 0), res))
        else:
            rest.append((name, args))
    if writes != EXPECTED_WRITES:
        problems.append("writes (descriptor, count, result):\n  got      %s\n  expected %s"
                        % (writes, EXPECTED_WRITES))
    if rest != [("exit_group", "0")]:
        problems.append("other system calls: %s (expected only exit_group(0))" % rest)

    total = sum(count for fd, count, res in EXPECTED_WRITES if fd == 1)
    want = bytes(pattern_byte(i) for i in range(total))
    if run.stdout != want:
        first = next((i for i, (a, b) in enumerate(zip(run.stdout, want)) if a != b),
                     min(len(run.stdout), len(want)))
        problems.append("standard output: %d bytes, expected %d; first difference at byte %d"
                        % (len(run.stdout), len(want), first))

    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
