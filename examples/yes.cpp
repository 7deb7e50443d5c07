// SPDX-License-Identifier: MIT
// sysout-yes [WORD]...: the words, separated by spaces, or "y", as a line
// written over and over until the output fails, with no C library. A
// closed pipe ends it by SIGPIPE, as the kernel ends any writer.
//
// It writes with syscall_write, not through the buffer, whose flush
// reports no error: with SIGPIPE ignored a write to a closed pipe fails
// with EPIPE, and a program that could not see that would never stop.
#include <sysout/start.h>

#include "tool.h"

namespace {

// As many whole lines as fit, written at once.
char block[8192];

}  // namespace

int sysout_main(int argc, char **argv, char **) {
    static char y[] = "y";
    // Set, not initialised: clang at -O0 copies an initialised array
    // from a constant with memcpy on some processors (mips).
    char *only[1];
    only[0] = y;
    char **words = argc > 1 ? argv + 1 : only;
    const int count = argc > 1 ? argc - 1 : 1;
    sysout_size_t length = 0;  // of one line
    for (int i = 0; i < count; ++i) length += strlen(words[i]) + 1;
    if (length <= sizeof block) {
        sysout_size_t used = 0;
        while (used + length <= sizeof block) {
            for (int i = 0; i < count; ++i) {
                for (const char *c = words[i]; *c; ++c) block[used++] = *c;
                block[used++] = i + 1 < count ? ' ' : '\n';
            }
        }
        while (tool::write_all(1, block, used)) {
        }
    } else {
        // A line longer than the block: its pieces, each as it is.
        for (;;) {
            for (int i = 0; i < count; ++i)
                if (!tool::write_all(1, words[i], strlen(words[i])) ||
                    !tool::write_all(1, i + 1 < count ? " " : "\n", 1))
                    goto failed;
        }
    }
failed:
    tool::complain("sysout-yes", "standard output: write error");
    return 1;
}
