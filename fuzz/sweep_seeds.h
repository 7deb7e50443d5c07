// SPDX-License-Identifier: MIT
// The seeds that sweep every piece size of the tests' sweep
// (tests/unit/piece_sizes.h): each size from an empty buffer, and each on a
// fill of 1 to 13 bytes, which puts the piece at every small misalignment. The
// replay checks them in every build, and the fuzzer starts from them too.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "input.h"
#include "piece_sizes.h"

namespace sysout_fuzz {

inline std::vector<std::pair<std::string, std::string>> sweep_seeds() {
    std::string from_empty, on_a_fill;
    for (size_t n : sysout_test::sweep_piece_sizes()) {
        from_empty += op(kWrite, 0, n) + op(kFlush, 0);
        on_a_fill += op(kWrite, 1, 1 + n % 13) + op(kWrite, 1, n) + op(kFlush, 1);
    }
    return {{"sweep-from-empty", from_empty}, {"sweep-on-a-fill", on_a_fill}};
}

}  // namespace sysout_fuzz
