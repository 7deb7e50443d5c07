// SPDX-License-Identifier: MIT
// Runs the fuzzer's check over saved inputs, without libFuzzer, so that
// every build (any compiler, sanitizers, valgrind, emulated processors)
// replays the corpus as an ordinary test: the sweep seeds first
// (sweep_seeds.h), then the files or folders of files given as arguments.
// A mismatch aborts in the check itself, after this program has named the
// input.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sweep_seeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

bool is_directory(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The files of a folder, in name order so that every run is the same.
std::vector<std::string> files_in(const std::string &dir) {
    std::vector<std::string> out;
    if (DIR *d = opendir(dir.c_str())) {
        while (const dirent *e = readdir(d)) {
            const std::string path = dir + "/" + e->d_name;
            if (e->d_name[0] != '.' && !is_directory(path)) out.push_back(path);
        }
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        if (is_directory(argv[i])) {
            const auto files = files_in(argv[i]);
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else {
            inputs.push_back(argv[i]);
        }
    }
    if (inputs.empty()) {
        fprintf(stderr, "usage: %s FILE_OR_FOLDER... (found no input)\n", argv[0]);
        return 2;
    }
    const auto replay = [](const std::string &name, const std::string &bytes) {
        fprintf(stderr, "replaying %s (%zu bytes)\n", name.c_str(), bytes.size());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    };
    const auto seeds = sysout_fuzz::sweep_seeds();
    for (const auto &[name, bytes] : seeds) replay(name, bytes);
    for (const auto &path : inputs) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            fprintf(stderr, "cannot read %s\n", path.c_str());
            return 2;
        }
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        replay(path, bytes);
    }
    fprintf(stderr, "%zu inputs replayed, every record as the model says\n",
            seeds.size() + inputs.size());
    return 0;
}
