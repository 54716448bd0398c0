// Writes the golden level sums of the Linux decoders for the Windows tests:
// level_sums OUTPUT FILE... puts "== FILE" and the LevelSums lines of each file.
#include <cstdio>
#include <string>

#include "tests/windows/level_sums.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT FILE...\n", argv[0]);
        return 2;
    }
    std::string text;
    for (int i = 2; i < argc; ++i) text += std::string("== ") + argv[i] + "\n" + LevelSums(argv[i]);
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fclose(out) == 0 && written ? 0 : 1;
}
