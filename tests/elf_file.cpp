#include "elf_file.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

namespace sysout_test {

ElfFile::ElfFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    check(path);
}

ElfFile::ElfFile(std::vector<char> bytes, const std::string &name) : bytes_(std::move(bytes)) {
    check(name);
}

void ElfFile::check(const std::string &name) {
    if (bytes_.size() < sizeof(Elf64_Ehdr) || memcmp(bytes_.data(), ELFMAG, SELFMAG) != 0) {
        error_ = "not an ELF file: " + name;
    } else if (bytes_[EI_CLASS] != ELFCLASS64 || bytes_[EI_DATA] != ELFDATA2LSB) {
        error_ = "not a little-endian 64-bit ELF file: " + name;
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

bool ElfFile::has_tag(int64_t tag) const { return tag_value(tag).has_value(); }

std::optional<uint64_t> ElfFile::tag_value(int64_t tag) const {
    for (const auto &d : dynamic())
        if (d.d_tag == tag) return d.d_un.d_val;
    return std::nullopt;
}

std::optional<std::string> ElfFile::interpreter() const {
    for (const auto &seg : segments()) {
        if (seg.p_type != PT_INTERP || seg.p_offset + seg.p_filesz > bytes_.size()) continue;
        // The path and its terminating zero byte.
        return std::string(at(seg.p_offset), strnlen(at(seg.p_offset), seg.p_filesz));
    }
    return std::nullopt;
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

std::vector<Symbol> ElfFile::dynamic_symbols() const { return symbols_of(SHT_DYNSYM); }

std::vector<Symbol> ElfFile::symbols() const { return symbols_of(SHT_SYMTAB); }

std::vector<Symbol> ElfFile::symbols_of(uint32_t table_type) const {
    std::vector<Symbol> out;
    const auto all = sections();
    for (const auto &s : all) {
        if (s.sh_type != table_type) continue;
        for (uint64_t i = 1; i < s.sh_size / sizeof(Elf64_Sym); ++i) {  // 0 is the null symbol
            Elf64_Sym sym;
            memcpy(&sym, at(s.sh_offset + i * sizeof(Elf64_Sym)), sizeof sym);
            out.push_back({string_at(all[s.sh_link], sym.st_name), sym.st_shndx != SHN_UNDEF,
                           static_cast<unsigned>(ELF64_ST_TYPE(sym.st_info)),
                           static_cast<unsigned>(ELF64_ST_BIND(sym.st_info)),
                           static_cast<unsigned>(ELF64_ST_VISIBILITY(sym.st_other)), sym.st_value,
                           sym.st_shndx});
        }
    }
    return out;
}

std::string ElfFile::code_of(const Symbol &sym, size_t n) const {
    uint64_t offset = 0;
    bool found = false;
    if (header().e_type == ET_REL) {
        // An object's symbol is an offset into its own section.
        const auto all = sections();
        if (sym.section != SHN_UNDEF && sym.section < all.size()) {
            offset = all[sym.section].sh_offset + sym.value;
            found = true;
        }
    } else {
        for (const auto &seg : segments()) {
            if (seg.p_type == PT_LOAD && sym.value >= seg.p_vaddr && sym.value + n <= seg.p_vaddr + seg.p_filesz) {
                offset = seg.p_offset + (sym.value - seg.p_vaddr);
                found = true;
            }
        }
    }
    if (!found || offset + n > bytes_.size()) return std::string();
    return std::string(at(offset), n);
}

std::optional<uint32_t> ElfFile::gnu_property(uint32_t type) const {
    // Each note: namesz, descsz, type, the name padded to 4 bytes, and the
    // description padded to the section's alignment (8 for property notes,
    // 4 for others). A property note's description is a list of pr_type,
    // pr_datasz and the data, padded to 8.
    const auto all = sections();
    for (const auto &s : all) {
        if (s.sh_type != SHT_NOTE || s.sh_offset + s.sh_size > bytes_.size()) continue;
        const uint64_t pad = s.sh_addralign == 8 ? 7 : 3;
        uint64_t note = s.sh_offset;
        const uint64_t end = s.sh_offset + s.sh_size;
        while (note + sizeof(Elf64_Nhdr) <= end) {
            Elf64_Nhdr nh;
            memcpy(&nh, at(note), sizeof nh);
            const uint64_t desc = note + sizeof nh + ((nh.n_namesz + 3) & ~3u);
            const uint64_t next = desc + ((nh.n_descsz + pad) & ~pad);
            if (next > end) break;
            if (nh.n_type == NT_GNU_PROPERTY_TYPE_0 && nh.n_namesz == 4 && memcmp(at(note + sizeof nh), "GNU", 4) == 0) {
                for (uint64_t p = desc; p + 8 <= desc + nh.n_descsz;) {
                    uint32_t pr_type, pr_datasz;
                    memcpy(&pr_type, at(p), 4);
                    memcpy(&pr_datasz, at(p + 4), 4);
                    if (pr_type == type && pr_datasz >= 4 && p + 8 + 4 <= end) {
                        uint32_t bits;
                        memcpy(&bits, at(p + 8), 4);
                        return bits;
                    }
                    p += 8 + ((pr_datasz + 7) & ~7u);
                }
            }
            note = next;
        }
    }
    return std::nullopt;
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
