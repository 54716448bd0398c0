// Whole-file reads and writes and the temporary directories of the tests.
#include "tests/support/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// Reads and writes whole files through C stdio, and makes, fills and removes the directories that
// tests work in. Plain reads and writes report failure to their caller, while directory set-up and
// fixture writes end in Fail, which prints errno's text and aborts. An abort runs no destructors,
// so directories made by then stay on disk. TempWorkDir changes the process's working directory
// and environment, so nested ones must end in reverse order.
[[noreturn]] void Fail(const std::string& what) {
    std::perror(what.c_str());
    std::abort();
}

}  // namespace

Bytes ReadWholeFile(const std::string& path) {
    Bytes bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
}

bool WriteWholeFile(const std::string& path, const Bytes& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    // An empty vector may hold no buffer at all, which fwrite must not be given.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a failed write, and buffered bytes may only reach the disk, or
    // fail to, at this point.
    return std::fclose(file) == 0 && ok;
}

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

TempDir::TempDir(const std::string& prefix) {
    // mkdtemp needs the six X's at the end and replaces them in place, hence a mutable string.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(&pattern[0])) Fail("mkdtemp " + pattern);
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload does not throw, as a destructor must not.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const Bytes& bytes) const {
    const std::string full = Path(name);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path(), error);
    if (error || !WriteWholeFile(full, bytes)) Fail("writing fixture " + full);
    return full;
}

std::string TempDir::WriteText(const std::string& name, const std::string& text) const {
    return Write(name, Bytes(text.begin(), text.end()));
}

TempWorkDir::TempWorkDir(const std::string& prefix) : TempDir(prefix) {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) Fail("getcwd");
    previous_ = cwd;
    if (chdir(Path().c_str()) != 0) Fail("chdir " + Path());
    // Also the configuration home: no settings of the user's own reach a test.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Tells an unset variable from one set to an empty string, so the destructor can restore
    // either.
    hadConfig_ = config != nullptr;
    // Copied before setenv below, which may invalidate the pointer getenv returned.
    if (config) previousConfig_ = config;
    setenv("XDG_CONFIG_HOME", Path().c_str(), 1);
}

TempWorkDir::~TempWorkDir() {
    if (hadConfig_)
        setenv("XDG_CONFIG_HOME", previousConfig_.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    if (chdir(previous_.c_str()) != 0) std::perror(("chdir back to " + previous_).c_str());
}
