// A fresh temporary working directory for one test: created and entered on
// construction, left and removed on destruction. Optionally holds a settings
// file at data/init.txt with exactly the bytes given. It is also the test's
// XDG_CONFIG_HOME, so no settings of the user's own reach a test.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

class TempWorkDir {
public:
    TempWorkDir() {
        previous_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "korvalen-app-XXXXXX").string();
        if (!mkdtemp(&pattern[0])) {
            ADD_FAILURE() << "mkdtemp failed for " << pattern;
            return;
        }
        path_ = pattern;
        std::filesystem::current_path(path_);
        if (const char* config = std::getenv("XDG_CONFIG_HOME")) previousConfig_ = config;
        hadConfig_ = std::getenv("XDG_CONFIG_HOME") != nullptr;
        setenv("XDG_CONFIG_HOME", path_.c_str(), 1);
    }
    ~TempWorkDir() {
        if (hadConfig_)
            setenv("XDG_CONFIG_HOME", previousConfig_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::filesystem::current_path(previous_);
        std::error_code error;
        if (!path_.empty()) std::filesystem::remove_all(path_, error);
    }
    void WriteSettings(const std::string& bytes) {
        std::filesystem::create_directories("data");
        FILE* file = std::fopen("data/init.txt", "wb");
        ASSERT_NE(file, nullptr) << "cannot write data/init.txt in " << path_;
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
    }
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
    std::string previousConfig_;
    bool hadConfig_ = false;
};
