// The demo: a program with no C library, run as a user runs it. Its output
// goes to a SOCK_SEQPACKET socket so that its writes can be counted.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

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
    EXPECT_EQ(WEXITSTATUS(status), 3);
    const auto records = out.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0],
              "sysout demo: no C library in this process.\n"
              "Each line is measured with strlen and buffered;\n"
              "one flush hands all of them to the kernel in a single write.\n"
              "Exiting with status 3 through exit_group.\n");
}

}  // namespace
