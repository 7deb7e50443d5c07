// SPDX-License-Identifier: MIT
// The public header after the C library's <string.h>, as C++17, under the
// strictest warnings a user may pass (GCC: -Wredundant-decls, clang:
// -Weverything, which includes -Wc++98-compat; see CMakeLists.txt).
#include <string.h>
#include <sysout.h>
#include <sysout/format.h>

typedef char header_strict_cpp_size[sizeof(sysout_size_t) == sizeof(size_t) ? 1 : -1];

// sysout/format.h under the same warnings, print instantiated.
int header_strict_cpp_format();
int header_strict_cpp_format() {
    static int object;
    char text[SYSOUT_FORMAT_F64_MAX];
    return static_cast<int>(sysout::print(-1, "", 'c', true, -1, 1UL, &object, 0.5, 0.5f)) +
           static_cast<int>(sysout_format_f64(text, 1.0) + sysout_format_f32(text, 1.0f));
}
