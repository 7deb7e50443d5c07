// Shared helpers for the tests: kernel objects to write into, a way to read
// back exactly what the kernel received, and child processes to end.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sysout.h"

namespace sysout_test {

// A connected SOCK_SEQPACKET pair: every write(2) on `writer` arrives at
// `reader` as one record, so the records are the writes the kernel saw.
struct SeqPacketPair {
    int writer = -1;
    int reader = -1;
    SeqPacketPair();
    ~SeqPacketPair();
    SeqPacketPair(const SeqPacketPair &) = delete;
    SeqPacketPair &operator=(const SeqPacketPair &) = delete;
    // Every record queued so far, in order, without blocking.
    std::vector<std::string> records() const;
};

// A pipe shrunk to one page (4096 bytes), with O_CLOEXEC and `flags`:
// a write of up to a page must go in whole, so once anything is in it a
// one-page write waits (or, non-blocking, meets EAGAIN).
void one_page_pipe(int fds[2], int flags = 0);

// Reads whatever `fd` holds now, without blocking.
std::string read_available(int fd);

// Sizes of a list of records.
std::vector<size_t> sizes(const std::vector<std::string> &records);
std::string concat(const std::vector<std::string> &records);

// n bytes that differ from their neighbours, and from those of another
// seed, so that a lost, doubled or moved byte shows.
std::string pattern(size_t n, unsigned seed = 0);

// Runs `body` in a forked child and returns its wait status. If `body`
// returns, the child ends with status 0 through _exit.
int in_child(const std::function<void()> &body);

// Empties the library's buffer by flushing it to /dev/null, so that each
// test starts from an empty buffer whatever ran before it.
void discard_pending();

// A fixture that starts and ends each test with an empty buffer.
template <typename Base = ::testing::Test>
class WithEmptyBuffer : public Base {
protected:
    void SetUp() override { discard_pending(); }
    void TearDown() override { discard_pending(); }
};

// The library's own strlen, looked up in libsysout.so itself: in a test
// process the C library's strlen, or a sanitizer's, may come first.
using strlen_fn = sysout_size_t (*)(const char *);
strlen_fn library_strlen();

// The kernel's view of a thread: its state letter from /proc ('S' while it
// sleeps in a blocking call).
char thread_state(pid_t tid);
// Waits, for a few seconds at most, until `pred` holds; returns whether it did.
bool wait_until(const std::function<bool()> &pred);

// Whether this process runs under valgrind, which performs the system
// calls itself.
bool under_valgrind();

// Installs a SIGUSR1 handler without SA_RESTART for its lifetime, so that
// the signal interrupts a blocked system call, and counts deliveries.
class InterruptingSignal {
public:
    InterruptingSignal();
    ~InterruptingSignal();
    int deliveries() const;
};

}  // namespace sysout_test
