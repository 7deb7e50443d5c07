// SPDX-License-Identifier: MIT
// A ptrace tracer that shortens a write at its entry, so that the kernel
// really does take fewer bytes than were asked for.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace sysout_test {

// Runs `body` in a child traced by this process. Each cut is made once, in
// order: the child's next write(2) that asks for more than the cut's bytes
// is cut to them at entry. `status` is the child's wait status.
struct Traced {
    int status;
    bool cut;  // whether every cut was made
};
Traced run_with_long_writes_cut(const std::vector<size_t> &cuts, const std::function<void()> &body);

// Why this process cannot trace a child, or null when it can.
const char *why_no_tracer();

}  // namespace sysout_test
