#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Turns the output of bench/run into docs/benchmarks.md (tables, and the
targets met or not) and docs/benchmarks.svg (drawn by gnuplot).

Inputs: the interleaved rounds of the buffered writers
(`sysout_bench --rounds`), Google Benchmark's JSON files from the other
timed runs, the folder of callgrind dumps from
`sysout_bench --count-instructions`, and the library.

The page's text is bench/benchmarks.md.in: its ${name} fields are the
tables and sentences that FIELDS (at the end) makes from the run, and the
sentences that depend on figures are its snippets, filled in here. Every
size on the page is read from those outputs; a case that did not run (a
filter, no valgrind) shows as a dash.
"""
import argparse
import glob
import json
import os
import platform
import re
import statistics
import string
import subprocess
import sys
import tempfile

# The targets, as data. Each row names a measure (see MEASURES), the sizes
# in bytes that it covers (None: no bound on that side), and the bound that
# the measure must stay within. The page shows, for each row, the worst
# value over the sizes that this run measured, marks it met or not, and
# says by how much it misses.
# Instructions per call, landing pad included, the caller's jump through
# the PLT not: what the fast path costs with a fill count that covers only
# copied bytes and a compare that cannot wrap. From 4 bytes on the copy is
# four blocks, not two: six instructions more, for no size test inside a
# class.
TARGETS = [
    # measure                       from       to     must be  bound
    ("time_over_floor",                1,       64,    "<=",   1.10),
    ("time_over_floor_memcpy",       256,    65536,    "<=",   1.10),
    ("speedup_over_fwrite_unlocked", 1024,    1024,    ">",    1.0),
    ("strlen_vs_byte_loop",      1048576,  1048576,    ">=",   1.9),
    ("instructions_per_call",          1,        3,    "<=",   22),
    ("instructions_per_call",          4,       64,    "<=",   32),
    # Pieces of mixed sizes, by the name of their pattern.
    ("mixed_over_floor",          "1-16",   "1-16",    "<=",   1.35),
    ("mixed_over_floor",          "1-64",   "1-64",    "<=",   1.25),
    # sysout/format.h, sizes in digits: a 64-bit decimal appended, against
    # std::to_chars and snprintf with the same append; a negative one
    # against the unsigned of the same digits; the program-level case
    # against printf and against the program that formats least.
    ("format_over_to_chars",           1,       10,    "<=",   1.0),
    ("format_over_to_chars",          20,       20,    "<=",   0.85),
    ("format_over_snprintf",           1,     None,    "<=",   0.25),
    ("negative_over_unsigned",         1,       16,    "<=",   1.05),
    ("negative_over_unsigned",        17,       19,    "<=",   1.10),
    # One double appended, by the set of values (FLOAT_SETS): against
    # std::to_chars on random doubles, and against snprintf("%.17g") on
    # both sets, each with the same append.
    ("float_over_to_chars",            1,        1,    "<=",   0.8),
    ("float_over_snprintf",         None,     None,    "<=",   0.2),
    ("lines_over_printf",           None,     None,    "<=",   0.2),
    ("lines_over_minimal",          None,     None,    "<=",   2.5),
]
# The formatters of sysout/format.h's section, and the writers of its
# program-level case, as the cases name them.
FORMATTERS = ["sysout", "to_chars", "snprintf", "fmt"]
# The sets of doubles, as float/<formatter>/<set> names them.
FLOAT_SETS = {1: "random doubles", 0: "few-digit doubles"}
LINE_WRITERS = ["sysout", "printf", "fwrite_unlocked", "write", "minimal", "kernel_writes"]
# The patterns of mixed sizes, and their writers (sysout_bench.cpp).
PATTERNS = ["1-16", "1-64", "line"]
MIXED_WRITERS = ["sysout", "floor", "floor_memcpy", "fwrite_unlocked"]
# The fixed size nearest each pattern's mean piece, for comparison.
PATTERN_MEAN_SIZE = {"1-16": 8, "1-64": 32, "line": 4}

# The writers and strlens as they are named in the benchmark's cases, in
# the order of the tables' columns.
WRITERS = ["sysout", "floor", "floor_memcpy", "fwrite", "fwrite_unlocked", "write"]
# The writers that callgrind counts (bench/run names them).
COUNTED_WRITERS = ["sysout", "floor", "fwrite", "fwrite_unlocked"]
STRLENS = ["sysout", "byte_loop", "libc"]
# The program-level case, built three ways (bench/CMakeLists.txt).
LINKS = {
    "no_sysout": "without sysout: `g++ app.cpp`",
    "sysout": "the usual order: `g++ app.cpp -lsysout`",
    "libc_first": "the C library first: `g++ app.cpp -Wl,-lc -lsysout`",
}


# ---- inputs ---------------------------------------------------------------

def load_timings(paths):
    """name -> {"ns", "cv", "label"}: the median of the repetitions (or the
    one run, without repetitions) and their coefficient of variation."""
    contexts, cases = [], {}
    for path in paths:
        # A program whose cases a filter left out writes an empty file.
        if not os.path.exists(path) or os.path.getsize(path) == 0:
            continue
        with open(path) as f:
            data = json.load(f)
        contexts.append(data.get("context", {}))
        for b in data.get("benchmarks", []):
            name = b["run_name"].split("/iterations:")[0]
            kind = b.get("aggregate_name") if b.get("run_type") == "aggregate" else "one"
            case = cases.setdefault(name, {})
            if kind in ("median", "one") and "ns" not in case or kind == "median":
                scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
                case["ns"] = b["real_time"] * scale
                case["label"] = b.get("label", "")
                case.update({k: v for k, v in b.items() if k in ("writes_per_MiB", "writes_not_4096")})
            elif kind == "cv":
                case["cv"] = b["real_time"]
    return (contexts[0] if contexts else {}), {k: v for k, v in cases.items() if "ns" in v}


def load_rounds(path):
    """(name -> {"ns", "cv", "rounds"}, load averages before and after):
    each case's nanoseconds per call round by round, their median and
    their coefficient of variation."""
    if not path or not os.path.exists(path) or os.path.getsize(path) == 0:
        return {}, None
    with open(path) as f:
        data = json.load(f)
    cases = {}
    for name, ns in data["cases"].items():
        if not ns:
            continue
        mean = statistics.fmean(ns)
        cv = statistics.pstdev(ns) / mean if len(ns) > 1 else 0.0
        cases[name] = {"ns": statistics.median(ns), "cv": cv, "rounds": ns}
    return cases, (data["load_before"], data["load_after"], data["rounds"])


TRIGGER = "desc: Trigger: Client Request: "


def load_counts(folder):
    """(name -> instructions per call, name -> mispredicted branches per
    call), from the callgrind dumps; the second is empty without branch
    simulation."""
    counts, misses = {}, {}
    for path in glob.glob(os.path.join(folder, "out.*")):
        label = total = events = None
        with open(path) as f:
            for line in f:
                if line.startswith(TRIGGER):
                    label = line[len(TRIGGER):].strip()
                elif line.startswith("events:"):
                    events = line.split()[1:]
                elif line.startswith(("summary:", "totals:")) and total is None:
                    total = [int(x) for x in line.split()[1:]]
        m = re.fullmatch(r"(\S+) calls=(\d+)", label or "")
        if m and total is not None:
            calls = int(m.group(2))
            by_event = dict(zip(events or ["Ir"], total))
            counts[m.group(1)] = by_event.get("Ir", total[0]) / calls
            if "Bcm" in (events or []):
                misses[m.group(1)] = (by_event.get("Bcm", 0) + by_event.get("Bim", 0)) / calls
    return counts, misses


def sizes_of(names, group):
    """The sizes that appear in cases named group/<impl>/<size>, in order."""
    found = set()
    for name in names:
        parts = name.split("/")
        if len(parts) == 3 and parts[0] == group and parts[2].isdigit():
            found.add(int(parts[2]))
    return sorted(found)


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown"


def landing_pads(lib):
    """Whether the library is marked for indirect-branch tracking, in which
    case each exported function starts with a landing pad (endbr64)."""
    out = subprocess.run(["readelf", "-n", lib], capture_output=True, text=True).stdout
    return "IBT" in out


def sections(lib):
    out = subprocess.run(["size", "-A", "-d", lib], capture_output=True, text=True, check=True).stdout
    found = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 2 and parts[0].startswith(".") and parts[1].isdigit():
            found[parts[0]] = int(parts[1])
    return os.path.getsize(lib), found


# ---- measures -------------------------------------------------------------

class Run:
    def __init__(self, timings, counts, lib_sections, misses=None):
        self.t, self.c, self.sections = timings, counts, lib_sections
        self.misses = misses or {}
        # Sizes as the cases named them: timed, counted, and either.
        self.timed_pieces = sizes_of(timings, "buffered")
        self.timed_lengths = sizes_of(timings, "strlen")
        self.timed_digits = sizes_of(timings, "format")
        self.timed_patterns = [p for p in PATTERNS if f"mixed/sysout/{p}" in timings]
        self.timed_float_sets = [s for s in FLOAT_SETS if f"float/sysout/{s}" in timings]
        self.negative_digits = [d for d in self.timed_digits if f"format/sysout_negative/{d}" in timings]
        self.counted_pieces = sizes_of(counts, "buffered")
        self.counted_lengths = sizes_of(counts, "strlen")

    def ns(self, name):
        case = self.t.get(name)
        return case["ns"] if case else None

    def time_ratio(self, num, den):
        """num's time over den's: the median of the ratios round by round
        where both ran in the same rounds, else the ratio of the medians."""
        spread = self.ratio_spread(num, den)
        if spread:
            return spread[1]
        a, b = self.ns(num), self.ns(den)
        return a / b if a and b else None

    def ratio_spread(self, num, den):
        """(lower quartile, median, upper quartile) of num's time over den's,
        round by round, or None."""
        a, b = self.t.get(num, {}).get("rounds"), self.t.get(den, {}).get("rounds")
        if not a or not b or len(a) != len(b) or len(a) < 4:
            return None
        ratios = [x / y for x, y in zip(a, b)]
        q = statistics.quantiles(ratios, n=4)
        return q[0], statistics.median(ratios), q[2]

    def copy_over_memcpy(self, p):
        """sysout's time beyond the floor's, over the floor-and-memcpy's
        beyond the floor's, round by round: its copy against memcpy."""
        s, fl, fm = (self.t.get(f"buffered/{w}/{p}", {}).get("rounds")
                     for w in ("sysout", "floor", "floor_memcpy"))
        if not s or not fl or not fm or not len(s) == len(fl) == len(fm):
            return None
        ratios = [(a - c) / (b - c) for a, b, c in zip(s, fm, fl) if b > c]
        return statistics.median(ratios) if len(ratios) >= len(s) // 2 else None

    def count(self, name):
        return self.c.get(name)


