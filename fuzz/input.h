// SPDX-License-Identifier: MIT
// The fuzzer's input format, which sysout_fuzz.cpp decodes and seeds.py and
// the sweep seeds below encode. An input is a run of operations, three
// bytes each (a short last one reads zeros for its missing bytes):
//
//   code   bits 0-1: the kind (Kind below)
//          bits 2-3: the target: sockets 0 to 2, or 3 (kFailing), a
//                    descriptor that fails every write (EBADF)
//          bit 4:    (kNoForward) the program's replacement flush does not
//                    forward to the library's during this operation
//   lo hi  the count, little-endian, taken mod 3 * 4096 + 1 (a small
//          write: mod 65); a flush does not use it
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace sysout_fuzz {

enum Kind : unsigned { kWrite = 0, kFlush = 1, kDirect = 2, kSmallWrite = 3 };
constexpr int kSockets = 3;
constexpr int kFailing = kSockets;
constexpr size_t kCountLimit = 3 * 4096 + 1;
constexpr size_t kSmallCountLimit = 65;
constexpr unsigned kNoForward = 0x10;

inline std::string op(Kind kind, int target, size_t n = 0) {
    return {static_cast<char>(kind | static_cast<unsigned>(target) << 2),
            static_cast<char>(n & 0xff), static_cast<char>(n >> 8 & 0xff)};
}

}  // namespace sysout_fuzz
