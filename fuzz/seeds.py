#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the named seed inputs of fuzz/corpus.

The replay test runs every file there in every build, so these seeds are a
regression suite of their own: each reaches a size class of the buffer's
copy or a path of the flush. fuzz/input.h describes the input format, and
op() below encodes it. The seeds that sweep every piece size are made in
C++ from the tests' sweep (fuzz/sweep_seeds.h).

Run it from anywhere after changing a seed; inputs that libFuzzer found
and that were kept by hand stay as they are.
"""
import os

BUF = 4096
WRITE, FLUSH, DIRECT, SMALL = range(4)
FAILING = 3
NO_FORWARD = 0x10
FORMAT = 0x20
FLOAT = 0x80


def op(kind, target, n=0, forward=True):
    assert 0 <= n <= 0xFFFF, n  # two bytes; the fuzzer reduces it further
    return bytes([kind | target << 2 | (0 if forward else NO_FORWARD), n & 0xFF, n >> 8])


def write(target, n):
    return op(WRITE, target, n)


def flush(target):
    return op(FLUSH, target)


def append(which, target, value=0, mod=0, n=0):
    """An append of sysout/format.h (see above)."""
    code = 0x10 | (which & 3) | (which >> 2) << 5 | target << 2
    return bytes([code, n & 0xFF, n >> 8]) + value.to_bytes(8, "little") + bytes([mod])


U64, I64, HEX, STR, CHAR = range(5)
# The values where digits go wrong: each power of ten and its neighbours,
# the bounds of 64 bits signed and unsigned.
EDGES = sorted({p + d for p in (10 ** k for k in range(20)) for d in (-1, 0, 1)}
               | {0, 2 ** 63 - 1, 2 ** 63, 2 ** 63 + 1, 2 ** 64 - 1})


def append(which, target, value=0, mod=0, n=0, forward=True):
    """An append of sysout/format.h: the function, its value and modifier."""
    code = (FORMAT | (which & 3) | (which >> 2) << 6 | target << 2
            | (0 if forward else NO_FORWARD))
    return bytes([code, n & 0xFF, n >> 8]) + value.to_bytes(8, "little") + bytes([mod])


U64, I64, HEX, STR, CHAR = range(5)
# The values where digits go wrong: each power of ten and its neighbours,
# the bounds of 64 bits signed and unsigned.
EDGES = sorted({p + d for p in (10 ** k for k in range(20)) for d in (-1, 0, 1)}
               | {0, 2 ** 63 - 1, 2 ** 63, 2 ** 63 + 1, 2 ** 64 - 1})


def straddle(n):
    """A fill that leaves room for about half of an n-byte piece."""
    return BUF - max(1, (n // 2) % BUF)


SIZE_CLASS_EDGES = [1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65,
                    511, 512, 513, 1024, BUF - 1, BUF, BUF + 1,
                    2 * BUF - 1, 2 * BUF, 2 * BUF + 1, 3 * BUF]

def append_float(single, target, bits, forward=True):
    """A floating-point append of sysout/format.h: a double, or a float of the low 32 bits."""
    code = FORMAT | FLOAT | (1 if single else 0) | target << 2 | (0 if forward else NO_FORWARD)
    return bytes([code, 0, 0]) + bits.to_bytes(8, "little") + bytes([0])


# Zeros, subnormals, the smallest normal, 1, 0.1, an integer above 2^64, a
# tie, 1e-04, the largest finite value, inf and nan, as bits.
DOUBLE_EDGES = [0, 1, 0x12, 0xFFFFFFFFFFFFF, 0x10000000000000, 0x3FF0000000000000, 0x3FB999999999999A,
                0x4450000000000000, 0x4311000000000001, 0x3F1A36E2EB1C432D, 0x7FEFFFFFFFFFFFFF,
                0x7FF0000000000000, 0x7FF8000000000000]
FLOAT_EDGES = [0, 1, 0x7FFFFF, 0x800000, 0x3DCCCCCD, 0x53800000, 0x4A000001, 0x7F7FFFFF, 0x7F800000,
               0x7FC00000]

SEEDS = {
    # The first kept seeds, one rule each.
    "bad-descriptor": write(0, 100) + flush(FAILING) + write(1, 5) + flush(1),
    "direct-overtakes": write(0, 50) + op(DIRECT, 0, 20) + flush(0) + op(DIRECT, 1, 0),
    "failing-fill": write(FAILING, 5000) + flush(0),
    "fill-exactly": write(0, BUF - 1) + write(0, 1) + flush(0),
    "small-pieces": b"".join(op(SMALL, i % 3, 7 * i) for i in range(60)),
    "switch-descriptor": write(0, 10) + write(2, BUF - 10) + flush(0),
    "three-buffers-less-one": write(1, 3 * BUF - 1) + flush(1),

    # Small pieces back to back, never flushed by hand: the buffer fills
    # in the middle of a piece, over and over.
    "small-pieces-across-the-end": b"".join(
        op(SMALL, 2, n) for _ in range(3) for n in range(65)) + flush(2),
    # Each class edge with the piece crossing the end of the buffer, and on
    # top of a buffer one byte short of full.
    "edges-across-the-end": b"".join(
        write(0, straddle(n)) + write(0, n) + flush(0) for n in SIZE_CLASS_EDGES),
    "edges-one-short-of-full": b"".join(
        write(1, BUF - 1) + write(1, n) + flush(1) for n in SIZE_CLASS_EDGES),

    # Flushes: with nothing pending (no write at all), to a failing
    # descriptor from inside a write (once and several times), explicitly
    # to a failing descriptor, and a direct write that fails. Nothing of a
    # failed flush may turn up on a socket later.
    "flush-paths": (flush(0) + flush(FAILING) + write(0, 0) + flush(1) + op(DIRECT, 0, 0)
                    + write(FAILING, 3 * BUF) + flush(0)
                    + write(FAILING, BUF - 1) + write(FAILING, 2) + flush(FAILING) + flush(0)
                    + op(DIRECT, FAILING, 10) + write(2, 3) + op(DIRECT, FAILING, 5) + flush(2)
                    + write(0, 2 * BUF + 7) + flush(FAILING) + flush(0)),

    # A replacement flush that does not forward: the writes that fill the
    # buffer still deliver every full buffer, on a socket and on the
    # failing descriptor, and an explicit flush then writes nothing.
    "flush-not-forwarded": (op(WRITE, 0, 3 * BUF + 5, forward=False)
                            + op(FLUSH, 0, forward=False) + flush(0)
                            + op(SMALL, 1, 60, forward=False) + op(WRITE, 1, BUF, forward=False)
                            + op(WRITE, FAILING, BUF, forward=False) + flush(1)
                            + write(2, 100) + op(FLUSH, 2, forward=False) + write(2, BUF - 100)
                            + flush(2)),

    # Every formatting function over the edges, each value twice (decimal and
    # the same bits signed), hexadecimal unshifted at minimums 0, 4, 8 and 12
    # (mod 0, 64, 128, 192) and shifted at 16, 17 and 19; pieces cross the
    # end of the buffer, and a failing fill drops them.
    "format-edges": b"".join(
        append(U64, 0, v) + append(I64, 0, v) + append(HEX, 0, v, mod=64 * (i % 4))
        + append(HEX, 0, v, mod=(16, 17, 19)[i % 3])
        + append(CHAR, 0, n=i) + append(STR, 0, n=i % 65) for i, v in enumerate(EDGES)) + flush(0),
    # Floating point, as doubles and floats: zeros, subnormals, powers of
    # two and the largest values, a tie, the special values, both signs;
    # the texts cross the end of the buffer.
    "format-floats": b"".join(
        append_float(single, 0, bits | sign) + append_float(single, 0, bits | sign, forward=False)
        for single, edges in ((False, DOUBLE_EDGES), (True, FLOAT_EDGES)) for bits in edges
        for sign in ((0, 1 << 63) if not single else (0, 1 << 31)))
        + write(0, BUF - 600) + b"".join(append_float(False, 0, bits) for bits in DOUBLE_EDGES)
        + flush(0),
    "format-across-flushes": b"".join(
        append(U64, 1, 2 ** 64 - 1) + write(1, BUF - 25) + append(I64, 1, 2 ** 63)
        + append(HEX, 1, 2 ** 64 - 1, mod=16, forward=False) + append(STR, 1, n=64) for _ in range(3))
        + write(FAILING, BUF - 5) + append(U64, FAILING, 10 ** 19) + flush(1) + flush(FAILING),
}


def main():
    corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    for name, data in SEEDS.items():
        with open(os.path.join(corpus, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
