// What the Windows tests read from their surroundings: the golden level sums the
// Linux decoders wrote (KORVALEN_GOLDEN) and the files named in them, relative
// to the working directory scripts/test-windows.sh runs them in.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The golden file as (file name, its LevelSums lines) pairs; empty when unreadable.
inline std::vector<std::pair<std::string, std::string>> ReadGolden() {
    const char* path = std::getenv("KORVALEN_GOLDEN");
    std::ifstream in(path ? path : "golden.txt", std::ios::binary);
    std::vector<std::pair<std::string, std::string>> blocks;
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 3, "== ") == 0) {
            blocks.emplace_back(line.substr(3), "");
        } else if (!blocks.empty()) {
            blocks.back().second += line + "\n";
        }
    }
    return blocks;
}
