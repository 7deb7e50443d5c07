#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Turns the output of bench/run into docs/benchmarks.md (tables, and the
targets met or not) and docs/benchmarks.svg (drawn by gnuplot).

Inputs: the interleaved rounds of the buffered writers
(`sysout_bench --rounds`), Google Benchmark's JSON files from the other
timed runs, the folder of callgrind dumps from
`sysout_bench --count-instructions`, and the library.

The page is a list of sections (SECTIONS, at the end): a new one is a
function from the run to its lines, added there.
Every size on the page is read from those outputs; a case that did not run
(a filter, no valgrind) shows as a dash.
"""
import argparse
import glob
import json
import os
import platform
import re
import statistics
import subprocess
import sys
import tempfile

# The targets, as data. Each row names a measure (see MEASURES), the sizes
# in bytes that it covers (None: no bound on that side), and the bound that
# the measure must stay within. The page shows, for each row, the worst
# value over the sizes that this run measured, marks it met or not, and
# says by how much it misses.
# Instructions per call at 1 to 16 bytes, landing pad included, the caller's
# jump through the PLT not: what the fast path costs with a fill count that
# covers only copied bytes and a compare that cannot wrap.
INSTRUCTION_BUDGET = 22
TARGETS = [
    # measure                       from       to     must be  bound
    ("time_over_floor",                1,       64,    "<=",   1.10),
    ("time_over_floor_memcpy",       256,    65536,    "<=",   1.10),
    ("speedup_over_fwrite_unlocked", 1024,    1024,    ">",    1.0),
    ("strlen_vs_byte_loop",      1048576,  1048576,    ">=",   1.8),
    ("instructions_per_call",          1,       16,    "<=",   INSTRUCTION_BUDGET),
    # sysout/format.h, sizes in digits: a 64-bit decimal appended, against
    # std::to_chars and snprintf with the same append; the program-level
    # case against printf.
    ("format_over_to_chars",           1,       10,    "<=",   1.0),
    ("format_over_to_chars",          20,       20,    "<=",   0.85),
    ("format_over_snprintf",           1,     None,    "<=",   0.25),
    ("lines_over_printf",           None,     None,    "<=",   0.2),
]
# The formatters of sysout/format.h's section, and the writers of its
# program-level case, as the cases name them.
FORMATTERS = ["sysout", "to_chars", "snprintf", "fmt"]
LINE_WRITERS = ["sysout", "printf", "fwrite_unlocked", "write"]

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
    """name -> instructions per call, from the callgrind dumps."""
    counts = {}
    for path in glob.glob(os.path.join(folder, "out.*")):
        label = total = None
        with open(path) as f:
            for line in f:
                if line.startswith(TRIGGER):
                    label = line[len(TRIGGER):].strip()
                elif line.startswith(("summary:", "totals:")) and total is None:
                    total = int(line.split()[1])
        m = re.fullmatch(r"(\S+) calls=(\d+)", label or "")
        if m and total is not None:
            counts[m.group(1)] = total / int(m.group(2))
    return counts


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
    def __init__(self, timings, counts, lib_sections):
        self.t, self.c, self.sections = timings, counts, lib_sections
        # Sizes as the cases named them: timed, counted, and either.
        self.timed_pieces = sizes_of(timings, "buffered")
        self.timed_lengths = sizes_of(timings, "strlen")
        self.timed_digits = sizes_of(timings, "format")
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


def beyond_compare_and_branch(run, n):
    """strlen's instructions at length n beyond one compare and one branch
    per byte read (the terminator's included): entry, exit and loop steps."""
    c = run.count(f"strlen/sysout/{n}")
    return c - 2 * (n + 1) if c is not None else None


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
    "lines_over_printf": (
        "10 million lines to `/dev/null`: `sysout::print`'s time over `printf`'s",
        lambda run: [None],
        lambda run, _: run.time_ratio("lines/dev_null/sysout", "lines/dev_null/printf")),
}
# What a measure's sizes count, where it is not bytes.
UNITS = {"format_over_to_chars": "digits", "format_over_snprintf": "digits"}


