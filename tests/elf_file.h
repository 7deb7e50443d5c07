// SPDX-License-Identifier: MIT
// A small reader for the parts of an ELF file that make up its ABI:
// dynamic tags, symbols, relocations, sections, program headers and the
// GNU property note. It reads the file itself, so it serves for any
// processor's build: 32-bit and 64-bit files, little- or big-endian as the
// processor that reads them, with REL or RELA relocations. Each record is
// handed out in its 64-bit form (Elf64_*), whatever the file's class. It
// reads relocatable objects (an archive's members) as well as linked
// files.
#pragma once

#include <elf.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sysout_test {

struct Symbol {
    std::string name;
    bool defined;
    unsigned type;        // STT_*
    unsigned binding;     // STB_*
    unsigned visibility;  // STV_*
    uint64_t value;       // address, or offset in its section in an object
    uint16_t section;     // st_shndx
};

class ElfFile {
public:
    explicit ElfFile(const std::string &path);
    // The bytes of an ELF file, such as an archive member, named `name`.
    ElfFile(std::vector<char> bytes, const std::string &name);
    bool ok() const { return ok_; }
    const std::string &error() const { return error_; }

    const Elf64_Ehdr &header() const { return header_; }
    std::vector<Elf64_Phdr> segments() const;
    std::set<std::string> section_names() const;
    std::vector<Elf64_Dyn> dynamic() const;
    bool has_tag(int64_t tag) const;
    std::optional<uint64_t> tag_value(int64_t tag) const;
    std::vector<std::string> needed() const;
    // The program interpreter (PT_INTERP), if the file names one.
    std::optional<std::string> interpreter() const;
    std::vector<Symbol> dynamic_symbols() const;
    // The full symbol table (.symtab), as an object file has it.
    std::vector<Symbol> symbols() const;
    // The first n bytes of a defined symbol's code, read from the file.
    std::string code_of(const Symbol &sym, size_t n) const;
    // The data of GNU property `type` (GNU_PROPERTY_*_FEATURE_1_AND and the
    // like: a 32-bit set of feature bits) from .note.gnu.property, if any.
    std::optional<uint32_t> gnu_property(uint32_t type) const;
    // Names of the symbols that the dynamic loader binds in this file: those
    // that dynamic relocations refer to and, on mips, which binds through
    // its GOT instead of relocations, those that have a global GOT entry.
    std::set<std::string> relocated_symbols() const;

private:
    std::vector<Elf64_Shdr> sections() const;
    std::vector<Symbol> symbols_of(uint32_t table_type) const;
    Elf64_Sym symbol(const Elf64_Shdr &symtab, uint64_t index) const;
    void check(const std::string &name);
    const char *at(uint64_t offset) const { return bytes_.data() + offset; }
    std::string string_at(const Elf64_Shdr &strtab, uint64_t index) const;
    // A record of the file's class at `offset`, widened to its 64-bit form.
    template <class Elf64, class Elf32>
    Elf64 record(uint64_t offset) const;
    // The size of one such record in the file.
    template <class Elf64, class Elf32>
    uint64_t record_size() const {
        return is64_ ? sizeof(Elf64) : sizeof(Elf32);
    }

    std::vector<char> bytes_;
    bool ok_ = false;
    bool is64_ = false;
    Elf64_Ehdr header_{};
    std::string error_;
};

}  // namespace sysout_test
