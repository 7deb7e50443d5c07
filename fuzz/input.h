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
//          bit 5:    (kFormat) an append of sysout/format.h instead, whose
//                    function bits 0-1 and 6 give, mod 5 (Format below)
//          bit 7:    (kFloat) with bit 5: a floating-point append instead,
//                    of a double (bit 0 clear) or a float (bit 0 set)
//   lo hi  the count, little-endian, taken mod 3 * 4096 + 1 (a small
//          write: mod 65); a flush does not use it
//
// An append reads nine bytes more:
//
//   value  eight bytes, little-endian, shifted right by mod % 64
//   mod    one byte; mod % 20 is also the hexadecimal minimum (above 16 it
//          means 16)
//
// Its string is that many bytes of the source as the count says (mod 65,
// up to its first zero byte); its character is the count's low byte. A
// floating-point append takes the value's bits unshifted (a float its low
// 32), and the modifier is unused.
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
constexpr unsigned kFormat = 0x20;
constexpr unsigned kFloat = 0x80;
enum Format : unsigned { kUnsigned = 0, kSigned = 1, kHex = 2, kString = 3, kChar = 4 };

inline unsigned format_of(unsigned code) { return ((code & 3) | (code >> 6 & 1) << 2) % 5; }

inline std::string op(Kind kind, int target, size_t n = 0) {
    return {static_cast<char>(kind | static_cast<unsigned>(target) << 2),
            static_cast<char>(n & 0xff), static_cast<char>(n >> 8 & 0xff)};
}

}  // namespace sysout_fuzz
