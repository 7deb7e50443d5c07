// SPDX-License-Identifier: MIT
#include "support.h"

#include <dlfcn.h>
#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace sysout_test {

SeqPacketPair::SeqPacketPair() {
    int sv[2];
    // A sequenced-packet socket keeps message boundaries, so each write arrives as one record and
    // the sizes of the records show how the bytes were divided among system calls.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) {
        perror("socketpair");
        abort();
    }
    writer = sv[0];
    reader = sv[1];
}

SeqPacketPair::~SeqPacketPair() {
    close(writer);
    close(reader);
}

// Drains what is queued without waiting. The writer must still be open: at end of file recv
// returns 0, which does not end this loop.
std::vector<std::string> SeqPacketPair::records() const {
    std::vector<std::string> out;
    scratch_.resize(1 << 17);
    for (;;) {
        ssize_t n = recv(reader, scratch_.data(), scratch_.size(), MSG_DONTWAIT | MSG_TRUNC);
        if (n < 0) break;  // EAGAIN: nothing more queued
        out.emplace_back(scratch_.data(), static_cast<size_t>(n));
    }
    return out;
}

void one_page_pipe(int fds[2], int flags) {
    // F_SETPIPE_SZ returns the capacity the kernel actually set, which is rounded up to whole
    // pages, so a system with larger pages ends here.
    if (pipe2(fds, O_CLOEXEC | flags) != 0 || fcntl(fds[1], F_SETPIPE_SZ, 4096) != 4096) {
        perror("one-page pipe");
        abort();
    }
}

std::string read_available(int fd) {
    std::string out;
    char buf[65536];
    int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    // O_NONBLOCK belongs to the open file description, so leaving it set would also change later
    // reads through any duplicate of fd.
    fcntl(fd, F_SETFL, flags);
    return out;
}

// The two-second limit applies to each wait, not to the whole call. The result can be short, after
// a timeout or end of file, or longer than want: with want 10 and 5000 bytes queued, one read
// returns all 5000.
std::string read_up_to(int fd, size_t want) {
    std::string got;
    char buf[8192];
    while (got.size() < want) {
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0) break;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

std::vector<size_t> sizes(const std::vector<std::string> &records) {
    std::vector<size_t> out;
    for (const auto &r : records) out.push_back(r.size());
    return out;
}

std::string concat(const std::vector<std::string> &records) {
    std::string out;
    for (const auto &r : records) out += r;
    return out;
}

::testing::AssertionResult same_records(const std::vector<std::string> &got,
                                        const std::vector<std::string> &want) {
    if (got == want) return ::testing::AssertionSuccess();
    auto out = ::testing::AssertionFailure();
    out << "got " << got.size() << " records of sizes " << ::testing::PrintToString(sizes(got))
        << ", want " << want.size() << " of sizes " << ::testing::PrintToString(sizes(want));
    const std::string g = concat(got), w = concat(want);
    size_t i = 0;
    while (i < g.size() && i < w.size() && g[i] == w[i]) ++i;
    // Records that differ only in how they are split have no differing offset: {"ab", "c"} against
    // {"a", "bc"} fails on the sizes alone.
    if (i < g.size() || i < w.size()) out << "; the bytes first differ at offset " << i;
    return out;
}

std::string pattern(size_t n, unsigned seed) {
    std::string s(n, '\0');
    unsigned x = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        // Takes bits 23 to 30, since the low bits of a generator modulo 2^32 repeat after short
        // cycles. The bytes depend on the seed and position alone, so a shorter pattern is a
        // prefix of a longer one.
        s[i] = static_cast<char>(x >> 23);
    }
    return s;
}

pid_t start_child(const std::function<void()> &body) {
    // Fork copies unwritten stdio output, which the child could then print a second time.
    fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        perror("fork");
        abort();
    }
    if (pid == 0) {
        body();
        _exit(0);
    }
    return pid;
}