def why_missed(run, measure, size):
    """What this run measured that a missed target comes from."""
    if measure == "time_over_floor":
        s, fl = run.count(f"buffered/sysout/{size}"), run.count(f"buffered/floor/{size}")
        ns_s, ns_f = run.ns(f"buffered/sysout/{size}"), run.ns(f"buffered/floor/{size}")
        if None in (s, fl, ns_s, ns_f):
            return ""
        unit = "byte" if size == 1 else "bytes"
        return (f"At {size} {unit} `buffered_syscall_write` ran {s:.0f} instructions a call and the "
                f"floor {fl:.0f}: the difference is the size-class tests and the copy, which the floor "
                f"does not do. They took {ns_s - ns_f:.2f} ns a call ({ns_s:.2f} against {ns_f:.2f} ns), "
                f"where a tenth of the floor's time is {ns_f / 10:.2f} ns.")
    if measure == "time_over_floor_memcpy":
        c = run.copy_over_memcpy(size)
        return "" if c is None else (f"At {size} bytes the copy took {c:.2f} times as long as `memcpy`'s "
                                     "(each one's time beyond the floor's).")
    if measure == "strlen_vs_byte_loop":
        s, b = run.ns(f"strlen/sysout/{size}"), run.ns(f"strlen/byte_loop/{size}")
        if None in (s, b):
            return ""
        return (f"At {size} bytes `strlen` read {size / s:.2f} bytes per ns and the byte loop "
                f"{size / b:.2f}; both read one byte per compare and branch.")
    if measure == "instructions_per_call":
        return "See the instruction table above."
    if measure in ("format_over_to_chars", "format_over_snprintf"):
        other = "to_chars" if measure == "format_over_to_chars" else "snprintf"
        times = {d: (run.ns(f"format/sysout/{d}"), run.ns(f"format/{other}/{d}"))
                 for d in run.timed_digits}
        if any(None in v for v in times.values()):
            return ""
        shown = "; ".join(f"{d} digit{'' if d == 1 else 's'}: {s:.1f} against {o:.1f} ns" for d, (s, o) in times.items())
        why = f"In this run `buffered_syscall_write_u64` and `{other}` with the append took {shown}."
        shorter = [d for d in times if d < size and times[d][1] > times[size][1]]
        if shorter:
            why += (f" `{other}` ran faster at {size} digits than at {shorter[0]}, which the longer "
                    "number does not explain: the load of the run (above) moved its time.")
        return why
    return ""


def judge(run, row):
    """(description, bound text, worst value, size where, met or None)."""
    measure, low, high, op, bound = row
    what, over, value_at = MEASURES[measure]
    if low is not None or high is not None:
        unit = UNITS.get(measure, "bytes")
        one = "byte" if unit == "bytes" else "digit"
        span = (f"{low} {one if low == 1 else unit} and longer" if high is None else
                f"at {low} {one if low == 1 else unit}" if low == high else f"{low} to {high} {unit}")
        what = f"{what}, {span}"
    values = []
    for size in over(run):
        if size is not None and ((low is not None and size < low) or (high is not None and size > high)):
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

def fmt(x, digits=2, suffix=""):
    return "—" if x is None else f"{x:.{digits}f}{suffix}"


def ns_cell(x):
    if x is None:
        return "—"
    return f"{x:.0f}" if x >= 100 else f"{x:.2f}" if x < 10 else f"{x:.1f}"


def count_cell(x):
    return "—" if x is None else (f"{x:.0f}" if x >= 100 else f"{x:.1f}")


