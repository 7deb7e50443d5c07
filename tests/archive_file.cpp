// SPDX-License-Identifier: MIT
#include "archive_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace sysout_test {

namespace {

// Each member starts with a 60-byte header of space-padded text fields.
struct Header {
    char name[16], date[12], uid[6], gid[6], mode[8], size[10], magic[2];
};
static_assert(sizeof(Header) == 60, "ar member header");

uint32_t big_endian32(const char *p) {
    // Read as unsigned, since a plain char may be signed and a byte of 0x80 or more would then
    // widen to a negative value. Bytes 00 00 01 02 give 258.
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return uint32_t{u[0]} << 24 | uint32_t{u[1]} << 16 | uint32_t{u[2]} << 8 | u[3];
}

}  // namespace

ArchiveFile::ArchiveFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    if (bytes.size() < 8 || memcmp(bytes.data(), "!<arch>\n", 8) != 0) {
        error_ = "not an archive: " + path;
        return;
    }
    std::string long_names;  // the "//" member: names longer than 15 bytes
    // Fewer than 60 bytes left end the walk without an error, so an archive of the 8 magic bytes
    // alone is ok() with no members.
    for (size_t at = 8; at + sizeof(Header) <= bytes.size();) {
        Header h;
        memcpy(&h, bytes.data() + at, sizeof h);
        // The field has no terminating zero and runs straight into the magic, so it is copied out
        // before strtoul, which stops at the padding.
        const size_t size = strtoul(std::string(h.size, sizeof h.size).c_str(), nullptr, 10);
        const size_t data = at + sizeof h;
        if (memcmp(h.magic, "`\n", 2) != 0 || data + size > bytes.size()) {
            error_ = "damaged member header in " + path;
            return;
        }
        const char *body = bytes.data() + data;
        std::string name(h.name, sizeof h.name);
        // For a name of spaces only, npos + 1 wraps to 0 and the whole name is erased.
        name.erase(name.find_last_not_of(' ') + 1);
        if (name == "/") {
            // The index: a count, as many member offsets, then the names.
            const uint32_t count = size >= 4 ? big_endian32(body) : 0;
            // With a count of 2 the names start 12 bytes into the body.
            const char *p = body + 4 + 4 * size_t{count};
            for (uint32_t i = 0; i < count && p < body + size; ++i) {
                // The bound keeps a last name without a terminating zero inside the member.
                index_.emplace_back(p, strnlen(p, static_cast<size_t>(body + size - p)));
                p += index_.back().size() + 1;
            }
        } else if (name == "//") {
            long_names.assign(body, size);
        } else {
            if (name.size() > 1 && name[0] == '/') {
                // "/offset" refers to a long name ending in "/\n".
                const size_t offset = strtoul(name.c_str() + 1, nullptr, 10);
                // This relies on the "//" member coming before any member that refers to it; an
                // offset past its end gives an empty name.
                name = offset < long_names.size() ? long_names.substr(offset) : std::string();
                // Without a terminator find returns npos, which min cuts to the length, so nothing
                // is erased.
                name.erase(std::min(name.size(), name.find("/\n")));
            } else if (!name.empty() && name.back() == '/') {
                name.pop_back();
            }
            members_.push_back({name, std::vector<char>(body, body + size)});
        }
        // A first member of 5 bytes has its data at 68, so the next header is at 74.
        at = data + size + (size & 1);  // members start at even offsets
    }
}

}  // namespace sysout_test
