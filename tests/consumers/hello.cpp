// A C++ program with the standard library, using sysout beside it.
#include <cstring>
#include <string>

#include <sysout.h>

int main() {
    const std::string line = std::string(CONSUMER_LINE) + "\n";
    buffered_syscall_write(1, line.data(), line.size());
    buffered_syscall_flush(1);
    return std::strlen(line.c_str()) == line.size() ? 0 : 1;
}