def instruction_tables(run):
    lines = []
    add = lines.append
    writers = COUNTED_WRITERS
    add("| piece (bytes) | " + " | ".join(f"`{w}`" for w in writers) + " |")
    add("|---:|" + "---:|" * len(writers))
    marked = False
    previous = {}
    for p in run.counted_pieces:
        cells = []
        for w in writers:
            c = run.count(f"buffered/{w}/{p}")
            cell = count_cell(c)
            # Grown by a quarter or more, at about one instruction per byte
            # added: a block move that callgrind counts once per byte.
            if c is not None and w in previous and c - previous[w][1] >= c / 4 \
                    and (c - previous[w][1]) / (p - previous[w][0]) >= 0.5:
                cell += " †"
                marked = True
            if c is not None:
                previous[w] = (p, c)
            cells.append(cell)
        add(f"| {p} | " + " | ".join(cells) + " |")
    if marked:
        add("")
        add("† About one instruction more per byte than at the size before: callgrind counts a "
            "`rep movsb` (the block move that `buffered_syscall_write` uses for long runs, and the "
            "C library's `memcpy` above its own threshold) once per byte moved, so these cells "
            "count bytes moved rather than work done. Judge the long pieces by time.")
    add("")
    add("| length | `sysout` | `byte_loop` | `byte_loop` over `sysout` | `sysout` beyond one compare "
        "and branch per byte read |")
    add("|---:|---:|---:|---:|---:|")
    for n in run.counted_lengths:
        ours, loop = run.count(f"strlen/sysout/{n}"), run.count(f"strlen/byte_loop/{n}")
        ratio = loop / ours if ours and loop else None
        add(f"| {n} | {count_cell(ours)} | {count_cell(loop)} | {fmt(ratio, suffix='×')} | "
            f"{count_cell(beyond_compare_and_branch(run, n))} |")
    return lines


def target_table(run, rows):
    lines = ["| target | bound | measured (worst) | met |", "|---|---:|---:|:---:|"]
    misses = []
    for row in rows:
        what, bound, value, size, met = judge(run, row)
        where = f" at {size}" if size is not None else ""
        shown = "not measured" if value is None else f"{value:.2f}{where}" if value % 1 else f"{value:.0f}{where}"
        if met is False:
            by = abs(value / row[4] - 1) * 100
            mark = f"**no**, by {by:.0f} %"
            misses.append(f"- {what}: {shown}, against {bound}. " + why_missed(run, row[0], size))
        else:
            mark = "—" if met is None else "yes"
        lines.append(f"| {what} | {bound} | {shown} | {mark} |")
    if misses:
        lines += ["", "Where a target is missed, from this run's own figures:", ""] + misses
    return lines


class Context:
    """What the page says about its run, beside the figures."""
    def __init__(self, context, lib, pinned, pads, load):
        self.context, self.lib, self.pinned, self.pads, self.load = context, lib, pinned, pads, load


def header_section(run, ctx):
    lines = []
    add = lines.append
    add("# Benchmarks")
    add("")
    add("Generated by `bench/run`; every figure below is from one run of it. The buffered writers "
        "ran side by side in interleaved rounds: each round timed a batch of every case, in a fresh "
        "random order, and each ratio is the median of its ratios round by round. The other timed "
        "cases are medians of Google Benchmark's interleaved repetitions. The instruction counts come "
        "from the same cases run under `valgrind --tool=callgrind`: they count user-space "
        "instructions only, and do not depend on how busy the machine was.")
    add("")
    context = ctx.context
    caches = ", ".join(f"L{c['level']} {c['type'].lower()} {c['size'] // 1024} KiB"
                       for c in context.get("caches", []))
    add(f"- CPU: {cpu_model()}, {context.get('num_cpus', '?')} logical CPUs"
        + (f"; caches: {caches}" if caches else "") + f"; {string_moves()}.")
    add(f"- Kernel: {platform.release()}; the library and the benchmarks built in Release.")
    pin = f"pinned to CPU {ctx.pinned}" if ctx.pinned is not None else "not pinned"
    loads = []
    if ctx.load:
        before, after, rounds = ctx.load
        loads.append(f"load average {before:.2f} before the {rounds} rounds and {after:.2f} after")
    if context.get("load_avg"):
        loads.append(f"{context['load_avg'][0]:.2f} when the other timed cases started")
    add(f"- Timed cases {pin}" + (f"; {', '.join(loads)}" if loads else "") + ".")
    spreads = [half_spread(c["rounds"]) for name, c in run.t.items() if len(c.get("rounds", [])) >= 4]
    ratio_spreads = [(hi - lo) / 2 / mid * 100 for p in run.timed_pieces
                     for lo, mid, hi in [run.ratio_spread(f"buffered/sysout/{p}", f"buffered/floor/{p}")
                                         or (0, 0, 0)] if mid]
    if spreads:
        add(f"- Spread: the middle half of one case's rounds lay within ±{statistics.median(spreads):.1f} % "
            f"of its median in the median case, and within ±{max(spreads):.1f} % at worst"
            + (f"; that of `sysout`'s time over the floor's, round by round, within "
               f"±{statistics.median(ratio_spreads):.1f} % of its median in the median case and "
               f"±{max(ratio_spreads):.1f} % at worst" if ratio_spreads else "")
            + ". A ratio closer to its bound than that may fall on either side of it in another run.")
    else:
        cvs = [c["cv"] * 100 for c in run.t.values() if "cv" in c]
        if cvs:
            add(f"- Spread: the repetitions of one case differed by {statistics.median(cvs):.1f} % in the "
                f"median case and by up to {max(cvs):.1f} % (coefficient of variation).")
    add("")
    add("![ns per call against piece size, and strlen bytes per ns against length](benchmarks.svg)")
    add("")
    return lines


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


