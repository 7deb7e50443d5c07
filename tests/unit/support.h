// SPDX-License-Identifier: MIT
// Shared helpers for the tests: kernel objects to write into, a way to read
// back exactly what the kernel received, and child processes to end.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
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

private:
    mutable std::vector<char> scratch_;  // one receive buffer, reused
};

// A pipe shrunk to one page (4096 bytes), with O_CLOEXEC and `flags`:
// a write of up to a page must go in whole, so once anything is in it a
// one-page write waits (or, non-blocking, meets EAGAIN).
void one_page_pipe(int fds[2], int flags = 0);

// Reads whatever `fd` holds now, without blocking.
std::string read_available(int fd);
// Reads until `want` bytes arrived or nothing more came for two seconds.
std::string read_up_to(int fd, size_t want);

// Sizes of a list of records.
std::vector<size_t> sizes(const std::vector<std::string> &records);
std::string concat(const std::vector<std::string> &records);
// Whether two lists of records are equal; if not, says how in a line
// (sizes, and the first byte that differs) instead of printing them whole.
::testing::AssertionResult same_records(const std::vector<std::string> &got,
                                        const std::vector<std::string> &want);

// n bytes that differ from their neighbours, and from those of another
// seed, so that a lost, doubled or moved byte shows.
std::string pattern(size_t n, unsigned seed = 0);

// Forks a child that runs `body` and ends with status 0 through _exit if
// `body` returns; in_child also waits for it and returns its wait status.
pid_t start_child(const std::function<void()> &body);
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
// Waits, five seconds at most, until `pred` holds; returns whether it did.
bool wait_until(const std::function<bool()> &pred);

// Whether this process runs under valgrind, which performs the system
// calls itself.
bool under_valgrind();

// A thread that makes a call which blocks in the kernel, and a signal
// without SA_RESTART to interrupt it. The handler is installed for the
// object's lifetime. The destructor waits for the call to return, and ends
// the program if it has not within five seconds: a test that stopped early
// must not wait for ever.
//
//     BlockedCall call([&] { result = syscall_write(full_pipe, ...); });
//     ASSERT_TRUE(call.blocked());
//     ASSERT_TRUE(call.interrupt());
class BlockedCall {
public:
    explicit BlockedCall(std::function<void()> body);
    ~BlockedCall();
    BlockedCall(const BlockedCall &) = delete;
    BlockedCall &operator=(const BlockedCall &) = delete;

    // Waits, five seconds at most, until the thread sleeps in the kernel;
    // false if it never did, or returned instead.
    bool blocked() const;
    // Sends the signal and waits until its handler ran, once.
    bool interrupt();
    // Whether `body` has returned.
    bool finished() const;
    void join();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace sysout_test
