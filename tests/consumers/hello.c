/* A C program with the C library, using sysout beside it. */
#include <stdio.h>
#include <string.h>

#include <sysout.h>

int main(void) {
    const char *line = CONSUMER_LINE "\n";
    buffered_syscall_write(1, line, strlen(line));
    buffered_syscall_flush(1);
    return 0;
}
