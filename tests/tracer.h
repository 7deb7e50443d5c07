// SPDX-License-Identifier: MIT
// A ptrace tracer that shortens a write at its entry, so that the kernel
// really does take fewer bytes than were asked for.
#pragma once

#include <cstddef>
#include <functional>

namespace sysout_test {

// Runs `body` in a child traced by this process. The child's first write(2)
// that asks for more than `cut` bytes is cut to `cut` at entry. `status` is
// the child's wait status.
struct Traced {
    int status;
    bool cut;  // whether a write was cut
};
Traced run_with_first_long_write_cut(size_t cut, const std::function<void()> &body);

// Why this process cannot trace a child, or null when it can.
const char *why_no_tracer();

}  // namespace sysout_test
