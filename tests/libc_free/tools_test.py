#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Compares an example tool with the real one, case by case.

    tools_test.py seq|yes|hexdump PROGRAM [EMULATOR]

Each case runs the real tool (coreutils seq and yes, util-linux's
hexdump -C) and the example, natively or under EMULATOR, with the same
arguments and input, and compares standard output byte for byte and the
exit status. Where the example differs by design, the case records the
difference (EXPECTED_STATUS).
"""
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile

REAL = {"seq": "seq", "yes": "yes", "hexdump": "hexdump"}

# The buffer reports no error: the example's output to /dev/full is lost
# and its status is still 0, where the real tool exits 1.
FULL_STATUS = {"seq": (0, 1), "hexdump": (0, 1)}


def seq_cases():
    return [
        ("one operand", ["10"]),
        ("first and last", ["3", "12"]),
        ("a step", ["1", "7", "100"]),
        ("zero items: first above last", ["5", "1"]),
        ("zero items: nothing up to 0", ["0"]),
        ("zero itself", ["0", "0"]),
        ("a negative range", ["-20", "-5"]),
        ("a negative step", ["10", "-3", "-10"]),
        ("a negative step, zero items", ["1", "-1", "5"]),
        ("a large range", ["1", "200000"]),
        ("the top of 64 bits", ["9223372036854775800", "9223372036854775807"]),
        ("the bottom of 64 bits", ["-9223372036854775808", "-9223372036854775801"]),
        ("down to the bottom", ["-9223372036854775801", "-3", "-9223372036854775808"]),
        ("-w across a sign change", ["-w", "-10", "5", "20"]),
        ("-w down across a sign change", ["-w", "5", "-1", "-5"]),
        ("-w with zeros as written", ["-w", "1", "-1", "-010"]),
        ("-w ignores a plus", ["-w", "8", "+10"]),
        ("-s", ["-s", ", ", "1", "5"]),
        ("-s attached, with -w", ["-ws:", "8", "11"]),
        ("-s empty", ["-s", "", "1", "12"]),
        ("-- before a negative first", ["--", "-2", "1"]),
        ("error: zero step", ["1", "0", "3"]),
        ("error: not a number", ["abc"]),
        ("error: no operand", []),
        ("error: four operands", ["1", "2", "3", "4"]),
    ]


def yes_cases():
    return [
        ("no word", []),
        ("words, an empty one among them", ["a", "", "b c", "\u00e9t\u00e9"]),
        ("a line longer than the block", ["x" * 9000, "y" * 100]),
    ]


def run(command, args, stdin=None, stdout_path=None, limit=None):
    """(status, output): reading at most `limit` bytes, then closing the pipe."""
    out = open(stdout_path, "wb") if stdout_path else subprocess.PIPE
    inp = open(stdin, "rb") if stdin else subprocess.DEVNULL
    with subprocess.Popen(command + args, stdin=inp, stdout=out, stderr=subprocess.DEVNULL) as p:
        if stdout_path:
            got = b""
        elif limit is None:
            got = p.stdout.read()
        else:
            got = b""
            while len(got) < limit:
                piece = p.stdout.read(limit - len(got))
                if not piece:
                    break
                got += piece
            p.stdout.close()
        try:
            status = p.wait(timeout=60)
        except subprocess.TimeoutExpired:
            p.kill()
            raise
    for f in (out, inp):
        if hasattr(f, "close"):
            f.close()
    return status, got


def describe(status):
    return f"killed by signal {-status}" if status < 0 else f"status {status}"


def compare(name, mine, real, expected_status=None):
    (my_status, my_out), (real_status, real_out) = mine, real
    problems = []
    if my_out != real_out:
        at = next((i for i, (a, b) in enumerate(zip(my_out, real_out)) if a != b),
                  min(len(my_out), len(real_out)))
        problems.append(f"{name}: {len(my_out)} bytes, the real tool {len(real_out)}; "
                        f"first difference at byte {at}")
    want_mine, want_real = expected_status or (real_status, real_status)
    if (my_status, real_status) != (want_mine, want_real):
        problems.append(f"{name}: {describe(my_status)}, the real tool {describe(real_status)}; "
                        f"expected {describe(want_mine)} and {describe(want_real)}")
    return problems


def main(argv):
    if len(argv) not in (3, 4) or argv[1] not in REAL:
        sys.exit(__doc__)
    tool, program = argv[1], argv[2]
    mine = ([argv[3]] if len(argv) == 4 else []) + [program]
    real = shutil.which(REAL[tool])
    if not real:
        print(f"no {REAL[tool]} on this machine to compare with (Debian: "
              f"{'bsdextrautils' if tool == 'hexdump' else 'coreutils'})")
        return 77
    problems, cases = [], 0
    with tempfile.TemporaryDirectory() as work:
        if tool == "seq":
            for name, args in seq_cases():
                problems += compare(name, run(mine, args), run([real], args))
                cases += 1
        elif tool == "yes":
            for name, args in yes_cases():
                # Both end by SIGPIPE once the reader has had enough.
                problems += compare(name, run(mine, args, limit=1000000),
                                    run([real], args, limit=1000000))
                cases += 1
        else:
            generator = random.Random(20261219)
            inputs = []
            for size in (0, 1, 15, 16, 17, 4095, 4096, 4097, 1 << 20):
                inputs.append((f"{size} random bytes", size, generator.randbytes(size)))
            # Runs of equal lines, which print as one "*", between others.
            repeated = b"\0" * 100 + bytes(range(256)) * 3 + b"\xff" * 33 + b"end"
            inputs.append(("runs of equal lines", len(repeated), repeated))
            for name, size, data in inputs:
                path = os.path.join(work, f"input-{size}")
                with open(path, "wb") as f:
                    f.write(data)
                problems += compare(f"{name}, from the file", run(mine, ["-C", path]),
                                    run([real], ["-C", path]))
                problems += compare(f"{name}, from standard input", run(mine, ["-C"], stdin=path),
                                    run([real], ["-C"], stdin=path))
                cases += 2
            missing = os.path.join(work, "missing")
            problems += compare("error: no such file", run(mine, ["-C", missing]),
                                run([real], ["-C", missing]))
            cases += 1
        if tool in FULL_STATUS:
            # The output that the buffer cannot report.
            args = ["1", "10"] if tool == "seq" else ["-C", os.path.join(work, "input-17")]
            problems += compare("output to /dev/full", run(mine, args, stdout_path="/dev/full"),
                                run([real], args, stdout_path="/dev/full"), FULL_STATUS[tool])
        else:
            problems += compare("output to /dev/full", run(mine, [], stdout_path="/dev/full"),
                                run([real], [], stdout_path="/dev/full"))
        cases += 1
    for p in problems:
        print(p)
    print(f"{cases} cases: " + ("FAILED" if problems else "passed"))
    return 1 if problems else 0


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    sys.exit(main(sys.argv))
