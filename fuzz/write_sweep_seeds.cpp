// SPDX-License-Identifier: MIT
// Writes the sweep seeds (sweep_seeds.h) into the folder named by its
// argument, where the fuzzer finds them beside the kept corpus.
#include <cstdio>
#include <fstream>

#include "sweep_seeds.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    for (const auto &[name, bytes] : sysout_fuzz::sweep_seeds()) {
        std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
        out << bytes;
        if (!out) {
            fprintf(stderr, "cannot write %s/%s\n", argv[1], name.c_str());
            return 1;
        }
    }
    return 0;
}
