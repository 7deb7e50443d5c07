/* SPDX-License-Identifier: MIT */
/* The public header in the oldest dialect it promises, pedantic. */
#include <sysout.h>

int header_c89_compiles(void) { return (int)sizeof(sysout_ssize_t); }