def beyond_load_test_and_branch(run, n):
    """strlen's instructions at length n beyond one load, one test and one
    branch per byte read (the terminator's included): entry, exit and loop
    steps."""
    c = run.count(f"strlen/sysout/{n}")
    return c - 3 * (n + 1) if c is not None else None


# measure -> (what it is, sizes it ranges over, its value at one size)
MEASURES = {
    "time_over_floor": (
        "`buffered_syscall_write`: time over the floor's",
        lambda run: run.timed_pieces,
        lambda run, p: run.time_ratio(f"buffered/sysout/{p}", f"buffered/floor/{p}")),
    "time_over_floor_memcpy": (
        "`buffered_syscall_write`: time over the floor's with `memcpy`",
        lambda run: run.timed_pieces,
        lambda run, p: run.time_ratio(f"buffered/sysout/{p}", f"buffered/floor_memcpy/{p}")),
    "speedup_over_fwrite_unlocked": (
        "`buffered_syscall_write`: speed-up over `fwrite_unlocked`",
        lambda run: run.timed_pieces,
        lambda run, p: run.time_ratio(f"buffered/fwrite_unlocked/{p}", f"buffered/sysout/{p}")),
    # Rounded to whole instructions: the fraction is the flush's share,
    # one system call's worth of instructions spread over a buffer's calls.
    "instructions_per_call": (
        "`buffered_syscall_write`: instructions per call, the flush's share rounded off",
        lambda run: run.counted_pieces,
        lambda run, p: None if run.count(f"buffered/sysout/{p}") is None
        else round(run.count(f"buffered/sysout/{p}"))),
    "strlen_vs_byte_loop": (
        "`strlen`: speed-up over the byte loop",
        lambda run: run.timed_lengths,
        lambda run, n: run.time_ratio(f"strlen/byte_loop/{n}", f"strlen/sysout/{n}")),
    "format_over_to_chars": (
        "`buffered_syscall_write_u64`: time over `std::to_chars` and the append",
        lambda run: run.timed_digits,
        lambda run, d: run.time_ratio(f"format/sysout/{d}", f"format/to_chars/{d}")),
    "format_over_snprintf": (
        "`buffered_syscall_write_u64`: time over `snprintf` and the append",
        lambda run: run.timed_digits,
        lambda run, d: run.time_ratio(f"format/sysout/{d}", f"format/snprintf/{d}")),
    "float_over_to_chars": (
        "`buffered_syscall_write_f64`: time over `std::to_chars` and the append",
        lambda run: run.timed_float_sets,
        lambda run, s: run.time_ratio(f"float/sysout/{s}", f"float/to_chars/{s}")),
    "float_over_snprintf": (
        "`buffered_syscall_write_f64`: time over `snprintf(\"%.17g\")` and the append",
        lambda run: run.timed_float_sets,
        lambda run, s: run.time_ratio(f"float/sysout/{s}", f"float/snprintf/{s}")),
    "lines_over_printf": (
        "10 million lines to `/dev/null`: `sysout::print`'s time over `printf`'s",
        lambda run: [None],
        lambda run, _: run.time_ratio("lines/dev_null/sysout", "lines/dev_null/printf")),
    "lines_over_minimal": (
        "10 million lines to `/dev/null`: `sysout::print`'s time over the minimal program's",
        lambda run: [None],
        lambda run, _: run.time_ratio("lines/dev_null/sysout", "lines/dev_null/minimal")),
    "mixed_over_floor": (
        "`buffered_syscall_write`, pieces of mixed sizes: time over the floor's",
        lambda run: run.timed_patterns,
        lambda run, p: run.time_ratio(f"mixed/sysout/{p}", f"mixed/floor/{p}")),
    "negative_over_unsigned": (
        "`buffered_syscall_write_i64` of a negative number: time over `_u64` of the same digits",
        lambda run: run.negative_digits,
        lambda run, d: run.time_ratio(f"format/sysout_negative/{d}", f"format/sysout/{d}")),
}
# What a measure's sizes count, where it is not bytes.
UNITS = {"format_over_to_chars": "digits", "format_over_snprintf": "digits",
         "negative_over_unsigned": "digits"}
