// SPDX-License-Identifier: MIT
// The floor writer (floor.cpp), as the benchmarks call it.
#ifndef SYSOUT_BENCH_FLOOR_H
#define SYSOUT_BENCH_FLOOR_H

#include "sysout.h"

extern "C" SYSOUT_API sysout_ssize_t floor_write(int fd, const char *buf,
                                                 sysout_size_t count) SYSOUT_NOEXCEPT;

#endif