def buffered_section(run, ctx):
    lines = []
    add = lines.append
    add("## Buffered output to /dev/null")
    add("")
    w4096 = run.ns("buffered/write/4096")
    add("`fwrite` and `fwrite_unlocked` write to a fully buffered stream with a 4096-byte buffer. The "
        "**floor** (`bench/floor.cpp`) is a writer bound by the same rule as `buffered_syscall_write`, "
        "one `write(2)` of exactly 4096 bytes per 4096 bytes taken, that does nothing else: it takes "
        "the same three arguments and keeps the same count, and copies nothing. It is a shared library "
        "of its own, built with the library's flag sets, called through the PLT and entered on a "
        "landing pad, as `buffered_syscall_write` is. **floor + memcpy** is the floor with the C "
        "library's `memcpy` of the same bytes into a block of 4096 bytes at the fill the buffer would "
        "have: the same rule with the copy done at the C library's speed. `write` is one `write(2)` "
        "per piece, for scale. Each piece comes from a source span that holds about 64 pieces, and "
        "starts 67 bytes after the end of the last, so that the runs go over every alignment of the "
        "source and every distance between the source and the buffer modulo a page.")
    if w4096:
        add("")
        add(f"In this run one `write(2)` of 4096 bytes to /dev/null took {w4096:.0f} ns, so every "
            f"writer under the rule paid {w4096 / 4096:.3f} ns per byte for its system calls alone, "
            f"{w4096 * 16 / 4096:.1f} ns on a 16-byte piece.")
    add("")
    add("Nanoseconds per call (median of the rounds):")
    add("")
    names = {"floor_memcpy": "floor + memcpy"}
    add("| piece (bytes) | " + " | ".join(f"`{w}`" if w not in names else names[w] for w in WRITERS) + " |")
    add("|---:|" + "---:|" * len(WRITERS))
    for p in run.timed_pieces:
        add(f"| {p} | " + " | ".join(ns_cell(run.ns(f"buffered/{w}/{p}")) for w in WRITERS) + " |")
    add("")
    add("Ratios, each the median of the ratios round by round. The copy's column is `sysout`'s time "
        "beyond the floor's over floor + memcpy's beyond the floor's: its copy against `memcpy`.")
    add("")
    add("| piece (bytes) | `sysout` over the floor | `sysout` over floor + memcpy | the copy over "
        "`memcpy` | speed-up over `fwrite_unlocked` | speed-up over `fwrite` |")
    add("|---:|---:|---:|---:|---:|---:|")
    below = []
    for p in run.timed_pieces:
        s, fl, fm = (f"buffered/{w}/{p}" for w in ("sysout", "floor", "floor_memcpy"))
        over_floor = run.time_ratio(s, fl)
        cell = fmt(over_floor)
        if over_floor is not None and over_floor < 1:
            below.append(p)
            cell += " (below the floor)"
        add(f"| {p} | {cell} | {fmt(run.time_ratio(s, fm))} | {fmt(run.copy_over_memcpy(p))} | "
            f"{fmt(run.time_ratio(f'buffered/fwrite_unlocked/{p}', s), suffix='×')} | "
            f"{fmt(run.time_ratio(f'buffered/fwrite/{p}', s), suffix='×')} |")
    add("")
    if below:
        add(f"At {', '.join(map(str, below))} bytes `buffered_syscall_write` took less time than the "
            "floor. The floor is not a bound in time there, only in work: the ratio says by how much "
            "less, and nothing more.")
    else:
        add("At no piece size did `buffered_syscall_write` take less time than the floor.")
    fast = [p for p in run.timed_pieces
            if (run.time_ratio(f"buffered/fwrite/{p}", f"buffered/floor/{p}") or 2) < 1]
    if fast:
        add("")
        add(f"At {', '.join(map(str, fast))} bytes `fwrite` took less time than the floor, which makes "
            "one `write(2)` per 4096 bytes: `fwrite` is not bound to that rule.")
    add("")
    return lines


