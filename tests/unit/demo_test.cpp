// SPDX-License-Identifier: MIT
// The demos: programs with no C library, run as a user runs them. Their
// output goes to a SOCK_SEQPACKET socket so that their writes can be
// counted. sysout-demo needs the system's loader and libsysout.so;
// sysout-demo-static needs nothing but the kernel.
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "demo_lines.h"
#include "support.h"

using namespace sysout_test;

namespace {

std::string demo_output() {
    std::string all_lines;
    for (const char *line : {DEMO_LINES}) all_lines += line;
    return all_lines;
}

std::vector<std::string> emulator() {
    std::vector<std::string> words;
#ifdef SYSOUT_TEST_EMULATOR
    std::istringstream in(SYSOUT_TEST_EMULATOR);
    for (std::string w; in >> w;) words.push_back(w);
#endif
    return words;
}

struct Outcome {
    int status = 0;
    std::vector<std::string> records;  // the writes to standard output
    std::string skip;                  // why the child could not get ready
    std::string exec_error;            // why execve failed
};

// Runs `argv` (found on PATH) in a child with an empty environment and its
// standard output on a socket. `prepare` runs in the child first; a
// complaint from it stops the child before execve and is reported as a
// reason to skip.
Outcome run(std::vector<std::string> argv, const std::function<std::string()> &prepare = nullptr) {
    SeqPacketPair out;
    int report[2];  // closed by a successful execve
    if (pipe2(report, O_CLOEXEC) != 0) abort();
    Outcome o;
    o.status = in_child([&] {
        close(report[0]);
        const auto say = [&](char kind, const std::string &why) {
            const std::string msg = kind + why;
            (void)!write(report[1], msg.data(), msg.size());
            _exit(127);
        };
        if (prepare) {
            const std::string why = prepare();
            if (!why.empty()) say('S', why);
        }
        dup2(out.writer, 1);
        std::vector<char *> args;
        for (auto &w : argv) args.push_back(&w[0]);
        args.push_back(nullptr);
        char *no_env[] = {nullptr};
        execvpe(args[0], args.data(), no_env);  // searches this process's PATH
        say('F', std::string("execve ") + argv[0] + ": " + strerror(errno));
    });
    close(report[1]);
    char buf[512];
    const ssize_t n = read(report[0], buf, sizeof buf);
    close(report[0]);
    if (n > 0) (buf[0] == 'S' ? o.skip : o.exec_error).assign(buf + 1, static_cast<size_t>(n - 1));
    o.records = out.records();
    return o;
}

void expect_demo_ran(const Outcome &o) {
    ASSERT_EQ(o.exec_error, "");
    ASSERT_TRUE(WIFEXITED(o.status)) << "status " << o.status;
    EXPECT_EQ(WEXITSTATUS(o.status), DEMO_EXIT_STATUS);
    EXPECT_EQ(o.records, std::vector<std::string>{demo_output()})
        << "not the demo's lines in one write";
}

// --- Running them. ---

struct DemoFile {
    const char *name;
    const char *path;
    bool needs_target_root;  // under emulation: the target's loader and libraries
};
void PrintTo(const DemoFile &f, std::ostream *os) { *os << f.path; }

class Demos : public ::testing::TestWithParam<DemoFile> {};

TEST_P(Demos, PrintItsLinesInOneWriteAndExitWithItsStatus) {
    std::vector<std::string> argv = emulator();
    // The static demo runs under the emulator alone, without the target's
    // root (-L): it opens no file.
    if (!GetParam().needs_target_root && !argv.empty()) argv.resize(1);
    argv.push_back(GetParam().path);
    expect_demo_ran(run(argv));
}

INSTANTIATE_TEST_SUITE_P(Both, Demos,
                         ::testing::Values(DemoFile{"Dynamic", SYSOUT_DEMO_FILE, true},
                                           DemoFile{"Static", SYSOUT_STATIC_DEMO_FILE, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// A fresh folder beside the demos holding one copy of `program`, as the
// root of a process: no loader, no libraries, no /dev, no /proc.
class EmptyRoot : public ::testing::Test {
protected:
    std::string root;

    void SetUp() override {
        if (!emulator().empty()) {
            GTEST_SKIP()
                << "under emulation the emulator, a host program, would have to be in the root";
        }
        std::string tmpl =
            std::filesystem::path(SYSOUT_STATIC_DEMO_FILE).parent_path() / "empty-root.XXXXXX";
        ASSERT_NE(mkdtemp(&tmpl[0]), nullptr) << strerror(errno);
        root = tmpl;
    }
    void TearDown() override {
        if (!root.empty()) std::filesystem::remove_all(root);
    }

    // Runs `program` as /program inside the root.
    Outcome run_inside(const std::string &program) {
        const std::string name = std::filesystem::path(program).filename();
        std::filesystem::copy_file(program, root + "/" + name);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root),
                                std::filesystem::directory_iterator()),
                  1);
        return run({"/" + name}, [&] { return enter(root); });
    }

private:
    // Makes `dir` the child's root: directly where the process may, or in a
    // user namespace of its own, where it is root and may.
    static std::string enter(const std::string &dir) {
        if (chroot(dir.c_str()) != 0) {
            if (errno != EPERM) return std::string("chroot: ") + strerror(errno);
            const std::string uid = std::to_string(getuid()), gid = std::to_string(getgid());
            if (unshare(CLONE_NEWUSER) != 0)
                return std::string("no right to chroot and no user namespace: ") + strerror(errno);
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
            if (chroot(dir.c_str()) != 0)
                return std::string("chroot in a user namespace: ") + strerror(errno);
        }
        if (chdir("/") != 0) return std::string("chdir: ") + strerror(errno);
        return std::string();
    }
};

TEST_F(EmptyRoot, TheStaticDemoRunsAlone) {
    const Outcome o = run_inside(SYSOUT_STATIC_DEMO_FILE);
    if (!o.skip.empty()) GTEST_SKIP() << o.skip;
    expect_demo_ran(o);
}

// The same root stops the dynamic demo: the kernel finds no loader there.
TEST_F(EmptyRoot, TheDynamicDemoCannotStartWithoutTheLoader) {
    if (under_valgrind()) GTEST_SKIP() << "valgrind ends a process whose execve fails";
    const Outcome o = run_inside(SYSOUT_DEMO_FILE);
    if (!o.skip.empty()) GTEST_SKIP() << o.skip;
    EXPECT_NE(o.exec_error.find(strerror(ENOENT)), std::string::npos) << o.exec_error;
    EXPECT_EQ(o.records, std::vector<std::string>{});
}

}  // namespace
