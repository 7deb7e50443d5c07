// A small reader for the parts of a 64-bit ELF file that make up its
// dynamic ABI: dynamic tags, dynamic symbols, relocations, sections and
// program headers. It reads the file itself, so it serves for any
// processor's build.
#pragma once

#include <elf.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace sysout_test {

struct DynamicSymbol {
    std::string name;
    bool defined;
    unsigned type;        // STT_*
    unsigned binding;     // STB_*
    unsigned visibility;  // STV_*
};

class ElfFile {
public:
    explicit ElfFile(const std::string &path);
    bool ok() const { return ok_; }
    const std::string &error() const { return error_; }

    const Elf64_Ehdr &header() const { return *reinterpret_cast<const Elf64_Ehdr *>(bytes_.data()); }
    std::vector<Elf64_Phdr> segments() const;
    std::set<std::string> section_names() const;
    std::vector<Elf64_Dyn> dynamic() const;
    bool has_tag(int64_t tag) const;
    std::vector<std::string> needed() const;
    std::vector<DynamicSymbol> dynamic_symbols() const;
    // Names of the symbols that dynamic relocations refer to.
    std::set<std::string> relocated_symbols() const;

private:
    std::vector<Elf64_Shdr> sections() const;
    const char *at(uint64_t offset) const { return bytes_.data() + offset; }
    std::string string_at(const Elf64_Shdr &strtab, uint32_t index) const;

    std::vector<char> bytes_;
    bool ok_ = false;
    std::string error_;
};

}  // namespace sysout_test
