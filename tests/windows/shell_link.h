// What a Windows shortcut (.lnk, the Shell Link Binary File Format) says: the
// program it starts, in which folder, and its icon. Read on Linux, byte by
// byte, so that the installer's Start-menu entry is checked as Windows reads it.
#pragma once

#include <string>

namespace e2e {

struct ShellLink {
    std::string target;            // LinkInfo's local base path, "C:\...\korvalen.exe"
    std::string workingDirectory;  // as stored, environment variables unexpanded
    std::string arguments;
    std::string iconLocation;
    int iconIndex = 0;
};

// False with *error set when the file is no shortcut or lacks a target.
bool ReadShellLink(const std::string& path, ShellLink* link, std::string* error);

}  // namespace e2e
