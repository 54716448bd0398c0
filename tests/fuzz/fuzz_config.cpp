// libFuzzer target for the settings reader: any bytes as a stream for
// ReadConfigLine, at the program's limit and at a limit taken from the input,
// and as data/init.txt for LoadConfig in a private working directory.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/app.h"

#define FUZZ_CHECK(condition)                                                    \
    do {                                                                         \
        if (!(condition)) {                                                      \
            std::fprintf(stderr, "fuzz_config: check failed: %s\n", #condition); \
            std::abort();                                                        \
        }                                                                        \
    } while (0)

namespace {

const int kBuffer = 100;
// LoadConfig runs in a private directory made for each input and removed
// after it; the fuzzer itself stays where it was started, so its corpus and
// crash files keep their relative paths, and nothing is left behind on exit.
std::filesystem::path MakeWorkDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvalen-fuzz-config-XXXXXX").string();
    FUZZ_CHECK(mkdtemp(&pattern[0]) != nullptr);
    std::filesystem::create_directory(std::filesystem::path(pattern) / "data");
    return pattern;
}

// A key or value holds no blank, line feed, "=" or "/", and fits its line.
void CheckPart(const char* part, size_t lineLength) {
    size_t length = std::strlen(part);
    FUZZ_CHECK(length <= lineLength);
    FUZZ_CHECK(std::strpbrk(part, " \t\n=/") == nullptr);
}

void ReadAllLines(const uint8_t* data, size_t size, int limit) {
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return;
    char line[kBuffer], key[kBuffer], value[kBuffer];
    size_t lines = 0;
    for (;;) {
        int got = ReadConfigLine(line, file, key, value, limit);
        if (!got) {
            FUZZ_CHECK(limit < 1 || line[0] == '\0');
            break;
        }
        FUZZ_CHECK(got == 1);
        // fgets semantics: at least one byte consumed per line, at most limit - 1 kept.
        FUZZ_CHECK(++lines <= size);
        size_t lineLength = std::strlen(line);
        FUZZ_CHECK(lineLength <= static_cast<size_t>(limit - 1));
        CheckPart(key, lineLength);
        CheckPart(value, lineLength);
        FUZZ_CHECK(std::strlen(key) + std::strlen(value) <= lineLength);
    }
    std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0) {
        ReadAllLines(data, size, kBuffer);
        ReadAllLines(data, size, data[0] % (kBuffer + 1));
    }

    std::filesystem::path work = MakeWorkDir();
    FILE* file = std::fopen((work / "data/init.txt").c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);

    g_config = AppConfig{800, 600, 16, true, 0, 0};
    g_english = 1;
    int home = open(".", O_RDONLY | O_DIRECTORY);
    FUZZ_CHECK(home >= 0 && chdir(work.c_str()) == 0);
    int ask = LoadConfig();
    FUZZ_CHECK(fchdir(home) == 0);
    close(home);
    std::filesystem::remove_all(work);
    FUZZ_CHECK(ask == 0 || ask == 1);
    FUZZ_CHECK(g_config.width != 0 && g_config.height != 0 && g_config.colorBits != 0);
    FUZZ_CHECK(g_config.vsync == 0 || g_config.vsync == 1);
    FUZZ_CHECK(g_english == 0 || g_english == 1);
    return 0;
}
