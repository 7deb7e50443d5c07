// SPDX-License-Identifier: MIT
// A C++ program with the standard library, using sysout beside it: both
// headers.
#include <cstring>
#include <string>

#include <sysout.h>
#include <sysout/format.h>

/* Built from a CMake package, which passes the version it reported: the
 * header found beside it must name the same. */
#ifdef CONSUMER_VERSION_MAJOR
#  if !defined(SYSOUT_VERSION_MAJOR) || SYSOUT_VERSION_MAJOR != CONSUMER_VERSION_MAJOR || \
      SYSOUT_VERSION_MINOR != CONSUMER_VERSION_MINOR ||                                   \
      SYSOUT_VERSION_PATCH != CONSUMER_VERSION_PATCH
#    error "sysout.h and the CMake package name different versions"
#  endif
#endif

int main() {
    const std::string line = std::string(CONSUMER_LINE) + "\n";
    sysout::print(1, line.c_str());
    buffered_syscall_flush(1);
    return std::strlen(line.c_str()) == line.size() ? 0 : 1;
}
