#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Runs format_sweep.c's program and compares its lines with Python's own
formatting of the same values.

    format_sweep.py [EMULATOR ...] PROGRAM

The program makes its values with a seeded xorshift generator; this script
makes the same ones, so the expected text is made on the host and the
processor needs no snprintf. Exit status 1 and the first wrong lines if any
line differs, or if the program fails or writes more or fewer lines.
"""
import subprocess
import sys

VALUES_PER_LENGTH = 200
HEX_MIN_DIGITS_CYCLE = 18
MASK64 = (1 << 64) - 1


def expected_lines():
    state = 0x9E3779B97F4A7C15
    line = 0
    for length in range(1, 65):
        mask = (1 << length) - 1
        for i in range(VALUES_PER_LENGTH):
            state ^= (state << 13) & MASK64
            state ^= state >> 7
            state ^= (state << 17) & MASK64
            v = state & mask
            if i & 1:
                v |= 1 << (length - 1)
            signed = (-v & MASK64) if line % 3 == 0 else v
            if signed >= 1 << 63:
                signed -= 1 << 64
            digits = min(line % HEX_MIN_DIGITS_CYCLE, 16)
            yield f"{v} {signed} {v:0{digits}x}"
            line += 1


def main():
    run = subprocess.run(sys.argv[1:], stdout=subprocess.PIPE, timeout=50)
    got = run.stdout.decode(errors="replace").split("\n")
    if got and got[-1] == "":
        got.pop()
    want = list(expected_lines())
    wrong = [(n, g, w) for n, (g, w) in enumerate(zip(got, want), 1) if g != w]
    for n, g, w in wrong[:10]:
        print(f"line {n}: {g!r}, not {w!r}")
    if wrong:
        print(f"{len(wrong)} of {len(want)} lines wrong")
    if len(got) != len(want):
        print(f"{len(got)} lines, not {len(want)}")
    if run.returncode != 0:
        print(f"exit status {run.returncode}, not 0")
    ok = not wrong and len(got) == len(want) and run.returncode == 0
    print(f"{len(want)} lines compared: {'all equal' if ok else 'FAILED'}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
