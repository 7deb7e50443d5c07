// The demo: a program with no C library, run as a user runs it. Its output
// goes to a SOCK_SEQPACKET socket so that its writes can be counted.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "demo_lines.h"
#include "elf_file.h"
#include "support.h"

using namespace sysout_test;

namespace {

TEST(Demo, LinksNothingButTheLibrary) {
    ElfFile demo(SYSOUT_DEMO_FILE);
    ASSERT_TRUE(demo.ok()) << demo.error();
    EXPECT_EQ(demo.needed(), std::vector<std::string>{"libsysout.so"});
}

TEST(Demo, PrintsItsLinesInOneWriteAndExitsWithItsStatus) {
    SeqPacketPair out;
    const int status = in_child([&] {
        dup2(out.writer, 1);
        std::vector<std::string> words;
#ifdef SYSOUT_TEST_EMULATOR
        std::istringstream emulator(SYSOUT_TEST_EMULATOR);
        for (std::string w; emulator >> w;) words.push_back(w);
#endif
        words.push_back(SYSOUT_DEMO_FILE);
        std::vector<char *> argv;
        for (auto &w : words) argv.push_back(&w[0]);
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    });
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), DEMO_EXIT_STATUS);
    std::string all_lines;
    for (const char *line : {DEMO_LINES}) all_lines += line;
    const auto records = out.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], all_lines);
}

}  // namespace
