#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Runs a libc-free program under qemu-user's -strace and checks the kernel's side.

    strace_test.py contract EMULATOR PROGRAM
    strace_test.py demo EMULATOR PROGRAM DEMO_LINES_H
    strace_test.py start EMULATOR PROGRAM

qemu logs every system call that the guest makes, with its arguments and
result. The program's writes must be exactly those below, in this order,
with no other system call than its exit_group, and its standard output
exactly the bytes it must write:
  contract  contract_test.c: its steps, its exit status 0, and the pattern
            that it writes;
  demo      examples/demo.c: its lines, read from demo_lines.h, all of them
            in one write, and the status that header gives;
  start     start_test.c: the arguments and the variable that it was given,
            its exit status 40 + argc, and the auxiliary vector's page size.
"""
import codecs
import re
import subprocess
import sys

BUF = 4096
EBADF = 9

CALL = re.compile(r"^\d+ (\w+)\((.*?)\)(?: = (-?\d+)(?: errno=(\d+).*)?)?$")


def run_logged(emulator, program, args=(), env=None):
    """The exit status, the writes as (descriptor, count, result), the
    other calls as (name, arguments), standard output, and the log's lines
    that are no system call."""
    run = subprocess.run([emulator, "-strace", program, *args], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, timeout=60, env=env)
    writes, others, stray = [], [], []
    for line in run.stderr.decode(errors="replace").splitlines():
        m = CALL.match(line)
        if not m:
            if line.strip():
                stray.append(f"not a system call in the log: {line!r}")
            continue
        name, args, result, errno = m.groups()
        if name == "write":
            fd, _, count = args.split(",")
            writes.append((int(fd), int(count, 0), -int(errno) if errno else int(result)))
        else:
            others.append((name, args))
    return run.returncode, writes, others, run.stdout, stray


def compare(what, got, want):
    return [] if got == want else [f"{what}:\n  got      {got}\n  expected {want}"]


def compare_output(got, want):
    if got == want:
        return []
    first = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
    return [f"standard output: {len(got)} bytes, expected {len(want)}; "
            f"first difference at byte {first}"]


# --- contract_test.c ---

# The writes to descriptor -1 are the program's marks between its steps
# (count: the step), which the kernel refuses with EBADF.
def mark(step):
    return (-1, step, -EBADF)


CONTRACT_WRITES = [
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

# What contract_test.c's exit status says.
CONTRACT_FAILURES = {10: "syscall_write(-1, ...) did not return -9",
                     11: "syscall_write did not return its count",
                     12: "buffered_syscall_write did not return its count",
                     13: "strlen counted wrong"}


def pattern_byte(i):
    # As pattern_byte() in contract_test.c.
    return (i * 167 + (i >> 8) * 59 + 29) & 0xFF


def check_contract(emulator, program):
    status, writes, others, out, problems = run_logged(emulator, program)
    if status != 0:
        problems.append(f"exit status {status}: {CONTRACT_FAILURES.get(status, 'see contract_test.c')}")
    problems += compare("writes (descriptor, count, result)", writes, CONTRACT_WRITES)
    problems += compare("other system calls", others, [("exit_group", "0")])
    total = sum(count for fd, count, _ in CONTRACT_WRITES if fd == 1)
    return problems + compare_output(out, bytes(pattern_byte(i) for i in range(total)))


# --- the demo ---

def demo_lines(header):
    """The demo's output and exit status, as demo_lines.h gives them."""
    text = open(header).read()
    status = int(re.search(r"#define DEMO_EXIT_STATUS (\d+)", text).group(1))
    body = re.search(r"#define DEMO_LINES((?:.*\\\n)*.*)", text).group(1)
    out = ""
    for m in re.finditer(r'"((?:[^"\\]|\\.)*)"|DEMO_STATUS_TEXT\(DEMO_EXIT_STATUS\)', body):
        out += codecs.decode(m.group(1), "unicode_escape") if m.group(1) is not None else str(status)
    return out.encode(), status


def check_demo(emulator, program, header):
    want, want_status = demo_lines(header)
    status, writes, others, out, problems = run_logged(emulator, program)
    if status != want_status:
        problems.append(f"exit status {status}, not {want_status}")
    problems += compare("writes (descriptor, count, result)", writes, [(1, len(want), len(want))])
    problems += compare("other system calls", others, [("exit_group", str(want_status))])
    return problems + compare_output(out, want)


# --- start_test.c ---

# An empty argument, one of spaces, and bytes that are no UTF-8, each
# different, so that a shifted or repeated pointer shows.
START_ARGS = [b"", b"two words", b"\xff\xfe\x80 caf\xc3\xa9", b"-", b"last"]
START_VARIABLE = b"value \xe2\x82\xac\x01 =x"


def check_start(emulator, program):
    # With the variable alone, too: an environment read from one entry too
    # far would otherwise still find it, after whatever came first.
    problems = []
    for env in ({b"SYSOUT_START_TEST": START_VARIABLE, b"OTHER": b"SYSOUT_START_TEST=not this"},
                {b"SYSOUT_START_TEST": START_VARIABLE}):
        problems += [f"with {len(env)} variable(s): {p}" for p in check_start_in(emulator, program, env)]
    return problems


def check_start_in(emulator, program, env):
    status, writes, others, out, problems = run_logged(emulator, program, START_ARGS, env)
    argv = [program.encode()] + START_ARGS
    if status != 40 + len(argv):
        problems.append(f"exit status {status}, not {40 + len(argv)}")
    head = str(len(argv)).encode() + b"\n" + b"".join(a + b"\0" for a in argv) + START_VARIABLE + b"\0"
    page = re.fullmatch(rb"(\d+) random\n", out[len(head):])
    if not out.startswith(head) or not page:
        problems += compare_output(out, head + b"4096 random\n")
    elif int(page.group(1)) < 4096 or int(page.group(1)) & (int(page.group(1)) - 1):
        problems.append(f"page size {page.group(1).decode()}: not a power of two from 4096")
    problems += compare("other system calls", others, [("exit_group", str(40 + len(argv)))])
    return problems + compare("writes", [fd for fd, _, _ in writes], [1])


def main(argv):
    if len(argv) == 4 and argv[1] == "contract":
        problems = check_contract(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == "start":
        problems = check_start(argv[2], argv[3])
    elif len(argv) == 5 and argv[1] == "demo":
        problems = check_demo(argv[2], argv[3], argv[4])
    else:
        sys.exit(__doc__)
    for p in problems:
        print(p)
    print("FAILED" if problems else "passed")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
