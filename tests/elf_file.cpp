// SPDX-License-Identifier: MIT
#include "elf_file.h"

#include <cstring>
#include <fstream>
#include <utility>

namespace sysout_test {

namespace {

// Each record's fields have the same names in both classes, so one
// template per record widens either. Signed fields (d_tag) widen with
// their sign.
template <class In>
void widen(const In &r, Elf64_Ehdr &o) {
    memcpy(o.e_ident, r.e_ident, EI_NIDENT);
    o.e_type = r.e_type;
    o.e_machine = r.e_machine;
    o.e_version = r.e_version;
    o.e_entry = r.e_entry;
    o.e_phoff = r.e_phoff;
    o.e_shoff = r.e_shoff;
    o.e_flags = r.e_flags;
    o.e_ehsize = r.e_ehsize;
    o.e_phentsize = r.e_phentsize;
    o.e_phnum = r.e_phnum;
    o.e_shentsize = r.e_shentsize;
    o.e_shnum = r.e_shnum;
    o.e_shstrndx = r.e_shstrndx;
}

template <class In>
void widen(const In &r, Elf64_Phdr &o) {
    o.p_type = r.p_type;
    o.p_flags = r.p_flags;
    o.p_offset = r.p_offset;
    o.p_vaddr = r.p_vaddr;
    o.p_paddr = r.p_paddr;
    o.p_filesz = r.p_filesz;
    o.p_memsz = r.p_memsz;
    o.p_align = r.p_align;
}

template <class In>
void widen(const In &r, Elf64_Shdr &o) {
    o.sh_name = r.sh_name;
    o.sh_type = r.sh_type;
    o.sh_flags = r.sh_flags;
    o.sh_addr = r.sh_addr;
    o.sh_offset = r.sh_offset;
    o.sh_size = r.sh_size;
    o.sh_link = r.sh_link;
    o.sh_info = r.sh_info;
    o.sh_addralign = r.sh_addralign;
    o.sh_entsize = r.sh_entsize;
}

template <class In>
void widen(const In &r, Elf64_Dyn &o) {
    o.d_tag = r.d_tag;
    o.d_un.d_val = r.d_un.d_val;
}

template <class In>
void widen(const In &r, Elf64_Sym &o) {
    o.st_name = r.st_name;
    o.st_info = r.st_info;
    o.st_other = r.st_other;
    o.st_shndx = r.st_shndx;
    o.st_value = r.st_value;
    o.st_size = r.st_size;
}

}  // namespace

template <class Elf64, class Elf32>
Elf64 ElfFile::record(uint64_t offset) const {
    Elf64 out{};
    if (is64_) {
        Elf64 raw;
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof raw) return out;
        memcpy(&raw, at(offset), sizeof raw);
        widen(raw, out);
    } else {
        Elf32 raw;
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof raw) return out;
        memcpy(&raw, at(offset), sizeof raw);
        widen(raw, out);
    }
    return out;
}

ElfFile::ElfFile(const std::string &path) {
    // In one read: byte by byte, a test program's own file (megabytes of
    // debugging information) takes seconds at -O0 under an emulator.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size > 0) {
        bytes_.resize(static_cast<size_t>(size));
        in.seekg(0);
        in.read(bytes_.data(), size);
        bytes_.resize(static_cast<size_t>(in.gcount()));
    }
    check(path);
}

ElfFile::ElfFile(std::vector<char> bytes, const std::string &name) : bytes_(std::move(bytes)) {
    check(name);
}

void ElfFile::check(const std::string &name) {
    if (bytes_.size() < EI_NIDENT || memcmp(bytes_.data(), ELFMAG, SELFMAG) != 0) {
        error_ = "not an ELF file: " + name;
        return;
    }
    const unsigned char file_class = static_cast<unsigned char>(bytes_[EI_CLASS]);
    const unsigned char data = static_cast<unsigned char>(bytes_[EI_DATA]);
    if ((file_class != ELFCLASS32 && file_class != ELFCLASS64) ||
        (data != ELFDATA2LSB && data != ELFDATA2MSB)) {
        error_ = "an ELF file of unknown class or byte order: " + name;
        return;
    }
    // The tests read the files built for the processor they run on.
    if ((data == ELFDATA2MSB) != (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)) {
        error_ = "an ELF file of the other byte order: " + name;
        return;
    }
    is64_ = file_class == ELFCLASS64;
    if (bytes_.size() < record_size<Elf64_Ehdr, Elf32_Ehdr>()) {
        error_ = "a truncated ELF file: " + name;
        return;
    }
    header_ = record<Elf64_Ehdr, Elf32_Ehdr>(0);
    ok_ = true;
}

std::vector<Elf64_Phdr> ElfFile::segments() const {
    std::vector<Elf64_Phdr> out(header().e_phnum);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = record<Elf64_Phdr, Elf32_Phdr>(header().e_phoff + i * header().e_phentsize);
    return out;
}