# Measures whose sizes are sets of values, by the sets' names.
SET_NAMES = {"float_over_to_chars": FLOAT_SETS, "float_over_snprintf": FLOAT_SETS}



def beyond_floor(ns):
    """What a time beyond the floor's says, in words: it may be none, or
    less than none where the floor ran slower."""
    if ns >= 0.005:
        return f"it took {ns:.2f} ns beyond"
    if ns <= -0.005:
        return f"it took {-ns:.2f} ns less than the floor"
    return "it took as long as the floor"

def why_missed(run, measure, size, text):
    """What this run measured that a missed target comes from, in the
    template's words (text: the page's snippets)."""
    say = text.say
    if measure == "time_over_floor":
        s, fl = run.count(f"buffered/sysout/{size}"), run.count(f"buffered/floor/{size}")
        ns_s, ns_f = run.ns(f"buffered/sysout/{size}"), run.ns(f"buffered/floor/{size}")
        if None in (s, fl, ns_s, ns_f):
            return ""
        return say("why_time_over_floor", size=size, unit="byte" if size == 1 else "bytes",
                   ours=f"{s:.0f}", floor=f"{fl:.0f}", beyond=f"{ns_s - ns_f:.2f}",
                   ns_ours=f"{ns_s:.2f}", ns_floor=f"{ns_f:.2f}", tenth=f"{ns_f / 10:.2f}")
    if measure == "time_over_floor_memcpy":
        c = run.copy_over_memcpy(size)
        return "" if c is None else say("why_time_over_floor_memcpy", size=size, ratio=f"{c:.2f}")
    if measure == "strlen_vs_byte_loop":
        s, b = run.ns(f"strlen/sysout/{size}"), run.ns(f"strlen/byte_loop/{size}")
        if None in (s, b):
            return ""
        return say("why_strlen_vs_byte_loop", size=size, ours=f"{size / s:.2f}", loop=f"{size / b:.2f}")
    if measure == "instructions_per_call":
        return say("why_instructions_per_call")
    if measure in ("format_over_to_chars", "format_over_snprintf"):
        other = "to_chars" if measure == "format_over_to_chars" else "snprintf"
        times = {d: (run.ns(f"format/sysout/{d}"), run.ns(f"format/{other}/{d}"))
                 for d in run.timed_digits}
        if any(None in v for v in times.values()):
            return ""
        shown = "; ".join(f"{d} digit{'' if d == 1 else 's'}: {s:.1f} against {o:.1f} ns"
                          for d, (s, o) in times.items())
        why = say("why_format", other=other, shown=shown)
        shorter = [d for d in times if d < size and times[d][1] > times[size][1]]
        if shorter:
            why += " " + say("why_format_noise", other=other, size=size, shorter=shorter[0])
        return why
    if measure in ("float_over_to_chars", "float_over_snprintf"):
        other = "to_chars" if measure == "float_over_to_chars" else "snprintf"
        times = {s: (run.ns(f"float/sysout/{s}"), run.ns(f"float/{other}/{s}")) for s in run.timed_float_sets}
        if any(None in v for v in times.values()):
            return ""
        shown = "; ".join(f"{a:.1f} against {b:.1f} ns on {FLOAT_SETS[s]}" for s, (a, b) in times.items())
        why = say("why_float", other=other, shown=shown)
        # A random double has 16 or 17 significant digits: the integer
        # formatter's time for as many digits is the part of the time that
        # is digits and append, the rest is finding them.
        digits = [d for d in run.timed_digits if 16 <= d <= 17]
        if size == 1 and digits and run.ns(f"format/sysout/{digits[-1]}") is not None:
            u = run.ns(f"format/sysout/{digits[-1]}")
            why += " " + say("why_float_digits", digits=digits[-1], unsigned=f"{u:.1f}",
                             search=f"{times[1][0] - u:.1f}", other=other, other_ns=f"{times[1][1]:.1f}")
        return why
    if measure == "mixed_over_floor":
        ours, fl = run.count(f"mixed/sysout/{size}"), run.count(f"mixed/floor/{size}")
        mo, mf = run.misses.get(f"mixed/sysout/{size}"), run.misses.get(f"mixed/floor/{size}")
        ns_s, ns_f = run.ns(f"mixed/sysout/{size}"), run.ns(f"mixed/floor/{size}")
        fixed = PATTERN_MEAN_SIZE.get(size)
        fs, ff = run.ns(f"buffered/sysout/{fixed}"), run.ns(f"buffered/floor/{fixed}")
        if None in (ours, fl, mo, mf, ns_s, ns_f, fs, ff):
            return ""
        return say("why_mixed_over_floor", size=size, ours=f"{ours:.1f}", misses=f"{mo:.2f}",
                   floor=f"{fl:.1f}", floor_misses=f"{mf:.2f}", beyond=f"{ns_s - ns_f:.2f}",
                   ns_floor=f"{ns_f:.2f}", fixed=fixed, fixed_beyond=beyond_floor(fs - ff))
    if measure == "negative_over_unsigned":
        n, u = run.ns(f"format/sysout_negative/{size}"), run.ns(f"format/sysout/{size}")
        if None in (n, u):
            return ""
        cause = (say("why_negative_spans") if size % 8 == 0
                 else say("why_negative_work", beyond=f"{n - u:.1f}", unsigned=f"{u:.1f}"))
        return say("why_negative_over_unsigned", size=size, negative=f"{n:.1f}",
                   unsigned=f"{u:.1f}", cause=cause)
    if measure in ("lines_over_printf", "lines_over_minimal"):
        t = {w: run.ns(f"lines/dev_null/{w}") for w in ("sysout", "printf", "minimal", "kernel_writes")}
        if None in t.values():
            return ""
        if measure == "lines_over_printf":
            return say("why_lines_over_printf", sysout=f"{t['sysout'] / 1e6:.1f}",
                       printf=f"{t['printf'] / 1e6:.1f}")
        lines = 1e7
        return say("why_lines_over_minimal", sysout=f"{t['sysout'] / 1e6:.1f}",
                   minimal=f"{t['minimal'] / 1e6:.1f}", kernel=f"{t['kernel_writes'] / 1e6:.1f}",
                   per_line=f"{(t['sysout'] - t['kernel_writes']) / lines:.1f}",
                   minimal_per_line=f"{(t['minimal'] - t['kernel_writes']) / lines:.1f}",
                   eight_digits=ns_cell(run.ns("format/sysout/8")),
                   one_digit=ns_cell(run.ns("format/sysout/1")))
    return ""


