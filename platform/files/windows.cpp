// platform/files.h on Windows. CreateFileA opens without waiting, and
// GetFileType with GetFileInformationByHandle then tells a file on disk from a
// directory, pipe or device, so a hostile name can neither hang nor feed the
// program endless bytes. The handles become stdio streams through the CRT. A
// name under data/ missing from the working directory is looked for in the
// program's own folder, the settings in %APPDATA%\Korvalen.
#include "platform/files.h"

#include <fcntl.h>
#include <io.h>

#include <cstring>
#include <string>

#include "platform/files/data_names.h"
#include "platform/win32.h"

namespace {

// The directory part of path, with its trailing separator; empty for a bare name.
size_t DirectoryLength(const char* path) {
    size_t length = 0;
    for (size_t i = 0; path[i]; ++i) {
        if (path[i] == '/' || path[i] == '\\' || path[i] == ':') length = i + 1;
    }
    return length;
}

// The stream over handle, which then belongs to the stream; null (handle closed) on failure.
FILE* StreamOver(HANDLE handle, int openFlags, const char* mode) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), openFlags | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    FILE* file = _fdopen(fd, mode);
    if (!file) _close(fd);
    return file;
}

// Opens exactly path when it is a file on disk; null otherwise.
FILE* OpenDiskFile(const char* path) {
    // Without FILE_FLAG_BACKUP_SEMANTICS a directory cannot be opened at all.
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(handle);
        return nullptr;
    }
    return StreamOver(handle, _O_RDONLY, "rb");
}

// Where the settings live outside the working directory: %APPDATA%\Korvalen\init.txt.
// Empty unless APPDATA holds an absolute path (a drive's or a share's) to a directory.
std::string UserSettingsPath() {
    char value[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("APPDATA", value, sizeof value);
    if (n == 0 || n >= sizeof value) return std::string();
    const bool onDrive = value[1] == ':' && (value[2] == '\\' || value[2] == '/');
    const bool onShare = value[0] == '\\' && value[1] == '\\';
    if (!onDrive && !onShare) return std::string();
    const DWORD attributes = GetFileAttributesA(value);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::string();
    return std::string(value) + "\\Korvalen\\init.txt";
}

// name beside the running program: <its folder>\data\..., so the installed
// program, started in another folder, and an unpacked zip started from anywhere
// find their data. Empty when the program's path cannot be had whole.
std::string ProgramFolderPath(const char* name) {
    char program[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, program, sizeof program);
    if (n == 0 || n >= sizeof program) return std::string();
    return std::string(program, DirectoryLength(program)) + name;
}

// The copy of a data/ name that the working directory lacks: the settings from
// the user's application data, any other file from the program's folder.
FILE* OpenFallback(const char* path) {
    if (!IsDataName(path)) return nullptr;
    const std::string fallback = std::strcmp(path, kSettingsName) == 0 ? UserSettingsPath() : ProgramFolderPath(path);
    return fallback.empty() ? nullptr : OpenDiskFile(fallback.c_str());
}

}  // namespace

FILE* OpenReadFile(const char* path) {
    if (!path) return nullptr;
    FILE* file = OpenDiskFile(path);
    // Only where nothing at all stands under the name: a directory or a file
    // that will not open in the working directory still wins, and fails.
    if (!file && !PathExists(path)) file = OpenFallback(path);
    return file;
}

int PathExists(const char* path) {
    if (!path) return 0;
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return 1;
    // Only a name that is certainly absent counts as free; anything else (a
    // directory we may not read, say) is left alone.
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : 1;
}

FILE* CreateTempFileBeside(const char* path, char* tempPath, size_t tempSize) {
    if (!path || !tempPath || tempSize == 0) return nullptr;
    const size_t dir = DirectoryLength(path);
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int n = std::snprintf(tempPath, tempSize, "%.*s.%s.%lu.%u.tmp", static_cast<int>(dir), path, path + dir,
                                    static_cast<unsigned long>(GetCurrentProcessId()), counter++);
        if (n < 0 || static_cast<size_t>(n) >= tempSize) break;
        // CREATE_NEW: a name someone else made, a link included, is never written through.
        HANDLE handle = CreateFileA(tempPath, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            FILE* file = StreamOver(handle, _O_WRONLY, "wb");
            if (file) return file;
            DeleteFileA(tempPath);
            break;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    tempPath[0] = '\0';
    return nullptr;
}

int RenameOver(const char* tempPath, const char* path) {
    if (!tempPath || !path) return 0;
    return MoveFileExA(tempPath, path, MOVEFILE_REPLACE_EXISTING) ? 1 : 0;
}

NameClaim ClaimFreeName(const char* tempPath, const char* path) {
    if (!tempPath || !path) return kNameClaimFailed;
    // Without MOVEFILE_REPLACE_EXISTING the move fails on a name already taken.
    if (MoveFileExA(tempPath, path, 0)) return kNameClaimed;
    const DWORD error = GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? kNameTaken : kNameClaimFailed;
}
