// The ABI of libsysout.so, read from the built file: exactly five exported
// functions, nothing needed, nothing undefined, no embedded name, no symbol
// versions and nothing that runs at load.
#include <gtest/gtest.h>

#include "elf_file.h"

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
#endif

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
        {DT_SONAME, "SONAME"},         {DT_INIT, "INIT"},
        {DT_FINI, "FINI"},             {DT_INIT_ARRAY, "INIT_ARRAY"},
        {DT_FINI_ARRAY, "FINI_ARRAY"}, {DT_PREINIT_ARRAY, "PREINIT_ARRAY"},
        {DT_VERSYM, "VERSYM"},         {DT_VERDEF, "VERDEF"},
        {DT_VERNEED, "VERNEED"},       {DT_TEXTREL, "TEXTREL"},
        {DT_RPATH, "RPATH"},           {DT_RUNPATH, "RUNPATH"},
    };
    for (const auto &tag : forbidden) EXPECT_FALSE(lib.has_tag(tag.first)) << "DT_" << tag.second;

    const auto names = lib.section_names();
    for (const char *s : {".init", ".fini", ".init_array", ".fini_array", ".ctors", ".dtors",
                          ".preinit_array", ".gnu.version", ".gnu.version_d", ".gnu.version_r"})
        EXPECT_EQ(names.count(s), 0u) << "section " << s;
}

// The flush inside buffered_syscall_write is a call of the exported name,
// so it alone binds through the symbol table. Any other name here would be
// a call that a compiler slipped in (strlen calling strlen, a memcpy).
TEST_F(Abi, OnlyTheFlushCallBindsThroughTheSymbolTable) {
    EXPECT_EQ(lib.relocated_symbols(), std::set<std::string>{"buffered_syscall_flush"});
}

}  // namespace
