// SPDX-License-Identifier: MIT
// sysout-hexdump -C [FILE]: FILE, or standard input, in the canonical
// layout: each 16 bytes as their offset, the bytes in hexadecimal and the
// printable ones as text; a run of lines like the one before as one "*";
// and the length at the end. With no C library: it reads with its own
// read system call, since sysout has none, and writes each line through
// the buffer, which reports no error (a failed write is dropped, and the
// exit status is still 0).
#include <sysout/start.h>

#include "tool.h"

namespace {

const char program[] = "sysout-hexdump";

constexpr unsigned line_bytes = 16;

// 16 KiB at a time: small enough that the whole program's data lies
// within 32 KiB of its code, where clang 19 for m68k reaches it.
char input[16384];
// The line being filled, and the one before (static: an array on the
// stack that the compiler clears would be a call of memset).
unsigned char line[line_bytes], previous[line_bytes];

// One line: "%08x  ", 16 columns of "xx " (one more space after the
// eighth), " |", the bytes as text, "|\n".
void put_line(sysout_uint64_t offset, const unsigned char *bytes, unsigned count) {
    char line[96];
    sysout_size_t n = sysout_format_hex(line, offset, 8);
    line[n++] = ' ';
    for (unsigned i = 0; i < line_bytes; ++i) {
        if (i == line_bytes / 2) line[n++] = ' ';
        if (i < count) {
            line[n++] = ' ';
            n += sysout_format_hex(line + n, bytes[i], 2);
        } else {
            line[n++] = ' ';
            line[n++] = ' ';
            line[n++] = ' ';
        }
    }
    line[n++] = ' ';
    line[n++] = ' ';
    line[n++] = '|';
    for (unsigned i = 0; i < count; ++i)
        line[n++] = bytes[i] >= 0x20 && bytes[i] < 0x7f ? static_cast<char>(bytes[i]) : '.';
    line[n++] = '|';
    line[n++] = '\n';
    buffered_syscall_write(1, line, n);
}

void put_offset(sysout_uint64_t offset) {
    char line[SYSOUT_FORMAT_HEX_MAX + 1];
    sysout_size_t n = sysout_format_hex(line, offset, 8);
    line[n++] = '\n';
    buffered_syscall_write(1, line, n);
}

bool same_line(const unsigned char *a, const unsigned char *b) {
    for (unsigned i = 0; i < line_bytes; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

int sysout_main(int argc, char **argv, char **) {
    if (argc < 2 || !tool::same(argv[1], "-C") || argc > 3) {
        tool::complain(program, "usage: sysout-hexdump -C [FILE]");
        return 1;
    }
    int fd = 0;
    if (argc == 3) {
        const long opened = tool::open_read_only(argv[2]);
        if (opened < 0) {
            tool::complain(program, argv[2], ": cannot open");
            return 1;
        }
        fd = static_cast<int>(opened);
    }
    unsigned filled = 0;
    bool have_previous = false, squeezing = false;
    sysout_uint64_t offset = 0;  // of the line being filled
    for (;;) {
        const long got = tool::read(fd, input, sizeof input);
        if (got == tool::kernel_eintr) continue;
        if (got < 0) {
            tool::complain(program, "read error");
            buffered_syscall_flush(1);
            return 1;
        }
        if (got == 0) break;
        for (long i = 0; i < got; ++i) {
            line[filled++] = static_cast<unsigned char>(input[i]);
            if (filled < line_bytes) continue;
            if (have_previous && same_line(line, previous)) {
                if (!squeezing) buffered_syscall_write(1, "*\n", 2);
                squeezing = true;
            } else {
                put_line(offset, line, line_bytes);
                squeezing = false;
            }
            for (unsigned k = 0; k < line_bytes; ++k) previous[k] = line[k];
            have_previous = true;
            offset += line_bytes;
            filled = 0;
        }
    }
    if (filled > 0) put_line(offset, line, filled);
    if (offset + filled > 0) put_offset(offset + filled);
    buffered_syscall_flush(1);
    return 0;
}