def instructions_section(run, ctx):
    lines = []
    add = lines.append
    add("## Instructions per call")
    add("")
    add("Counted by callgrind over whole buffers (each run's flushes are shared out over its calls), "
        "from the measured function's first instruction to its return, calls inside it included: the "
        "caller's jump through the PLT is not counted, and the kernel's side of a system call is not "
        "either. The floor shows what the rule itself costs.")
    if ctx.pads:
        add("")
        add("The library and the floor are marked for indirect-branch tracking (`IBT`), so each of their "
            "exported functions starts with an `endbr64` landing pad: one instruction of every count in "
            "the `sysout` and `floor` columns, executed as a no-op.")
    add("")
    lines.extend(instruction_tables(run))
    add("")
    return lines


def strlen_section(run, ctx):
    lines = []
    add = lines.append
    add("## strlen")
    add("")
    add("Nanoseconds per call (and bytes per ns). `byte_loop` is `while (s[n]) n++;`, kept a loop. "
        "The C library's `strlen` is shown for reference only: it is not bound, as this library's is, "
        "to read nothing past the terminator.")
    add("")
    add("| length | " + " | ".join(f"`{s}`" for s in STRLENS) + " | `sysout` vs `byte_loop` |")
    add("|---:|" + "---:|" * (len(STRLENS) + 1))
    for n in run.timed_lengths:
        cells = []
        for s in STRLENS:
            t = run.ns(f"strlen/{s}/{n}")
            cells.append("—" if t is None else f"{ns_cell(t)} ({n / t:.2f} B/ns)" if n else ns_cell(t))
        add(f"| {n} | " + " | ".join(cells) + f" | {fmt(run.time_ratio(f'strlen/byte_loop/{n}', f'strlen/sysout/{n}'), suffix='×')} |")
    add("")
    return lines


def program_section(run, ctx):
    program = sorted((name for name in run.t if name.startswith("program/")),
                     key=lambda name: list(LINKS).index(name.split("/")[1]) if name.split("/")[1] in LINKS else 99)
    if not program:
        return []
    lines = []
    add = lines.append
    add("## The exported strlen in a program")
    add("")
    add("The library exports `strlen`, so in a program linked with `-lsysout` the loader binds the "
        "program's calls of `strlen`, and those of `libstdc++` and `libgcc_s`, to whichever "
        "library it searches first. One program, linked three ways, builds a `std::string` from a "
        "C string; it reports which library its `strlen` and `syscall_write` came from.")
    add("")
    add("| link | bound | length (bytes) | ns per `std::string` | time over the one without sysout |")
    add("|---|---|---:|---:|---:|")
    for name in program:
        _, link, length = name.split("/")
        base = f"program/no_sysout/{length}"
        add(f"| {LINKS.get(link, link)} | {run.t[name]['label']} | {length} | {ns_cell(run.ns(name))} | "
            f"{fmt(run.time_ratio(name, base), suffix='×')} |")
    add("")
    return lines


