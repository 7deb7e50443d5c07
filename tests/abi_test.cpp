// SPDX-License-Identifier: MIT
// The ABI of libsysout.so and libsysout.a, read from the built files:
// exactly five exported functions, nothing needed, nothing undefined, no
// embedded name, no symbol versions and nothing that runs at load. Then the
// hardening of the library and both demos: the processor's control-flow
// marks, a stack that cannot run code, relocations that end read-only, and
// unwind tables that an unwinder can find.
#include <gtest/gtest.h>

#include "archive_file.h"
#include "elf_file.h"

#include <algorithm>

using namespace sysout_test;

namespace {

const std::set<std::string> kExports = {"syscall_write", "syscall_exit", "buffered_syscall_write",
                                        "buffered_syscall_flush", "strlen"};

#if defined(__x86_64__)
constexpr unsigned kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kMachine = EM_AARCH64;
#elif defined(__riscv)
constexpr unsigned kMachine = EM_RISCV;
#elif defined(__i386__)
constexpr unsigned kMachine = EM_386;
#elif defined(__arm__)
constexpr unsigned kMachine = EM_ARM;
#elif defined(__powerpc64__)
constexpr unsigned kMachine = EM_PPC64;
#elif defined(__s390x__)
constexpr unsigned kMachine = EM_S390;
#elif defined(__mips__)
constexpr unsigned kMachine = EM_MIPS;
#endif

// What position-independent code on some processors refers to without any
// library providing it: a name that the linker itself defines in every
// link (i386's _GLOBAL_OFFSET_TABLE_, mips o32's _gp_disp, ppc64's .TOC.),
// and, on i386, the compiler's program-counter thunks, hidden functions
// that each object carries in its own section group, so that a link keeps
// one copy of each and no program's name can clash with them. An archive
// member may name them; nothing else.
#if defined(__i386__)
const std::set<std::string> kLinkerDefined = {"_GLOBAL_OFFSET_TABLE_"};
#elif defined(__mips__) && _MIPS_SIM == _ABIO32
const std::set<std::string> kLinkerDefined = {"_gp_disp"};
#elif defined(__powerpc64__)
const std::set<std::string> kLinkerDefined = {".TOC."};
#else
const std::set<std::string> kLinkerDefined = {};
#endif

bool is_compiler_thunk(const Symbol &sym) {
#if defined(__i386__)
    return sym.defined && sym.visibility == STV_HIDDEN &&
           sym.name.rfind("__x86.get_pc_thunk.", 0) == 0;
#else
    (void)sym;
    return false;
#endif
}

// Sections that would hold code run at load or at exit.
const char *const kLoadTimeSections[] = {".init",  ".fini",  ".init_array",   ".fini_array",
                                         ".ctors", ".dtors", ".preinit_array"};

// The processor's control-flow marks, where it has them: the GNU property
// that the linker keeps in its output only when every input carries it,
// and the instructions that an indirect call may land on. A processor
// without marks has none to check.
struct ControlFlowMarks {
    uint32_t property;
    uint32_t bits;
    const char *names;
    std::set<std::string> landing_pads;  // first instruction of a function
};
#if defined(__x86_64__)
const ControlFlowMarks kMarks = {GNU_PROPERTY_X86_FEATURE_1_AND,
                                 GNU_PROPERTY_X86_FEATURE_1_IBT | GNU_PROPERTY_X86_FEATURE_1_SHSTK,
                                 "IBT, SHSTK",
                                 {std::string("\xf3\x0f\x1e\xfa", 4)}};  // endbr64
#elif defined(__aarch64__)
const ControlFlowMarks kMarks = {
    GNU_PROPERTY_AARCH64_FEATURE_1_AND,
    GNU_PROPERTY_AARCH64_FEATURE_1_BTI | GNU_PROPERTY_AARCH64_FEATURE_1_PAC,
    "BTI, PAC",
    // bti c, and paciasp, which is a landing pad of its own
    {std::string("\x5f\x24\x03\xd5", 4), std::string("\x3f\x23\x03\xd5", 4)}};
#else
const ControlFlowMarks kMarks = {0, 0, "", {}};
#endif

#define SKIP_WITHOUT_CONTROL_FLOW_MARKS()                            \
  if (kMarks.bits == 0)                                              \
  GTEST_SKIP() << "the compiler has no control-flow marks for this " \
                  "processor"

void expect_marks(const ElfFile &file, const std::string &what) {
    const auto bits = file.gnu_property(kMarks.property);
    ASSERT_TRUE(bits.has_value()) << what << " has no feature property: " << kMarks.names
                                  << " expected";
    EXPECT_EQ(*bits & kMarks.bits, kMarks.bits) << what << " lacks some of " << kMarks.names;
}

class Abi : public ::testing::Test {
protected:
    ElfFile lib{SYSOUT_LIBRARY_FILE};
    void SetUp() override { ASSERT_TRUE(lib.ok()) << lib.error(); }
};

TEST_F(Abi, IsASharedObjectForThisProcessor) {
    EXPECT_EQ(lib.header().e_type, ET_DYN);
    EXPECT_EQ(lib.header().e_machine, kMachine);
    for (const auto &seg : lib.segments()) {
        EXPECT_NE(seg.p_type, static_cast<unsigned>(PT_INTERP)) << "a library has no interpreter";
        if (seg.p_type == PT_GNU_STACK) {
            EXPECT_EQ(seg.p_flags & PF_X, 0u) << "executable stack";
        }
    }
}

TEST_F(Abi, ExportsExactlyTheFiveFunctions) {
    std::set<std::string> exported;
    for (const auto &sym : lib.dynamic_symbols()) {
        // Local entries (riscv64's linker keeps a section symbol here for
        // its relocations) are not visible to other objects.
        if (!sym.defined || sym.binding == STB_LOCAL) continue;
        exported.insert(sym.name);
        EXPECT_EQ(sym.type, static_cast<unsigned>(STT_FUNC)) << sym.name;
        EXPECT_EQ(sym.binding, static_cast<unsigned>(STB_GLOBAL)) << sym.name;
        EXPECT_EQ(sym.visibility, static_cast<unsigned>(STV_DEFAULT)) << sym.name;
    }
    // Both ways: nothing missing and nothing extra.
    EXPECT_EQ(exported, kExports);
}

TEST_F(Abi, NeedsNoLibraryAndLeavesNothingUndefined) {
    EXPECT_EQ(lib.needed(), std::vector<std::string>{});
    for (const auto &sym : lib.dynamic_symbols())
        EXPECT_TRUE(sym.defined) << "undefined symbol " << sym.name;
}

TEST_F(Abi, CarriesNoNameNoVersionsAndNoLoadTimeCode) {
    const std::pair<int64_t, const char *> forbidden[] = {
        {DT_SONAME, "SONAME"},
        {DT_INIT, "INIT"},
        {DT_FINI, "FINI"},
        {DT_INIT_ARRAY, "INIT_ARRAY"},
        {DT_FINI_ARRAY, "FINI_ARRAY"},
        {DT_PREINIT_ARRAY, "PREINIT_ARRAY"},
        {DT_VERSYM, "VERSYM"},
        {DT_VERDEF, "VERDEF"},
        {DT_VERNEED, "VERNEED"},
        {DT_TEXTREL, "TEXTREL"},
        {DT_RPATH, "RPATH"},
        {DT_RUNPATH, "RUNPATH"},
    };
    for (const auto &tag : forbidden) EXPECT_FALSE(lib.has_tag(tag.first)) << "DT_" << tag.second;

    const auto names = lib.section_names();
    for (const char *s : kLoadTimeSections) EXPECT_EQ(names.count(s), 0u) << "section " << s;
    for (const char *s : {".gnu.version", ".gnu.version_d", ".gnu.version_r"})
        EXPECT_EQ(names.count(s), 0u) << "section " << s;
}

// The flush inside buffered_syscall_write is a call of the exported name,
// so it alone binds through the symbol table. Any other name here would be
// a call that a compiler slipped in (strlen calling strlen, a memcpy).
TEST_F(Abi, OnlyTheFlushCallBindsThroughTheSymbolTable) {
    EXPECT_EQ(lib.relocated_symbols(), std::set<std::string>{"buffered_syscall_flush"});
}

// An indirect call (every call through the PLT is one) must land on a
// marked instruction once the processor enforces branch targets.
TEST_F(Abi, EveryExportedFunctionStartsOnALandingPad) {
    SKIP_WITHOUT_CONTROL_FLOW_MARKS();
    for (const auto &sym : lib.dynamic_symbols()) {
        if (!sym.defined || sym.binding == STB_LOCAL) continue;
        EXPECT_EQ(kMarks.landing_pads.count(lib.code_of(sym, 4)), 1u)
            << sym.name << " starts with no landing pad";
    }
}

// --- The static archive. ---

class Archive : public ::testing::Test {
protected:
    ArchiveFile archive{SYSOUT_STATIC_LIBRARY_FILE};
    void SetUp() override {
        ASSERT_TRUE(archive.ok()) << archive.error();
        ASSERT_FALSE(archive.members().empty());
    }
};

// A static link pulls members by the names in the index: these five, and
// nothing else may be pulled into a program or clash with its own names.
TEST_F(Archive, IndexNamesExactlyTheFiveFunctions) {
    std::set<std::string> thunks;
    for (const auto &member : archive.members())
        for (const auto &sym : ElfFile(member.bytes, member.name).symbols())
            if (is_compiler_thunk(sym)) thunks.insert(sym.name);
    std::vector<std::string> index;
    for (const auto &name : archive.index())
        if (thunks.count(name) == 0) index.push_back(name);
    const std::set<std::string> names(index.begin(), index.end());
    EXPECT_EQ(names, kExports);
    EXPECT_EQ(names.size(), index.size()) << "a name defined twice";
}

TEST_F(Archive, MembersDefineTheFiveFunctionsAndNeedNothing) {
    std::set<std::string> defined;
    for (const auto &member : archive.members()) {
        const ElfFile obj(member.bytes, member.name);
        ASSERT_TRUE(obj.ok()) << obj.error();
        EXPECT_EQ(obj.header().e_type, ET_REL) << member.name;
        EXPECT_EQ(obj.header().e_machine, kMachine) << member.name;
        for (const auto &sym : obj.symbols()) {
            if (sym.name.empty() || sym.type == STT_FILE || sym.type == STT_SECTION) continue;
            if (!sym.defined && kLinkerDefined.count(sym.name) != 0) continue;
            if (is_compiler_thunk(sym)) continue;
            // A member that needs a name from outside would make every
            // static link pull that name from the C library, or fail.
            EXPECT_TRUE(sym.defined) << member.name << " needs " << sym.name;
            if (sym.binding == STB_LOCAL) continue;
            EXPECT_TRUE(defined.insert(sym.name).second) << sym.name << " defined twice";
            EXPECT_EQ(sym.type, static_cast<unsigned>(STT_FUNC)) << sym.name;
            EXPECT_EQ(sym.binding, static_cast<unsigned>(STB_GLOBAL)) << sym.name;
            EXPECT_EQ(sym.visibility, static_cast<unsigned>(STV_DEFAULT)) << sym.name;
        }
        const auto names = obj.section_names();
        for (const char *s : kLoadTimeSections)
            EXPECT_EQ(names.count(s), 0u) << member.name << ": section " << s;
    }
    EXPECT_EQ(defined, kExports);
}

TEST_F(Archive, MembersCarryTheControlFlowMarks) {
    SKIP_WITHOUT_CONTROL_FLOW_MARKS();
    for (const auto &member : archive.members())
        expect_marks(ElfFile(member.bytes, member.name), member.name);
}

// --- Hardening of every linked file: the library and both demos. ---

struct Linked {
    const char *name;
    const char *path;
};
void PrintTo(const Linked &f, std::ostream *os) { *os << f.path; }

class Hardened : public ::testing::TestWithParam<Linked> {
protected:
    ElfFile file{GetParam().path};
    void SetUp() override { ASSERT_TRUE(file.ok()) << file.error(); }
};

TEST_P(Hardened, CarriesTheControlFlowMarks) {
    SKIP_WITHOUT_CONTROL_FLOW_MARKS();
    expect_marks(file, GetParam().name);
}

TEST_P(Hardened, HasNoExecutableStackAndNoWritableCode) {
    int stacks = 0;
    for (const auto &seg : file.segments()) {
        if (seg.p_type == PT_GNU_STACK) {
            ++stacks;
            EXPECT_EQ(seg.p_flags & (PF_R | PF_W | PF_X), static_cast<unsigned>(PF_R | PF_W))
                << "stack not RW";
        }
        if (seg.p_type == PT_LOAD) {
            EXPECT_NE(seg.p_flags & (PF_W | PF_X), static_cast<unsigned>(PF_W | PF_X))
                << "a writable and executable segment at " << std::hex << seg.p_vaddr;
        }
    }
    // Without the marker the kernel gives the process an executable stack.
    EXPECT_EQ(stacks, 1);
    EXPECT_FALSE(file.has_tag(DT_TEXTREL));
    EXPECT_EQ(file.tag_value(DT_FLAGS).value_or(0) & DF_TEXTREL, 0u);
}

// Full RELRO: every slot the loader fills, the PLT's included, turns
// read-only before the program runs, so they are all filled at load
// (BIND_NOW). A file with no dynamic section has nothing for a loader to
// do at all.
TEST_P(Hardened, IsReadOnlyAfterRelocation) {
    const auto segments = file.segments();
    const auto has = [&](uint32_t type) {
        return std::find_if(segments.begin(), segments.end(),
                            [&](const Elf64_Phdr &p) { return p.p_type == type; });
    };
    if (has(PT_DYNAMIC) == segments.end()) {
        for (const auto &name : file.section_names())
            EXPECT_NE(name.rfind(".rel", 0), 0u)
                << name << ": relocations, and no loader to apply them";
        return;
    }
    const auto relro = has(PT_GNU_RELRO);
    const bool now = (file.tag_value(DT_FLAGS).value_or(0) & DF_BIND_NOW) != 0 ||
                     (file.tag_value(DT_FLAGS_1).value_or(0) & DF_1_NOW) != 0 ||
                     file.has_tag(DT_BIND_NOW);
    EXPECT_TRUE(now) << "lazy binding: the PLT's slots stay writable";
#if defined(__mips__)
    // mips binds through its GOT, which binutils 2.40 places after the end
    // of RELRO (and which $gp-relative code must find within 32 KiB of
    // _gp, defined beside it): the loader fills it at load, BIND_NOW above,
    // but it stays writable, and nothing else would be read-only.
    GTEST_SKIP()
        << "mips: the GOT lies outside RELRO with this linker, so there is no RELRO segment";
#endif
    ASSERT_NE(relro, segments.end()) << "no RELRO segment";
    if (const auto pltgot = file.tag_value(DT_PLTGOT)) {
        EXPECT_GE(*pltgot, relro->p_vaddr);
        EXPECT_LT(*pltgot, relro->p_vaddr + relro->p_memsz) << "the PLT's slots lie outside RELRO";
    }
}

// The unwinder finds a frame's table through PT_GNU_EH_FRAME, the index
// of .eh_frame (on arm through PT_ARM_EXIDX, the arm EABI's own table,
// sorted by address): without it a backtrace stops at this file's frames.
#if defined(__arm__)
constexpr uint32_t kUnwindIndex = PT_ARM_EXIDX;
#else
constexpr uint32_t kUnwindIndex = PT_GNU_EH_FRAME;
#endif

TEST_P(Hardened, HasUnwindTablesWithAnIndex) {
    const auto segments = file.segments();
    EXPECT_TRUE(std::any_of(segments.begin(), segments.end(), [](const Elf64_Phdr &p) {
        return p.p_type == kUnwindIndex && p.p_filesz > 8;
    }));
}

INSTANTIATE_TEST_SUITE_P(Files, Hardened,
                         ::testing::Values(Linked{"Library", SYSOUT_LIBRARY_FILE},
                                           Linked{"Demo", SYSOUT_DEMO_FILE},
                                           Linked{"StaticDemo", SYSOUT_STATIC_DEMO_FILE}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
