// Whole files read and written, and temporary directories removed with their
// files afterwards; TempWorkDir is also the working directory while it lives.
// A directory or fixture file that cannot be made ends the process (a broken
// machine or test, not a case to handle).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

// The whole content of a file; empty when it cannot be read.
Bytes ReadWholeFile(const std::string& path);
// Writes bytes as the whole file; false when it cannot be written.
bool WriteWholeFile(const std::string& path, const Bytes& bytes);
bool FileExists(const std::string& path);

// A fresh directory under the system's temporary directory, named after prefix.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "korvalen-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // The path of name inside the directory.
    std::string Path(const std::string& name) const { return path_ + "/" + name; }
    // Writes bytes to name inside the directory, its folders made as needed;
    // returns the full path.
    std::string Write(const std::string& name, const Bytes& bytes) const;
    std::string WriteText(const std::string& name, const std::string& text) const;

private:
    std::string path_;
};

// A TempDir entered on construction and made the XDG_CONFIG_HOME; the previous
// working directory and configuration home are restored before it is removed.
class TempWorkDir : public TempDir {
public:
    explicit TempWorkDir(const std::string& prefix = "korvalen-test");
    ~TempWorkDir();

private:
    std::string previous_;
    std::string previousConfig_;
    bool hadConfig_ = false;
};
