#include "elf_file.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace sysout_test {

ElfFile::ElfFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes_.size() < sizeof(Elf64_Ehdr) || memcmp(bytes_.data(), ELFMAG, SELFMAG) != 0) {
        error_ = "not an ELF file: " + path;
    } else if (bytes_[EI_CLASS] != ELFCLASS64 || bytes_[EI_DATA] != ELFDATA2LSB) {
        error_ = "not a little-endian 64-bit ELF file: " + path;
    } else {
        ok_ = true;
    }
}

std::vector<Elf64_Phdr> ElfFile::segments() const {
    std::vector<Elf64_Phdr> out(header().e_phnum);
    for (size_t i = 0; i < out.size(); ++i)
        memcpy(&out[i], at(header().e_phoff + i * header().e_phentsize), sizeof(Elf64_Phdr));
    return out;
}

std::vector<Elf64_Shdr> ElfFile::sections() const {
    std::vector<Elf64_Shdr> out(header().e_shnum);
    for (size_t i = 0; i < out.size(); ++i)
        memcpy(&out[i], at(header().e_shoff + i * header().e_shentsize), sizeof(Elf64_Shdr));
    return out;
}

std::string ElfFile::string_at(const Elf64_Shdr &strtab, uint32_t index) const {
    return std::string(at(strtab.sh_offset + index));
}

std::set<std::string> ElfFile::section_names() const {
    std::set<std::string> out;
    const auto all = sections();
    if (header().e_shstrndx >= all.size()) return out;
    for (const auto &s : all) out.insert(string_at(all[header().e_shstrndx], s.sh_name));
    return out;
}

std::vector<Elf64_Dyn> ElfFile::dynamic() const {
    std::vector<Elf64_Dyn> out;
    for (const auto &seg : segments()) {
        if (seg.p_type != PT_DYNAMIC) continue;
        for (uint64_t off = 0; off + sizeof(Elf64_Dyn) <= seg.p_filesz; off += sizeof(Elf64_Dyn)) {
            Elf64_Dyn d;
            memcpy(&d, at(seg.p_offset + off), sizeof d);
            if (d.d_tag == DT_NULL) break;
            out.push_back(d);
        }
    }
    return out;
}

bool ElfFile::has_tag(int64_t tag) const {
    for (const auto &d : dynamic())
        if (d.d_tag == tag) return true;
    return false;
}

std::vector<std::string> ElfFile::needed() const {
    std::vector<std::string> out;
    const auto all = sections();
    for (const auto &s : all) {
        if (s.sh_type != SHT_DYNAMIC) continue;
        for (const auto &d : dynamic())
            if (d.d_tag == DT_NEEDED) out.push_back(string_at(all[s.sh_link], static_cast<uint32_t>(d.d_un.d_val)));
    }
    return out;
}

std::vector<DynamicSymbol> ElfFile::dynamic_symbols() const {
    std::vector<DynamicSymbol> out;
    const auto all = sections();
    for (const auto &s : all) {
        if (s.sh_type != SHT_DYNSYM) continue;
        for (uint64_t i = 1; i < s.sh_size / sizeof(Elf64_Sym); ++i) {  // 0 is the null symbol
            Elf64_Sym sym;
            memcpy(&sym, at(s.sh_offset + i * sizeof(Elf64_Sym)), sizeof sym);
            out.push_back({string_at(all[s.sh_link], sym.st_name), sym.st_shndx != SHN_UNDEF,
                           static_cast<unsigned>(ELF64_ST_TYPE(sym.st_info)),
                           static_cast<unsigned>(ELF64_ST_BIND(sym.st_info)),
                           static_cast<unsigned>(ELF64_ST_VISIBILITY(sym.st_other))});
        }
    }
    return out;
}

std::set<std::string> ElfFile::relocated_symbols() const {
    std::set<std::string> out;
    const auto all = sections();
    for (const auto &s : all) {
        if (s.sh_type != SHT_RELA || s.sh_link >= all.size()) continue;
        const Elf64_Shdr &symtab = all[s.sh_link];
        if (symtab.sh_type != SHT_DYNSYM) continue;
        for (uint64_t off = 0; off + sizeof(Elf64_Rela) <= s.sh_size; off += sizeof(Elf64_Rela)) {
            Elf64_Rela r;
            memcpy(&r, at(s.sh_offset + off), sizeof r);
            const uint64_t index = ELF64_R_SYM(r.r_info);
            if (index == 0) continue;  // a relative relocation names no symbol
            Elf64_Sym sym;
            memcpy(&sym, at(symtab.sh_offset + index * sizeof(Elf64_Sym)), sizeof sym);
            out.insert(string_at(all[symtab.sh_link], sym.st_name));
        }
    }
    return out;
}

}  // namespace sysout_test
