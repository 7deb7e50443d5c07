// SPDX-License-Identifier: MIT
// The public header in the oldest C++ dialect it promises, pedantic.
#include <sysout.h>

int header_cpp98_compiles() { return static_cast<int>(sizeof(sysout_ssize_t)); }