std::vector<Elf64_Shdr> ElfFile::sections() const {
    std::vector<Elf64_Shdr> out(header().e_shnum);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = record<Elf64_Shdr, Elf32_Shdr>(header().e_shoff + i * header().e_shentsize);
    return out;
}

Elf64_Sym ElfFile::symbol(const Elf64_Shdr &symtab, uint64_t index) const {
    return record<Elf64_Sym, Elf32_Sym>(symtab.sh_offset +
                                        index * record_size<Elf64_Sym, Elf32_Sym>());
}

std::string ElfFile::string_at(const Elf64_Shdr &strtab, uint64_t index) const {
    if (strtab.sh_offset + index >= bytes_.size()) return std::string();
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
    const uint64_t size = record_size<Elf64_Dyn, Elf32_Dyn>();
    for (const auto &seg : segments()) {
        if (seg.p_type != PT_DYNAMIC) continue;
        for (uint64_t off = 0; off + size <= seg.p_filesz; off += size) {
            const auto d = record<Elf64_Dyn, Elf32_Dyn>(seg.p_offset + off);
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
        if (s.sh_type != SHT_DYNAMIC || s.sh_link >= all.size()) continue;
        for (const auto &d : dynamic())
            if (d.d_tag == DT_NEEDED) out.push_back(string_at(all[s.sh_link], d.d_un.d_val));
    }
    return out;
}

std::vector<Symbol> ElfFile::dynamic_symbols() const { return symbols_of(SHT_DYNSYM); }

std::vector<Symbol> ElfFile::symbols() const { return symbols_of(SHT_SYMTAB); }

std::vector<Symbol> ElfFile::symbols_of(uint32_t table_type) const {
    std::vector<Symbol> out;
    const auto all = sections();
    for (const auto &s : all) {
        if (s.sh_type != table_type || s.sh_link >= all.size()) continue;
        const uint64_t count = s.sh_size / record_size<Elf64_Sym, Elf32_Sym>();
        for (uint64_t i = 1; i < count; ++i) {  // 0 is the null symbol
            const Elf64_Sym sym = symbol(s, i);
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
            if (seg.p_type == PT_LOAD && sym.value >= seg.p_vaddr &&
                sym.value + n <= seg.p_vaddr + seg.p_filesz) {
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
            if (nh.n_type == NT_GNU_PROPERTY_TYPE_0 && nh.n_namesz == 4 &&
                memcmp(at(note + sizeof nh), "GNU", 4) == 0) {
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
    // Where r_info sits in a REL or RELA record (after r_offset), and how
    // wide it is.
    const uint64_t word = is64_ ? 8 : 4;
    // mips64's r_info is not ELF64_R_INFO but four fields: a 32-bit symbol
    // index first, then one byte each for three relocation types and a
    // special symbol. In a little-endian file that index is the low half
    // of the 64-bit word; in a big-endian one, the high half as usual.
    const bool mips64el =
        header().e_machine == EM_MIPS && is64_ && header().e_ident[EI_DATA] == ELFDATA2LSB;
    for (const auto &s : all) {
        if ((s.sh_type != SHT_RELA && s.sh_type != SHT_REL) || s.sh_link >= all.size()) continue;
        const Elf64_Shdr &symtab = all[s.sh_link];
        if (symtab.sh_type != SHT_DYNSYM || symtab.sh_link >= all.size()) continue;
        const uint64_t size = (s.sh_type == SHT_RELA ? 3 : 2) * word;
        for (uint64_t off = 0; off + size <= s.sh_size; off += size) {
            uint64_t index;
            if (is64_) {
                uint64_t info;
                memcpy(&info, at(s.sh_offset + off + word), sizeof info);
                index = mips64el ? (info & 0xffffffffu) : ELF64_R_SYM(info);
            } else {
                uint32_t info;
                memcpy(&info, at(s.sh_offset + off + word), sizeof info);
                index = ELF32_R_SYM(info);
            }
            if (index == 0) continue;  // a relative relocation names no symbol
            out.insert(string_at(all[symtab.sh_link], symbol(symtab, index).st_name));
        }
    }
    // mips binds calls and data references to global symbols through the
    // GOT, with no relocation: each dynamic symbol from DT_MIPS_GOTSYM on
    // has a global GOT entry that the loader fills by looking the name up.
    if (header().e_machine == EM_MIPS) {
        uint64_t first = 0, count = 0;
        bool has_gotsym = false;
        for (const auto &d : dynamic()) {
            if (d.d_tag == DT_MIPS_GOTSYM) {
                first = d.d_un.d_val;
                has_gotsym = true;
            }
            if (d.d_tag == DT_MIPS_SYMTABNO) count = d.d_un.d_val;
        }
        for (const auto &s : all) {
            if (!has_gotsym || s.sh_type != SHT_DYNSYM || s.sh_link >= all.size()) continue;
            for (uint64_t i = first; i < count; ++i)
                out.insert(string_at(all[s.sh_link], symbol(s, i).st_name));
        }
    }
    return out;
}

}  // namespace sysout_test
