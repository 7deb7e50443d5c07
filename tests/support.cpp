/*
 * Sets up sockets, pipes, child processes and signals for the tests, and reads back what reached
 * the kernel. Setup failures in the socket, pipe, fork and library lookup helpers print a message
 * and abort, so a test never goes on with a half-made fixture. Waiting is done by polling, and the
 * signal helper keeps its state in file-level variables that its handler can reach.
 */
#include "support.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace sysout_test {

SeqPacketPair::SeqPacketPair() {
    int sv[2];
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

std::vector<std::string> SeqPacketPair::records() const {
    std::vector<std::string> out;
    std::string buf(1 << 17, '\0');
    for (;;) {
        ssize_t n = recv(reader, &buf[0], buf.size(), MSG_DONTWAIT | MSG_TRUNC);
        if (n < 0) break;  // EAGAIN: nothing more queued
        out.emplace_back(buf.data(), static_cast<size_t>(n));
    }
    return out;
}

void one_page_pipe(int fds[2], int flags) {
    // F_SETPIPE_SZ returns the capacity really set, which the kernel rounds up to whole pages, so
    // a system with larger pages aborts here.
    if (pipe2(fds, O_CLOEXEC | flags) != 0 || fcntl(fds[1], F_SETPIPE_SZ, 4096) != 4096) {
        perror("one-page pipe");
        abort();
    }
}

std::string read_available(int fd) {
    std::string out;
    char buf[65536];
    int flags = fcntl(fd, F_GETFL);
    // O_NONBLOCK belongs to the open file description, which duplicated descriptors share, hence
    // the restore below.
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    fcntl(fd, F_SETFL, flags);
    return out;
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

std::string pattern(size_t n, unsigned seed) {
    std::string s(n, '\0');
    unsigned x = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, so a seed gives the same bytes on every run. With
        // seed 0, x goes from 12345 to 3554416254; shifted by 23 that is 423, stored as byte 0xA7.
        x = x * 1103515245u + 12345u;
        s[i] = static_cast<char>(x >> 23);
    }
    return s;
}

int in_child(const std::function<void()> &body) {
    // Output still in stdio buffers would be copied by fork and could be printed twice.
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
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The raw status, to be read with WIFEXITED and the like: exit code 3 comes back as 768.
    return status;
}

void discard_pending() {
    int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    buffered_syscall_flush(fd);
    close(fd);
}

strlen_fn library_strlen() {
    static strlen_fn fn = [] {
        // RTLD_NOLOAD finds only a copy already loaded. The handle stays open, which keeps the
        // cached pointer valid.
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
    // The name in parentheses may itself hold ")" or spaces, so the last one counts: "7 (a) b) S"
    // gives 'S'.
    size_t close_paren = stat.rfind(')');
    if (close_paren == std::string::npos || close_paren + 2 >= stat.size()) return '?';
    return stat[close_paren + 2];
}

bool wait_until(const std::function<bool()> &pred) {
    for (int i = 0; i < 10000; ++i) {
        if (pred()) return true;
        struct timespec ms = {0, 1000000};
        nanosleep(&ms, nullptr);
    }
    // One more check, for a condition met during the last sleep.
    return pred();
}

bool under_valgrind() {
    const char *preload = getenv("LD_PRELOAD");
    return preload != nullptr && strstr(preload, "vgpreload") != nullptr;
}

namespace {
std::atomic<int> signal_deliveries;
// One slot for the saved action and one counter, so only one InterruptingSignal should live at a
// time.
struct sigaction previous_action;
void count_delivery(int) { signal_deliveries.fetch_add(1); }
}  // namespace

InterruptingSignal::InterruptingSignal() {
    signal_deliveries = 0;
    struct sigaction sa = {};
    sa.sa_handler = count_delivery;
    sa.sa_flags = 0;  // no SA_RESTART: a blocked call returns EINTR
    sigemptyset(&sa.sa_mask);
    sigaction(SIGUSR1, &sa, &previous_action);
}

InterruptingSignal::~InterruptingSignal() { sigaction(SIGUSR1, &previous_action, nullptr); }

int InterruptingSignal::deliveries() const { return signal_deliveries.load(); }

}  // namespace sysout_test
