// A small reader for the parts of a 64-bit ELF file that make up its ABI:
// dynamic tags, symbols, relocations, sections, program headers and the
// GNU property note. It reads the file itself, so it serves for any
// processor's build, and it reads relocatable objects (an archive's
// members) as well as linked files.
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

    const Elf64_Ehdr &header() const { return *reinterpret_cast<const Elf64_Ehdr *>(bytes_.data()); }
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
    // Names of the symbols that dynamic relocations refer to.
    std::set<std::string> relocated_symbols() const;

private:
    std::vector<Elf64_Shdr> sections() const;
    std::vector<Symbol> symbols_of(uint32_t table_type) const;
    void check(const std::string &name);
    const char *at(uint64_t offset) const { return bytes_.data() + offset; }
    std::string string_at(const Elf64_Shdr &strtab, uint32_t index) const;

    std::vector<char> bytes_;
    bool ok_ = false;
    std::string error_;
};

}  // namespace sysout_test