// Returns the raw wait status, to be read with WIFEXITED and its kin; it is 0 when body simply
// returns.
int in_child(const std::function<void()> &body) {
    const pid_t pid = start_child(body);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

void discard_pending() {
    int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    buffered_syscall_flush(fd);
    close(fd);
}

strlen_fn library_strlen() {
    static strlen_fn fn = [] {
        void *lib = dlopen("libsysout.so", RTLD_NOW | RTLD_NOLOAD);
        if (lib == nullptr) {
            fprintf(stderr, "libsysout.so is not loaded: %s\n", dlerror());
            abort();
        }
        return reinterpret_cast<strlen_fn>(dlsym(lib, "strlen"));
    }();
    return fn;
}

char thread_state(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The thread's name stands in parentheses and may itself contain spaces or ')', so only the
    // last one ends it. In "12 (a) b) S 1" the state is the 'S' two characters after it.
    size_t close_paren = stat.rfind(')');
    if (close_paren == std::string::npos || close_paren + 2 >= stat.size()) return '?';
    return stat[close_paren + 2];
}

bool wait_until(const std::function<bool()> &pred) {
    for (int i = 0; i < 5000; ++i) {
        if (pred()) return true;
        struct timespec ms = {0, 1000000};
        nanosleep(&ms, nullptr);
    }
    return pred();
}

bool under_valgrind() {
    const char *preload = getenv("LD_PRELOAD");
    return preload != nullptr && strstr(preload, "vgpreload") != nullptr;
}

namespace {

// Shared by all BlockedCall objects and reset by each constructor, as the SIGUSR1 handler is
// process-wide, so only one may live at a time.
std::atomic<int> signal_deliveries;
void count_delivery(int) { signal_deliveries.fetch_add(1); }
}  // namespace

struct BlockedCall::State {
    struct sigaction previous;
    std::atomic<pid_t> tid{0};
    std::atomic<bool> finished{false};
    std::thread thread;
};

BlockedCall::BlockedCall(std::function<void()> body) : state_(new State) {
    signal_deliveries = 0;
    struct sigaction sa = {};
    sa.sa_handler = count_delivery;
    sa.sa_flags = 0;  // no SA_RESTART: a blocked call returns EINTR
    sigemptyset(&sa.sa_mask);
    sigaction(SIGUSR1, &sa, &state_->previous);
    State *st = state_.get();
    st->thread = std::thread([st, body = std::move(body)] {
        st->tid = gettid();
        body();
        st->finished = true;
    });
}

BlockedCall::~BlockedCall() {
    // Joining a thread that is still blocked would hang the whole program, so a call stuck for
    // about five seconds aborts instead.
    if (!wait_until([this] { return state_->finished.load(); })) {
        fprintf(stderr, "a blocked call never returned\n");
        abort();
    }
    join();
    // Restored only after the join: under the default action, a SIGUSR1 still on its way to the
    // thread would kill the process.
    sigaction(SIGUSR1, &state_->previous, nullptr);
}

bool BlockedCall::blocked() const {
    // The thread names itself just before the call, so the first sleep
    // that follows is the call's.
    return wait_until([this] {
               // A body that returns without sleeping also ends the wait, and the second check
               // then turns the result into false.
               return state_->finished || (state_->tid != 0 && thread_state(state_->tid) == 'S');
           }) &&
           !state_->finished;
}

// True means that the handler ran, not that the interrupted call has returned yet; finished() or
// join() tells that.
bool BlockedCall::interrupt() {
    const int before = signal_deliveries.load();
    pthread_kill(state_->thread.native_handle(), SIGUSR1);
    return wait_until([&] { return signal_deliveries.load() == before + 1; });
}

bool BlockedCall::finished() const { return state_->finished; }

void BlockedCall::join() {
    if (state_->thread.joinable()) state_->thread.join();
}

}  // namespace sysout_test
