// SPDX-License-Identifier: MIT
// What float_print.c must print, made on the host by std::to_chars:
// float_expected.txt is this program's output, and a native build checks
// that it still is (LibcFree.FloatExpected).
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "float_values.h"

template <class T>
void line(T v) {
    char text[64];
    const auto n = static_cast<int>(std::to_chars(text, text + sizeof text, v).ptr - text);
    std::printf("%.*s %.*s\n", n, text, n, text);
}

int main() {
    for (const uint64_t bits : double_values) {
        double v;
        std::memcpy(&v, &bits, sizeof v);
        line(v);
    }
    for (const uint32_t bits : float_values) {
        float v;
        std::memcpy(&v, &bits, sizeof v);
        line(v);
    }
}