def format_section(run, ctx):
    lines = []
    add = lines.append
    if run.timed_digits:
        add("## Formatting: sysout/format.h")
        add("")
        add("One 64-bit value of each length appended to the buffer, which goes to `/dev/null`: through "
            "`buffered_syscall_write_u64`, and formatted into an array by `std::to_chars`, `snprintf` "
            "or `fmt::format_to` (Debian's `libfmt-dev`), then appended with `buffered_syscall_write`. "
            "Each case cycles through 16 values of its length.")
        add("")
        add("| digits | " + " | ".join(f"`{f}`" for f in FORMATTERS)
            + " | `sysout` over `to_chars` | `sysout` over `snprintf` | `sysout` over `fmt` |")
        add("|---:|" + "---:|" * (len(FORMATTERS) + 3))
        for d in run.timed_digits:
            cells = [ns_cell(run.ns(f"format/{f}/{d}")) for f in FORMATTERS]
            ratios = [fmt(run.time_ratio(f"format/sysout/{d}", f"format/{f}/{d}"))
                      for f in ("to_chars", "snprintf", "fmt")]
            add(f"| {d} | " + " | ".join(cells + ratios) + " |")
        add("")
    targets = [t for t in ("dev_null", "pipe") if any(f"lines/{t}/{w}" in run.t for w in LINE_WRITERS)]
    if targets:
        add("### 10 million lines")
        add("")
        add("A forked child writes `line 0` to `line 9999999` to its standard output, `/dev/null` or a "
            "pipe that the benchmark drains: `sysout::print(1, \"line \", i, '\\n')`, `printf(\"line %d\\n\", i)`, "
            "`fwrite_unlocked` of a line made with `std::to_chars`, and one `write(2)` per such line. "
            "Time for the whole run, from `fork` to `waitpid`.")
        add("")
        add("| writer | " + " | ".join(f"`{t}` (ms)" for t in targets) + " | "
            + " | ".join(f"over `printf`, `{t}`" for t in targets) + " |")
        add("|---|" + "---:|" * (2 * len(targets)))
        for w in LINE_WRITERS:
            times = [run.ns(f"lines/{t}/{w}") for t in targets]
            cells = ["—" if x is None else f"{x / 1e6:.1f}" for x in times]
            ratios = [fmt(run.time_ratio(f"lines/{t}/{w}", f"lines/{t}/printf")) for t in targets]
            add(f"| `{w}` | " + " | ".join(cells + ratios) + " |")
        add("")
    return lines


def syscalls_section(run, ctx):
    lines = []
    add = lines.append
    add("## System calls and memory")
    add("")
    sc = run.t.get("syscalls/writes_per_MiB_in_100_byte_pieces")
    if sc and "writes_per_MiB" in sc:
        add(f"- One MiB written in 100-byte pieces, counted by the kernel as records on a `SOCK_SEQPACKET` "
            f"socket: {sc['writes_per_MiB']:.0f} writes per MiB, {sc['writes_not_4096']:.0f} of them not 4096 bytes.")
    fsize, sec = ctx.lib
    add(f"- `libsysout.so`: {fsize} bytes on disk; `.text` {sec.get('.text', 0)} bytes; `.data` "
        f"{sec.get('.data', 0)} bytes; `.bss` {sec.get('.bss', 0)} bytes (the 4096-byte buffer and its "
        "fill count, aligned). It allocates nothing: it has no undefined symbols, so it cannot call an "
        "allocator.")
    add("")
    return lines


def targets_section(run, ctx):
    lines = ["## Targets", "",
             "The worst value over the sizes measured in this run, against each target of "
             "`bench/report.py`.", ""]
    lines.extend(target_table(run, TARGETS))
    lines.append("")
    return lines


# The page, section by section.
SECTIONS = [header_section, buffered_section, instructions_section, strlen_section,
            program_section, format_section, syscalls_section, targets_section]


def page(run, ctx):
    return [line for section in SECTIONS for line in section(run, ctx)]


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
    counts = load_counts(args.counts) if args.counts else {}
    if args.print_counts:
        run = Run({}, counts, {})
        print("\n".join(instruction_tables(run)))
        print()
        print("\n".join(target_table(run, [r for r in TARGETS if r[0] == "instructions_per_call"])))
        return
    if not (args.lib and args.out):
        ap.error("--lib and --out are needed to write the page")
    lib = sections(args.lib)
    run = Run(timings, counts, lib[1])
    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.out, "benchmarks.md"), "w") as f:
        ctx = Context(context, lib, args.pinned, landing_pads(args.lib), load)
        f.write("\n".join(page(run, ctx)))
    plot(run, os.path.join(args.out, "benchmarks.svg"))


if __name__ == "__main__":
    sys.exit(main())
