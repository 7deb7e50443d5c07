# SPDX-License-Identifier: MIT
"""Checks of the built files of any processor, run on the host.

    check_files.py ROLE FILE --machine N --class 32|64 --data le|be
                   [--expects WORD...] --objdump PROGRAM [--nm PROGRAM] [--ar PROGRAM]
                   [--same-loader-as PROGRAM]

ROLE is what FILE is: library (libsysout.so), archive (libsysout.a), demo
(sysout-demo) or static-demo (sysout-demo-static). The ELF files are read
with pyelftools, the archive's index with nm and its members with ar, and
the first instruction of each function with objdump, which knows every
processor's instructions. Each check prints one line; the last line counts
them, and any failure makes the exit status 1.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

from elftools.elf.constants import P_FLAGS
from elftools.elf.elffile import ELFFile
from elftools.elf.enums import ENUM_E_MACHINE

EXPORTS = {"syscall_write", "syscall_exit", "buffered_syscall_write",
           "buffered_syscall_flush", "strlen"}

# What position-independent code refers to without a library providing it:
# names that the linker defines in every link (i386's GOT, mips o32's
# _gp_disp, ppc64's TOC base), and the register save and restore helpers
# below. An archive member may name these; nothing else.
LINKER_DEFINED = {"_GLOBAL_OFFSET_TABLE_", "_gp_disp", ".TOC.", "__gnu_local_gp"}
# The register save and restore helpers that GCC calls at -Os, by the
# expects word of the rows that have them (cmake/processors.txt says where
# each comes from).
REGISTER_HELPERS = {
    "regsave-linker": re.compile(r"^_(save|rest)(gpr|fpr)[01]_\d+$"),
    "regsave-libgcc": re.compile(r"^_(save|rest)(gpr|fpr)_\d+(_x|_t)?$"),
}

# i386's and sparc's program-counter thunks: hidden functions that each object carries
# in its own section group, so that a link keeps one copy and no program's
# name can clash with them.
COMPILER_THUNK = re.compile(r"^__(x86\.|sparc_)get_pc_thunk\.")

# Sections and dynamic tags of code run at load or at exit, of an embedded
# name, of symbol versions and of relocations in code or of a search path.
LOAD_TIME_SECTIONS = {".init", ".fini", ".init_array", ".fini_array", ".ctors", ".dtors",
                      ".preinit_array"}
VERSION_SECTIONS = {".gnu.version", ".gnu.version_d", ".gnu.version_r"}
FORBIDDEN_TAGS = {"DT_SONAME", "DT_INIT", "DT_FINI", "DT_INIT_ARRAY", "DT_FINI_ARRAY",
                  "DT_PREINIT_ARRAY", "DT_VERSYM", "DT_VERDEF", "DT_VERNEED", "DT_TEXTREL",
                  "DT_RPATH", "DT_RUNPATH"}

# The control-flow marks: the feature property that the linker keeps only
# when every input has it, its bits, and the instructions that an indirect
# call may land on (the first instruction of every function).
MARKS = {
    "ibt shstk": ("GNU_PROPERTY_X86_FEATURE_1_AND", 0xc0000002, 0x1 | 0x2, {"endbr64"}),
    # paciasp signs the return address, and is a landing pad of its own.
    # Both are hints, which llvm-objdump shows as such: bti c is hint #34,
    # paciasp hint #25.
    "bti pac": ("GNU_PROPERTY_AARCH64_FEATURE_1_AND", 0xc0000000, 0x1 | 0x2,
                {"bti c", "paciasp", "hint #0x22", "hint #25"}),
}

DF_TEXTREL, DF_BIND_NOW, DF_1_NOW = 0x4, 0x8, 0x1


class Checks:
    """Runs named checks and counts them; a check fails by returning a
    list of what is wrong."""

    def __init__(self):
        self.passed = self.failed = 0

    def run(self, name, check, *args):
        try:
            problems = check(*args)
        except Exception as e:  # a file that cannot be read fails its checks
            problems = [f"{type(e).__name__}: {e}"]
        if problems:
            self.failed += 1
            print(f"FAIL {name}")
            for p in problems:
                print(f"     {p}")
        else:
            self.passed += 1
            print(f"ok   {name}")


def machine_number(elf):
    m = elf["e_machine"]
    return ENUM_E_MACHINE.get(m, m) if isinstance(m, str) else m


def sections(elf):
    return {s.name for s in elf.iter_sections()}


def segments(elf, p_type):
    return [s for s in elf.iter_segments() if s["p_type"] == p_type or
            s.header["p_type"] == p_type]


def dynamic_tags(elf):
    dyn = elf.get_section_by_name(".dynamic")
    return {} if dyn is None else {t.entry.d_tag: t.entry.d_val for t in dyn.iter_tags()}


def gnu_properties(elf):
    props = {}
    for s in elf.iter_sections():
        if s["sh_type"] != "SHT_NOTE":
            continue
        for note in s.iter_notes():
            if note["n_type"] == "NT_GNU_PROPERTY_TYPE_0":
                for p in note["n_desc"]:
                    # pyelftools decodes the x86 property; others come as bytes.
                    data = p["pr_data"]
                    if isinstance(data, bytes):
                        data = int.from_bytes(data[:4], "little" if elf.little_endian else "big")
                    props[p["pr_type"]] = data
    return props


def run_tool(args, **kwargs):
    """Runs a binutils program in the C locale, whose messages and headers
    (nm's "Archive index:") are the ones read here."""
    env = dict(os.environ, LC_ALL="C")
    return subprocess.run(args, check=True, env=env, **kwargs)


def first_instructions(objdump, path):
    """The first instruction of every function that objdump shows, by name."""
    out = run_tool([objdump, "-d", "--no-show-raw-insn", path],
                   capture_output=True, text=True).stdout
    first, name = {}, None
    for line in out.splitlines():
        header = re.match(r"^[0-9a-f]+ <(.+)>:$", line)
        if header:
            name = header.group(1)
            continue
        insn = re.match(r"^\s+[0-9a-f]+:\s+(.+?)\s*$", line)
        if insn and name is not None:
            first[name] = re.sub(r"\s+", " ", insn.group(1))
            name = None
    return first


# --- x32: every argument register zero-extended at each system call. ---
#
# The x32 calling convention leaves bits 32-63 of a 32-bit argument
# undefined, and the kernel reads all 64: before each syscall instruction
# edi, esi and edx (edi alone for the exit) must have been written by an
# instruction that clears the upper half, and by nothing since that could
# set it. Each function is read straight, from its start, with the upper
# half of every register tracked: cleared by any write of its 32-bit form,
# kept by an 8- or 16-bit write and by a 64-bit move from a cleared one,
# and unknown after anything else, a call, or at the function's start.

X86_BASES = ["ax", "bx", "cx", "dx", "si", "di", "bp", "sp"] + [f"r{n}" for n in range(8, 16)]


def x86_register(name):
    """A register's 64-bit form and its width in bits, or None."""
    for base in X86_BASES:
        if base.startswith("r"):
            forms = {base: 64, base + "d": 32, base + "w": 16, base + "b": 8}
        else:
            forms = {"r" + base: 64, "e" + base: 32, base: 16, base[0] + "l": 8,
                     base + "l": 8, base[0] + "h": 8}
        if name in forms:
            return (base, forms[name])
    return None


def operands(text):
    """The operands of an AT&T instruction, split at commas outside parentheses."""
    parts, depth, current = [], 0, ""
    for c in text:
        depth += c == "("
        depth -= c == ")"
        if c == "," and depth == 0:
            parts.append(current.strip())
            current = ""
        else:
            current += c
    return parts + [current.strip()] if current.strip() else parts


READS_ONLY = re.compile(r"^(cmp|test|bt|push|j|nop|endbr|ret|ud2|hlt|cs|ds|data16|xchg %ax,%ax)")
# Writes that name no register: the sign extensions into edx, rdx and rax.
IMPLICIT_WRITES = {"cltd": ("dx", True), "cqto": ("dx", False), "cltq": ("ax", False)}
SYSCALL_ARGUMENTS = {"syscall_exit": ["di"]}  # any other function: write(2)'s three


def unextended_arguments(objdump, path):
    out = subprocess.run([objdump, "-d", "--no-show-raw-insn", path], check=True,
                         capture_output=True, text=True).stdout
    problems, name, cleared, syscalls = [], None, set(), 0
    for line in out.splitlines():
        header = re.match(r"^[0-9a-f]+ <(.+)>:$", line)
        if header:
            name, cleared = header.group(1), set()
            continue
        insn = re.match(r"^\s+([0-9a-f]+):\s+(\S+)\s*(.*?)\s*$", line)
        if not insn or name is None:
            continue
        address, mnemonic, args = insn.groups()
        args = args.split("#")[0].strip()  # objdump's note of the address
        if mnemonic == "syscall":
            syscalls += 1
            needed = SYSCALL_ARGUMENTS.get(name, ["di", "si", "dx"])
            loose = [f"e{r}" for r in needed if r not in cleared]
            if loose:
                problems.append(f"{name}+{address}: syscall with {', '.join(loose)} "
                                "not zero-extended")
            cleared -= {"cx", "r11", "ax"}
            continue
        if mnemonic.startswith(("call", "rep", "addr32")):
            cleared = set()
            continue
        if mnemonic in IMPLICIT_WRITES:
            base, clears = IMPLICIT_WRITES[mnemonic]
            cleared.add(base) if clears else cleared.discard(base)
            continue
        if READS_ONLY.match(mnemonic) or not args:
            continue
        ops = operands(args)
        target = x86_register(ops[-1].lstrip("%")) if ops[-1].startswith("%") else None
        if target is None:
            continue
        base, width = target
        source = x86_register(ops[0].lstrip("%")) if ops[0].startswith("%") else None
        if width == 32:
            cleared.add(base)
        elif width == 64 and mnemonic == "mov" and len(ops) == 2 and source and \
                source[1] == 64 and source[0] in cleared:
            cleared.add(base)
        elif width == 64:
            cleared.discard(base)
    if syscalls == 0:
        problems.append("no syscall instruction found")
    return problems


class Expect:
    def __init__(self, args):
        self.machine, self.elfclass, self.data = args.machine, args.elfclass, args.data
        self.words = set(args.expects)
        marks = [k for k in MARKS if set(k.split()) <= self.words]
        self.marks = MARKS[marks[0]] if marks else None
        self.objdump = args.objdump
        self.helpers = [h for w, h in REGISTER_HELPERS.items() if w in self.words]

    def register_helper(self, name):
        return any(h.match(name) for h in self.helpers)

    def header(self, elf, e_type):
        got = (elf["e_type"], machine_number(elf), elf.elfclass,
               "le" if elf.little_endian else "be")
        want = (e_type, self.machine, self.elfclass, self.data)
        return [] if got == want else [f"(type, machine, class, byte order) is {got}, not {want}"]

    def has_marks(self, elf):
        if self.marks is None:
            return []
        name, number, bits, _ = self.marks
        props = gnu_properties(elf)
        value = props.get(name, props.get(number))
        if value is None:
            return [f"no {name} property"]
        return [] if value & bits == bits else [f"{name} is {value:#x}: lacks some of {bits:#x}"]

    def landing_pads(self, path, functions):
        if self.marks is None:
            return []
        pads = self.marks[3]
        first = first_instructions(self.objdump, path)
        return [f"{f} starts with {first.get(f)!r}, not a landing pad ({', '.join(sorted(pads))})"
                for f in sorted(functions) if first.get(f) not in pads]


def global_functions(symbols):
    """Defined non-local symbols, and the problems of any that is not a
    plain exported function."""
    names, problems = [], []
    for sym in symbols:
        if sym["st_shndx"] == "SHN_UNDEF" or sym["st_info"]["bind"] == "STB_LOCAL":
            continue
        names.append(sym.name)
        kind = (sym["st_info"]["type"], sym["st_info"]["bind"], sym["st_other"]["visibility"])
        if kind != ("STT_FUNC", "STB_GLOBAL", "STV_DEFAULT"):
            problems.append(f"{sym.name} is {kind}, not a default-visibility global function")
    return names, problems


def exactly_the_exports(names):
    problems = []
    if len(names) != len(set(names)):
        problems.append(f"a name defined twice: {sorted(names)}")
    if set(names) != EXPORTS:
        missing, extra = EXPORTS - set(names), set(names) - EXPORTS
        problems.append(f"missing {sorted(missing)}, extra {sorted(extra)}")
    return problems


# --- The shared library. ---

def check_library(checks, path, expect):
    elf = ELFFile(open(path, "rb"))
    dynsym = elf.get_section_by_name(".dynsym")
    symbols = list(dynsym.iter_symbols())[1:]
    tags = dynamic_tags(elf)

    checks.run("library: a shared object of this processor, with no interpreter",
               lambda: expect.header(elf, "ET_DYN") +
               (["PT_INTERP"] if segments(elf, "PT_INTERP") else []))

    def exports():
        names, problems = global_functions(symbols)
        return problems + exactly_the_exports(names)
    checks.run("library: exports exactly the five functions", exports)

    def needs_nothing():
        dyn = elf.get_section_by_name(".dynamic")
        needed = [t.needed for t in dyn.iter_tags() if t.entry.d_tag == "DT_NEEDED"]
        undefined = [s.name for s in symbols if s["st_shndx"] == "SHN_UNDEF"]
        return ([f"NEEDED {needed}"] if needed else []) + \
               ([f"undefined {undefined}"] if undefined else [])
    checks.run("library: needs no library and leaves nothing undefined", needs_nothing)

    def nothing_at_load():
        return [f"{t}" for t in sorted(FORBIDDEN_TAGS & tags.keys())] + \
               [f"section {s}" for s in sorted((LOAD_TIME_SECTIONS | VERSION_SECTIONS) & sections(elf))]
    checks.run("library: no name, no versions, no code at load, no TEXTREL", nothing_at_load)

    # The flush inside buffered_syscall_write is a call of the exported
    # name, so it alone binds through the symbol table. Any other name
    # would be a call that a compiler slipped in (a memcpy, strlen calling
    # strlen).
    def relocated():
        names = set()
        for s in elf.iter_sections():
            if s["sh_type"] in ("SHT_REL", "SHT_RELA") and s["sh_link"]:
                table = elf.get_section(s["sh_link"])
                for r in s.iter_relocations():
                    if r["r_info_sym"]:
                        names.add(table.get_symbol(r["r_info_sym"]).name)
        # mips binds calls to global names through its GOT, without a
        # relocation: each dynamic symbol from DT_MIPS_GOTSYM on has an
        # entry there that the loader fills by looking the name up.
        if "gotsym" in expect.words and "DT_MIPS_GOTSYM" in tags:
            names.update(s.name for s in symbols[tags["DT_MIPS_GOTSYM"] - 1:])
        return [] if names == {"buffered_syscall_flush"} else [f"binds {sorted(names)}"]
    checks.run("library: only the flush call binds through the symbol table", relocated)

    names, _ = global_functions(symbols)
    checks.run("library: every export starts on a landing pad",
               expect.landing_pads, path, names)

    if "zero-extends" in expect.words:
        checks.run("library: each system call's arguments zero-extended to 64 bits",
                   unextended_arguments, expect.objdump, path)


# --- The archive. ---

def archive_index(nm, path):
    out = run_tool([nm, "--print-armap", path], capture_output=True, text=True).stdout
    index, inside = [], False
    for line in out.splitlines():
        if line.startswith(("Archive index:", "Archive map")):  # binutils, LLVM
            inside = True
        elif inside and not line.strip():
            break
        elif inside:
            index.append(line.split(" in ")[0])
    return index


def check_archive(checks, path, expect, nm, ar):
    with tempfile.TemporaryDirectory() as tmp:
        run_tool([ar, "x", os.path.abspath(path)], cwd=tmp)
        members = {m: ELFFile(open(os.path.join(tmp, m), "rb")) for m in sorted(os.listdir(tmp))}

        def index():
            names = [n for n in archive_index(nm, path) if not COMPILER_THUNK.match(n)]
            return exactly_the_exports(names)
        checks.run("archive: its index names exactly the five functions", index)

        defined = []

        def members_need_nothing():
            problems = []
            for m, elf in members.items():
                problems += [f"{m}: {p}" for p in expect.header(elf, "ET_REL")]
                symbols = [s for s in elf.get_section_by_name(".symtab").iter_symbols()
                           if s.name and s["st_info"]["type"] not in ("STT_FILE", "STT_SECTION")
                           and not (COMPILER_THUNK.match(s.name)
                                    and s["st_other"]["visibility"] == "STV_HIDDEN")]
                # A member that needs a name from outside makes every
                # static link pull it from the C library, or fail.
                problems += [f"{m} needs {s.name}" for s in symbols
                             if s["st_shndx"] == "SHN_UNDEF" and s.name not in LINKER_DEFINED
                             and not expect.register_helper(s.name)]
                names, bad = global_functions(symbols)
                defined.extend(names)
                problems += [f"{m}: {p}" for p in bad]
                problems += [f"{m}: section {s}" for s in sorted(LOAD_TIME_SECTIONS & sections(elf))]
            return problems + exactly_the_exports(defined)
        checks.run("archive: members define the five functions and need nothing",
                   members_need_nothing)

        checks.run("archive: every member carries the control-flow marks",
                   lambda: [f"{m}: {p}" for m, elf in members.items() for p in expect.has_marks(elf)])

        # A static program's backtrace passes the members' frames too.
        def unwind_tables():
            table = ".ARM.exidx" if "exidx" in expect.words else ".eh_frame"
            return [f"{m}: no {table}" for m, elf in members.items()
                    if not any(s.name.startswith(table) and s["sh_size"] > 0
                               for s in elf.iter_sections())]
        checks.run("archive: every member carries unwind tables", unwind_tables)

        def pads():
            problems = []
            for m, elf in members.items():
                names, _ = global_functions(s for s in elf.get_section_by_name(".symtab").iter_symbols()
                                            if s["st_info"]["type"] == "STT_FUNC")
                problems += [f"{m}: {p}" for p in
                             expect.landing_pads(os.path.join(tmp, m), names)]
            return problems
        checks.run("archive: every function starts on a landing pad", pads)


# --- What every linked file has: the library and both demos. ---

def holds_plt(elf, segment):
    """Whether the segment is the one that holds .plt (and it holds code
    only there)."""
    plt = elf.get_section_by_name(".plt")
    return plt is not None and plt["sh_size"] > 0 and segment.section_in_segment(plt) and \
        not any(s["sh_flags"] & 0x4 for s in elf.iter_sections()  # SHF_EXECINSTR
                if s.name != ".plt" and s["sh_size"] > 0 and segment.section_in_segment(s))


def check_hardened(checks, role, path, expect):
    elf = ELFFile(open(path, "rb"))
    tags = dynamic_tags(elf)

    checks.run(f"{role}: carries the control-flow marks", expect.has_marks, elf)

    def stack_and_code():
        problems = []
        stacks = segments(elf, "PT_GNU_STACK")
        # Without the marker the kernel gives the process an executable stack.
        if len(stacks) != 1:
            problems.append(f"{len(stacks)} GNU_STACK segments")
        rw = P_FLAGS.PF_R | P_FLAGS.PF_W
        problems += [f"stack flags {s['p_flags']:#x}, not RW" for s in stacks
                     if s["p_flags"] & (rw | P_FLAGS.PF_X) != rw]
        wx = P_FLAGS.PF_W | P_FLAGS.PF_X
        problems += [f"a writable and executable segment at {s['p_vaddr']:#x}"
                     for s in segments(elf, "PT_LOAD") if s["p_flags"] & wx == wx
                     and not ("writable-plt" in expect.words and holds_plt(elf, s))]
        if "DT_TEXTREL" in tags or tags.get("DT_FLAGS", 0) & DF_TEXTREL:
            problems.append("TEXTREL")
        return problems
    checks.run(f"{role}: no executable stack, no writable code", stack_and_code)

    # Full RELRO: every slot the loader fills, the PLT's included, turns
    # read-only before the program runs, so all are filled at load.
    def read_only_after_relocation():
        if not segments(elf, "PT_DYNAMIC"):
            relocs = [s.name for s in elf.iter_sections()
                      if s["sh_type"] in ("SHT_REL", "SHT_RELA")]
            return [f"{relocs}: relocations, and no loader to apply them"] if relocs else []
        problems = []
        if not ("DT_BIND_NOW" in tags or tags.get("DT_FLAGS", 0) & DF_BIND_NOW
                or tags.get("DT_FLAGS_1", 0) & DF_1_NOW):
            problems.append("lazy binding: the PLT's slots stay writable")
        if "no-relro" in expect.words:
            return problems
        relro = segments(elf, "PT_GNU_RELRO")
        if not relro:
            return problems + ["no RELRO segment"]
        start, end = relro[0]["p_vaddr"], relro[0]["p_vaddr"] + relro[0]["p_memsz"]
        if "DT_PLTGOT" in tags and not start <= tags["DT_PLTGOT"] < end \
                and "writable-plt" not in expect.words:
            problems.append("the PLT's slots lie outside RELRO")
        return problems
    checks.run(f"{role}: BIND_NOW, and read-only after relocation", read_only_after_relocation)

    # An unwinder finds a frame's table through PT_GNU_EH_FRAME, the index
    # of .eh_frame (arm: PT_ARM_EXIDX): without it a backtrace stops here.
    def unwind_index():
        kind = "PT_ARM_EXIDX" if "exidx" in expect.words else "PT_GNU_EH_FRAME"
        found = [s for s in segments(elf, kind) if s["p_filesz"] > 8]
        return [] if found else [f"no {kind} index of the unwind tables"]
    checks.run(f"{role}: unwind tables, with their index", unwind_index)


def interpreter(elf):
    interp = segments(elf, "PT_INTERP")
    return interp[0].get_interp_name() if interp else None


def check_demo(checks, path, expect, same_loader_as):
    elf = ELFFile(open(path, "rb"))
    # Position-independent, where the compiler makes such programs.
    kind = "ET_EXEC" if "no-pie" in expect.words else "ET_DYN"
    checks.run("demo: a program of this processor", expect.header, elf, kind)

    # It names the system's loader (that of a program with the C library,
    # where one is given), and needs libsysout.so alone.
    def loader_and_library():
        problems = []
        loader = interpreter(elf)
        if same_loader_as:
            want = interpreter(ELFFile(open(same_loader_as, "rb")))
            if loader != want:
                problems.append(f"loader {loader}, not {want} as {same_loader_as}")
        elif not (loader or "").startswith("/"):
            problems.append(f"loader {loader!r}")
        dyn = elf.get_section_by_name(".dynamic")
        needed = [t.needed for t in dyn.iter_tags() if t.entry.d_tag == "DT_NEEDED"]
        return problems + ([] if needed == ["libsysout.so"] else [f"NEEDED {needed}"])
    checks.run("demo: needs the system's loader and libsysout.so alone", loader_and_library)


def check_static_demo(checks, path, expect):
    elf = ELFFile(open(path, "rb"))
    # Not position-independent: nothing would apply its relocations.
    checks.run("static-demo: a program of this processor, not position-independent",
               expect.header, elf, "ET_EXEC")
    checks.run("static-demo: needs no loader",
               lambda: [s["p_type"] for s in elf.iter_segments()
                        if s["p_type"] in ("PT_INTERP", "PT_DYNAMIC")])


def check_libc_free(checks, path, expect):
    """A program linked with -nostdlib and libsysout.a alone: whatever it
    calls (a libgcc helper for a 64-bit division, a C library's memcpy)
    must have come from sysout or from itself."""
    elf = ELFFile(open(path, "rb"))
    checks.run("libc-free: a program of this processor", expect.header, elf, "ET_EXEC")
    checks.run("libc-free: nothing undefined",
               lambda: [s.name for s in elf.get_section_by_name(".symtab").iter_symbols()
                        if s.name and s["st_shndx"] == "SHN_UNDEF"])
    checks.run("libc-free: needs no loader",
               lambda: [s["p_type"] for s in elf.iter_segments()
                        if s["p_type"] in ("PT_INTERP", "PT_DYNAMIC")])


def main():
    p = argparse.ArgumentParser()
    p.add_argument("role", choices=["library", "archive", "demo", "static-demo", "libc-free"])
    p.add_argument("file")
    p.add_argument("--machine", type=int, required=True)
    p.add_argument("--class", dest="elfclass", type=int, choices=[32, 64], required=True)
    p.add_argument("--data", choices=["le", "be"], required=True)
    p.add_argument("--expects", nargs="*", default=[])
    p.add_argument("--objdump", required=True)
    p.add_argument("--nm")
    p.add_argument("--ar")
    p.add_argument("--same-loader-as")
    args = p.parse_args()
    expect = Expect(args)
    checks = Checks()
    if args.role == "library":
        check_library(checks, args.file, expect)
    elif args.role == "archive":
        check_archive(checks, args.file, expect, args.nm, args.ar)
    elif args.role == "demo":
        check_demo(checks, args.file, expect, args.same_loader_as)
    elif args.role == "static-demo":
        check_static_demo(checks, args.file, expect)
    else:
        check_libc_free(checks, args.file, expect)
    if args.role not in ("archive", "libc-free"):
        check_hardened(checks, args.role, args.file, expect)
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