def judge(run, row):
    """(description, bound text, worst value, size where, met or None)."""
    measure, low, high, op, bound = row
    what, over, value_at = MEASURES[measure]
    named = isinstance(low, str)
    if measure in SET_NAMES:
        sets = [name for s, name in SET_NAMES[measure].items()
                if (low is None or s >= low) and (high is None or s <= high)]
        what = f"{what}, {' and '.join(sets)}"
    elif named:
        what = f"{what}, {low} bytes"
    elif low is not None or high is not None:
        unit = UNITS.get(measure, "bytes")
        one = "byte" if unit == "bytes" else "digit"
        span = (f"{low} {one if low == 1 else unit} and longer" if high is None else
                f"at {low} {one if low == 1 else unit}" if low == high else f"{low} to {high} {unit}")
        what = f"{what}, {span}"
    values = []
    for size in over(run):
        if named and size != low:
            continue
        if not named and size is not None and (
                (low is not None and size < low) or (high is not None and size > high)):
            continue
        v = value_at(run, size)
        if v is not None:
            values.append((v, size))
    if not values:
        return what, f"{SIGN[op]} {bound:g}", None, None, None
    worst = max(values) if op == "<=" else min(values)
    met = {"<=": worst[0] <= bound, ">=": worst[0] >= bound, ">": worst[0] > bound}[op]
    return what, f"{SIGN[op]} {bound:g}", worst[0], worst[1], met


