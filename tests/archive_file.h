// SPDX-License-Identifier: MIT
// A reader for the Unix archive format (`ar`) as GNU ar writes it: the
// symbol index that the linker searches, and each member's name and bytes.
#pragma once

#include <string>
#include <vector>

namespace sysout_test {

struct ArchiveMember {
    std::string name;
    std::vector<char> bytes;
};

class ArchiveFile {
public:
    explicit ArchiveFile(const std::string &path);
    bool ok() const { return error_.empty(); }
    const std::string &error() const { return error_; }

    // The names in the symbol index: what a static link can pull from it.
    const std::vector<std::string> &index() const { return index_; }
    const std::vector<ArchiveMember> &members() const { return members_; }

private:
    std::vector<std::string> index_;
    std::vector<ArchiveMember> members_;
    std::string error_;
};

}  // namespace sysout_test
