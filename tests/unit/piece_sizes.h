// SPDX-License-Identifier: MIT
// The piece sizes that the sweeps write: every size from 0 to 1100 bytes,
// through each size class of the buffer's copy (1-3, 4-16, 17-64, the
// 32-byte loop, the processor's bulk move from a few hundred bytes), and
// around one and two whole buffers. The sweep test, the bounds test and the
// fuzzer's sweep seeds all take them from here.
#pragma once

#include <cstddef>
#include <vector>

#include "sysout.h"

namespace sysout_test {

inline std::vector<size_t> sweep_piece_sizes() {
    constexpr size_t buf = SYSOUT_BUFFER_SIZE;
    std::vector<size_t> sizes;
    for (size_t n = 0; n <= 1100; ++n) sizes.push_back(n);
    for (size_t n : {buf - 1, buf, buf + 1, 2 * buf + 1}) sizes.push_back(n);
    return sizes;
}

}  // namespace sysout_test