SIGN = {"<=": "≤", ">=": "≥", ">": ">"}


# ---- the page -------------------------------------------------------------

TEMPLATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "benchmarks.md.in")


class Text:
    """The page's template: its body, whose ${name} fields FIELDS fills,
    and its snippets, the sentences that depend on the run's figures."""
    MARK = "<!-- Snippets:"

    def __init__(self, path):
        with open(path) as f:
            whole = f.read()
        body, _, rest = whole.partition(self.MARK)
        self.body = body.rstrip("\n") + "\n"
        self.snippets = {}
        name = None
        for line in rest.splitlines():
            m = re.fullmatch(r"\[(\w+)\]", line)
            if m:
                name = m.group(1)
                self.snippets[name] = []
            elif name:
                self.snippets[name].append(line)
        self.snippets = {k: "\n".join(v).strip("\n") for k, v in self.snippets.items()}

    def say(self, name, **figures):
        return string.Template(self.snippets[name]).substitute(figures)


def fmt(x, digits=2, suffix=""):
    return "—" if x is None else f"{x:.{digits}f}{suffix}"


def ns_cell(x):
    if x is None:
        return "—"
    return f"{x:.0f}" if x >= 100 else f"{x:.2f}" if x < 10 else f"{x:.1f}"


def count_cell(x):
    return "—" if x is None else (f"{x:.0f}" if x >= 100 else f"{x:.1f}")


def table(header, align, rows):
    """A Markdown table: header cells, one alignment mark per column."""
    lines = ["| " + " | ".join(header) + " |", "|" + "|".join(align) + "|"]
    lines += ["| " + " | ".join(str(c) for c in row) + " |" for row in rows]
    return "\n".join(lines)


def instruction_tables(run, text):
    writers = COUNTED_WRITERS
    rows, marked, previous = [], False, {}
    for p in run.counted_pieces:
        cells = []
        for w in writers:
            c = run.count(f"buffered/{w}/{p}")
            cell = count_cell(c)
            # Grown by a quarter or more, at about one instruction per byte
            # added over a span of sizes longer than any size class: a
            # block move that callgrind counts once per byte.
            if c is not None and w in previous and c - previous[w][1] >= c / 4 \
                    and p - previous[w][0] >= 64 \
                    and (c - previous[w][1]) / (p - previous[w][0]) >= 0.5:
                cell += " †"
                marked = True
            if c is not None:
                previous[w] = (p, c)
            cells.append(cell)
        rows.append([p] + cells)
    out = table(["piece (bytes)"] + [f"`{w}`" for w in writers], ["---:"] * (len(writers) + 1), rows)
    if marked:
        out += "\n\n" + text.say("block_move_counted")
    rows = []
    for n in run.counted_lengths:
        ours, loop = run.count(f"strlen/sysout/{n}"), run.count(f"strlen/byte_loop/{n}")
        ratio = loop / ours if ours and loop else None
        rows.append([n, count_cell(ours), count_cell(loop), fmt(ratio, suffix="×"),
                     count_cell(beyond_load_test_and_branch(run, n))])
    out += "\n\n" + table(["length", "`sysout`", "`byte_loop`", "`byte_loop` over `sysout`",
                           "`sysout` beyond one load, test and branch per byte read"], ["---:"] * 5, rows)
    return out


def mixed_counts(run):
    counted = [w for w in MIXED_WRITERS if any(f"mixed/{w}/{p}" in run.c for p in PATTERNS)]
    rows = []
    for p in PATTERNS:
        cells = []
        for w in counted:
            c, m = run.count(f"mixed/{w}/{p}"), run.misses.get(f"mixed/{w}/{p}")
            cells.append("—" if c is None else f"{c:.1f}" + ("" if m is None else f" ({m:.2f})"))
        rows.append([p] + cells)
    return table(["pattern"] + [f"`{w}`" for w in counted], ["---"] + ["---:"] * len(counted), rows)


def target_table(run, rows, text):
    lines = [table(["target", "bound", "measured (worst)", "met"], ["---", "---:", "---:", ":---:"], [])]
    misses = []
    for row in rows:
        what, bound, value, size, met = judge(run, row)
        where = ("" if size is None else f" ({SET_NAMES[row[0]][size]})" if row[0] in SET_NAMES
                 else f" at {size}")
        shown = "not measured" if value is None else f"{value:.2f}{where}" if value % 1 else f"{value:.0f}{where}"
        if met is False:
            by = abs(value / row[4] - 1) * 100
            mark = f"**no**, by {by:.0f} %"
            misses.append(f"- {what}: {shown}, against {bound}. " + why_missed(run, row[0], size, text))
        else:
            mark = "—" if met is None else "yes"
        lines.append(f"| {what} | {bound} | {shown} | {mark} |")
    out = "\n".join(lines)
    if misses:
        out += "\n\n" + text.say("misses") + "\n\n" + "\n".join(misses)
    return out


class Context:
    """What the page says about its run, beside the figures."""
    def __init__(self, context, lib, pinned, pads, load):
        self.context, self.lib, self.pinned, self.pads, self.load = context, lib, pinned, pads, load


def half_spread(values):
    """Half the interquartile range, as a percentage of the median."""
    q = statistics.quantiles(values, n=4)
    return (q[2] - q[0]) / 2 / statistics.median(values) * 100


def string_moves():
    """Whether the processor has fast string moves, on which rep movsb's
    speed depends."""
    try:
        with open("/proc/cpuinfo") as f:
            flags = next((line.split(":", 1)[1].split() for line in f if line.startswith("flags")), [])
    except OSError:
        return "fast string moves unknown"
    found = [f.upper() for f in ("erms", "fsrm") if f in flags]
    return ("fast string moves: " + " and ".join(found)) if found else "no fast string moves (ERMS, FSRM)"


# ---- the fields of the template ---------------------------------------------

def machine(run, ctx, text):
    context = ctx.context
    caches = ", ".join(f"L{c['level']} {c['type'].lower()} {c['size'] // 1024} KiB"
                       for c in context.get("caches", []))
    loads = []
    if ctx.load:
        before, after, rounds = ctx.load
        loads.append(f"load average {before:.2f} before the {rounds} rounds and {after:.2f} after")
    if context.get("load_avg"):
        loads.append(f"{context['load_avg'][0]:.2f} when the other timed cases started")
    spreads = [half_spread(c["rounds"]) for name, c in run.t.items() if len(c.get("rounds", [])) >= 4]
    ratio_spreads = [(hi - lo) / 2 / mid * 100 for p in run.timed_pieces
                     for lo, mid, hi in [run.ratio_spread(f"buffered/sysout/{p}", f"buffered/floor/{p}")
                                         or (0, 0, 0)] if mid]
    spread = ""
    if spreads:
        ratio = (text.say("spread_ratio", median=f"{statistics.median(ratio_spreads):.1f}",
                          worst=f"{max(ratio_spreads):.1f}") if ratio_spreads else "")
        spread = text.say("spread_rounds", median=f"{statistics.median(spreads):.1f}",
                          worst=f"{max(spreads):.1f}", ratio_spread=ratio)
    else:
        cvs = [c["cv"] * 100 for c in run.t.values() if "cv" in c]
        if cvs:
            spread = text.say("spread_repetitions", median=f"{statistics.median(cvs):.1f}",
                              worst=f"{max(cvs):.1f}")
    return text.say("machine", cpu=cpu_model(), cpus=context.get("num_cpus", "?"),
                    caches=f"; caches: {caches}" if caches else "", string_moves=string_moves(),
                    kernel=platform.release(),
                    pinned=f"pinned to CPU {ctx.pinned}" if ctx.pinned is not None else "not pinned",
                    loads=f"; {', '.join(loads)}" if loads else "", spread=spread).rstrip("\n")


def syscall_cost(run, ctx, text):
    w4096 = run.ns("buffered/write/4096")
    if not w4096:
        return ""
    return text.say("syscall_cost", ns=f"{w4096:.0f}", per_byte=f"{w4096 / 4096:.3f}",
                    per_16=f"{w4096 * 16 / 4096:.1f}")


def buffered_times(run, ctx, text):
    names = {"floor_memcpy": "floor + memcpy"}
    return table(["piece (bytes)"] + [names.get(w, f"`{w}`") for w in WRITERS], ["---:"] * (len(WRITERS) + 1),
                 [[p] + [ns_cell(run.ns(f"buffered/{w}/{p}")) for w in WRITERS] for p in run.timed_pieces])


def below(run):
    return [p for p in run.timed_pieces
            if (run.time_ratio(f"buffered/sysout/{p}", f"buffered/floor/{p}") or 2) < 1]


def buffered_ratios(run, ctx, text):
    rows = []
    for p in run.timed_pieces:
        s, fl, fm = (f"buffered/{w}/{p}" for w in ("sysout", "floor", "floor_memcpy"))
        cell = fmt(run.time_ratio(s, fl)) + (" (below the floor)" if p in below(run) else "")
        rows.append([p, cell, fmt(run.time_ratio(s, fm)), fmt(run.copy_over_memcpy(p)),
                     fmt(run.time_ratio(f"buffered/fwrite_unlocked/{p}", s), suffix="×"),
                     fmt(run.time_ratio(f"buffered/fwrite/{p}", s), suffix="×")])
    return table(["piece (bytes)", "`sysout` over the floor", "`sysout` over floor + memcpy",
                  "the copy over `memcpy`", "speed-up over `fwrite_unlocked`", "speed-up over `fwrite`"],
                 ["---:"] * 6, rows)


def below_floor(run, ctx, text):
    sizes = below(run)
    return text.say("below_floor", sizes=", ".join(map(str, sizes))) if sizes else text.say("none_below_floor")


def fwrite_below_floor(run, ctx, text):
    fast = [p for p in run.timed_pieces
            if (run.time_ratio(f"buffered/fwrite/{p}", f"buffered/floor/{p}") or 2) < 1]
    return text.say("fwrite_below_floor", sizes=", ".join(map(str, fast))) if fast else ""


def mixed_table(run, ctx, text):
    names = {"floor_memcpy": "floor + memcpy"}
    rows = []
    for p in PATTERNS:
        s = f"mixed/sysout/{p}"
        rows.append([p] + [ns_cell(run.ns(f"mixed/{w}/{p}")) for w in MIXED_WRITERS]
                    + [fmt(run.time_ratio(s, f"mixed/floor/{p}")), fmt(run.time_ratio(s, f"mixed/floor_memcpy/{p}")),
                       fmt(run.time_ratio(f"mixed/fwrite_unlocked/{p}", s), suffix="×")])
    return table(["pattern"] + [names.get(w, f"`{w}`") + " (ns)" for w in MIXED_WRITERS]
                 + ["`sysout` over the floor", "`sysout` over floor + memcpy", "speed-up over `fwrite_unlocked`"],
                 ["---"] + ["---:"] * (len(MIXED_WRITERS) + 3), rows)


def strlen_table(run, ctx, text):
    rows = []
    for n in run.timed_lengths:
        cells = []
        for s in STRLENS:
            t = run.ns(f"strlen/{s}/{n}")
            cells.append("—" if t is None else f"{ns_cell(t)} ({n / t:.2f} B/ns)" if n else ns_cell(t))
        rows.append([n] + cells + [fmt(run.time_ratio(f"strlen/byte_loop/{n}", f"strlen/sysout/{n}"), suffix="×")])
    return table(["length"] + [f"`{s}`" for s in STRLENS] + ["`sysout` vs `byte_loop`"],
                 ["---:"] * (len(STRLENS) + 2), rows)


def program_table(run, ctx, text):
    program = sorted((name for name in run.t if name.startswith("program/")),
                     key=lambda name: list(LINKS).index(name.split("/")[1]) if name.split("/")[1] in LINKS else 99)
    rows = []
    for name in program:
        _, link, length = name.split("/")
        rows.append([LINKS.get(link, link), run.t[name]["label"], length, ns_cell(run.ns(name)),
                     fmt(run.time_ratio(name, f"program/no_sysout/{length}"), suffix="×")])
    return table(["link", "bound", "length (bytes)", "ns per `std::string`", "time over the one without sysout"],
                 ["---", "---", "---:", "---:", "---:"], rows)


def format_table(run, ctx, text):
    rows = []
    for d in run.timed_digits:
        cells = [ns_cell(run.ns(f"format/{f}/{d}")) for f in FORMATTERS]
        ratios = [fmt(run.time_ratio(f"format/sysout/{d}", f"format/{f}/{d}")) for f in ("to_chars", "snprintf", "fmt")]
        rows.append([d] + cells + ratios)
    return table(["digits"] + [f"`{f}`" for f in FORMATTERS]
                 + ["`sysout` over `to_chars`", "`sysout` over `snprintf`", "`sysout` over `fmt`"],
                 ["---:"] * (len(FORMATTERS) + 4), rows)


def float_table(run, ctx, text):
    rows = []
    for s in run.timed_float_sets:
        cells = [ns_cell(run.ns(f"float/{f}/{s}")) for f in FORMATTERS]
        ratios = [fmt(run.time_ratio(f"float/sysout/{s}", f"float/{f}/{s}")) for f in ("to_chars", "snprintf", "fmt")]
        rows.append([FLOAT_SETS[s]] + cells + ratios)
    return table(["values"] + [f"`{f}` (ns)" for f in FORMATTERS]
                 + ["`sysout` over `to_chars`", "`sysout` over `snprintf`", "`sysout` over `fmt`"],
                 ["---"] + ["---:"] * (len(FORMATTERS) + 3), rows)


def negative_table(run, ctx, text):
    rows = [[d, ns_cell(run.ns(f"format/sysout/{d}")), ns_cell(run.ns(f"format/sysout_negative/{d}")),
             fmt(run.time_ratio(f"format/sysout_negative/{d}", f"format/sysout/{d}"))] for d in run.negative_digits]
    return table(["digits", "`_u64` (ns)", "`_i64`, negative (ns)", "negative over unsigned"], ["---:"] * 4, rows)


def lines_targets(run):
    return [t for t in ("dev_null", "pipe") if any(f"lines/{t}/{w}" in run.t for w in LINE_WRITERS)]


def lines_table(run, ctx, text):
    targets = lines_targets(run)
    rows = []
    for w in LINE_WRITERS:
        times = [run.ns(f"lines/{t}/{w}") for t in targets]
        rows.append([f"`{w}`"] + ["—" if x is None else f"{x / 1e6:.1f}" for x in times]
                    + [fmt(run.time_ratio(f"lines/{t}/{w}", f"lines/{t}/{other}"))
                       for other in ("printf", "minimal", "kernel_writes") for t in targets])
    return table(["writer"] + [f"`{t}` (ms)" for t in targets]
                 + [f"over `{other}`, `{t}`" for other in ("printf", "minimal", "kernel_writes") for t in targets],
                 ["---"] + ["---:"] * (4 * len(targets)), rows)


def lines_headline(run, ctx, text):
    t = {w: run.ns(f"lines/dev_null/{w}") for w in ("sysout", "minimal", "kernel_writes")}
    if None in t.values():
        return ""
    return text.say("lines_headline", sysout=f"{t['sysout'] / 1e6:.1f}", kernel=f"{t['kernel_writes'] / 1e6:.1f}",
                    minimal=f"{t['minimal'] / 1e6:.1f}",
                    over_kernel=fmt(run.time_ratio("lines/dev_null/sysout", "lines/dev_null/kernel_writes")),
                    over_minimal=fmt(run.time_ratio("lines/dev_null/sysout", "lines/dev_null/minimal")),
                    minimal_beyond=f"{(t['minimal'] - t['kernel_writes']) / 1e6:.1f}",
                    sysout_beyond=f"{(t['sysout'] - t['kernel_writes']) / 1e6:.1f}",
                    per_line=f"{(t['sysout'] - t['kernel_writes']) / 1e7:.1f}")


def syscalls(run, ctx, text):
    lines = []
    sc = run.t.get("syscalls/writes_per_MiB_in_100_byte_pieces")
    if sc and "writes_per_MiB" in sc:
        lines.append(text.say("syscalls_records", writes=f"{sc['writes_per_MiB']:.0f}",
                              odd=f"{sc['writes_not_4096']:.0f}"))
    fsize, sec = ctx.lib
    lines.append(text.say("syscalls_library", size=fsize, text=sec.get(".text", 0), data=sec.get(".data", 0),
                          bss=sec.get(".bss", 0)))
    return "\n".join(lines)


# The template's fields, each a function of the run.
FIELDS = {
    "machine": machine,
    "syscall_cost": syscall_cost,
    "buffered_times": buffered_times,
    "buffered_ratios": buffered_ratios,
    "below_floor": below_floor,
    "fwrite_below_floor": fwrite_below_floor,
    "mixed_table": mixed_table,
    "mixed_counts": lambda run, ctx, text: mixed_counts(run),
    "landing_pads": lambda run, ctx, text: text.say("landing_pads") if ctx.pads else "",
    "instruction_tables": lambda run, ctx, text: instruction_tables(run, text),
    "strlen_table": strlen_table,
    "program_table": program_table,
    "format_table": format_table,
    "negative_table": negative_table,
    "float_table": float_table,
    "lines_headline": lines_headline,
    "lines_table": lines_table,
    "syscalls": syscalls,
    "targets": lambda run, ctx, text: target_table(run, TARGETS, text),
}


def page(run, ctx, text):
    filled = string.Template(text.body).substitute({k: f(run, ctx, text) for k, f in FIELDS.items()})
    # A field with nothing to say leaves no run of empty lines behind.
    return re.sub(r"\n{3,}", "\n\n", filled)


def plot(run, svg):
    with tempfile.TemporaryDirectory() as tmp:
        for w in ("sysout", "floor", "floor_memcpy", "fwrite", "fwrite_unlocked"):
            with open(os.path.join(tmp, f"w_{w}.dat"), "w") as f:
                for p in run.timed_pieces:
                    t = run.ns(f"buffered/{w}/{p}")
                    if t:
                        f.write(f"{p} {t}\n")
        for s in STRLENS:
            with open(os.path.join(tmp, f"s_{s}.dat"), "w") as f:
                for n in run.timed_lengths:
                    t = run.ns(f"strlen/{s}/{n}")
                    if t and n:
                        f.write(f"{n} {n / t}\n")
        # gnuplot stops on an empty data file: draw only the curves with points.
        def curves(specs):
            return ", \\\n     ".join(f"'{tmp}/{f}.dat' {style} title '{title}'" for f, style, title in specs
                                      if os.path.getsize(os.path.join(tmp, f"{f}.dat")))
        writers = curves([("w_sysout", "with linespoints lw 2", "buffered\\_syscall\\_write"),
                          ("w_floor", "with lines dt 2 lc rgb '#000000'", "floor (one write per 4096 bytes, no copy)"),
                          ("w_floor_memcpy", "with lines dt 3 lc rgb '#666666'", "floor + memcpy"),
                          ("w_fwrite", "with linespoints", "fwrite"),
                          ("w_fwrite_unlocked", "with linespoints", "fwrite\\_unlocked")])
        strlens = curves([("s_sysout", "with linespoints lw 2", "sysout strlen"),
                          ("s_byte_loop", "with linespoints", "byte loop"),
                          ("s_libc", "with linespoints lc rgb '#999999'", "C library strlen (reads ahead; reference)")])
        script = f"""
set terminal svg size 1100,460 dynamic font 'sans,12' background '#ffffff'
set output '{svg}'
set multiplot layout 1,2
set logscale xy
set format x "%.0s%c"
set grid
set key top left
set title 'Buffered output to /dev/null'
set xlabel 'piece size (bytes)'
set ylabel 'ns per call (median)'
{"plot " + writers if writers else "unset key; plot [1:2][1:10] 1 notitle"}
set title 'strlen'
set xlabel 'string length (bytes)'
set ylabel 'bytes per ns (median)'
set key bottom right
{"plot " + strlens if strlens else "unset key; plot [1:2][1:10] 1 notitle"}
unset multiplot
"""
        subprocess.run(["gnuplot"], input=script, text=True, check=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("timings", nargs="*", help="Google Benchmark JSON files")
    ap.add_argument("--rounds", help="the buffered writers' rounds (sysout_bench --rounds)")
    ap.add_argument("--counts", help="folder of callgrind dumps")
    ap.add_argument("--lib", help="libsysout.so, for its sizes")
    ap.add_argument("--out", help="folder for benchmarks.md and benchmarks.svg")
    ap.add_argument("--pinned", help="the CPU the timed cases ran on")
    ap.add_argument("--print-counts", action="store_true",
                    help="print the instruction tables and their targets, write nothing")
    args = ap.parse_args()

    context, timings = load_timings(args.timings)
    rounds, load = load_rounds(args.rounds)
    timings.update(rounds)
    counts, misses = load_counts(args.counts) if args.counts else ({}, {})
    text = Text(TEMPLATE)
    if args.print_counts:
        run = Run({}, counts, {}, misses)
        print(instruction_tables(run, text))
        print()
        print(mixed_counts(run))
        print()
        print(target_table(run, [r for r in TARGETS if r[0] == "instructions_per_call"], text))
        return
    if not (args.lib and args.out):
        ap.error("--lib and --out are needed to write the page")
    lib = sections(args.lib)
    run = Run(timings, counts, lib[1], misses)
    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.out, "benchmarks.md"), "w") as f:
        ctx = Context(context, lib, args.pinned, landing_pads(args.lib), load)
        f.write(page(run, ctx, text))
    plot(run, os.path.join(args.out, "benchmarks.svg"))


if __name__ == "__main__":
    sys.exit(main())
