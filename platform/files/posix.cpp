// platform/files.h on POSIX systems. open() with O_NONBLOCK returns at once on
// a FIFO with no writer, and fstat() then tells a regular file from the rest,
// so a hostile name can neither hang nor feed the program endless bytes. On
// Linux a name under data/ missing from the working directory is looked for
// where an installed program keeps it, and a free name is claimed in one step.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files/data_names.h"

namespace {

// The directory part of path, with its trailing slash; empty for a bare name.
size_t DirectoryLength(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? static_cast<size_t>(slash - path) + 1 : 0;
}

// Opens exactly path; null with errno set when it is not a regular file that opens.
FILE* OpenRegularFile(const char* path) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    // Reads of a regular file never wait; the flag is dropped to leave plain stdio semantics.
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* file = fdopen(fd, "rb");
    if (!file) close(fd);
    return file;
}

#if defined(__linux__)

// A directory named by an environment variable: only an absolute path that
// names an existing directory counts; unset, empty, relative or dangling is none.
bool DirectoryFromEnvironment(const char* variable, std::string* directory) {
    const char* value = std::getenv(variable);
    if (!value || value[0] != '/') return false;
    struct stat st;
    if (stat(value, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    *directory = value;
    return true;
}

// Where the settings live outside the working directory: korvalen/init.txt in
// $XDG_CONFIG_HOME, else in $HOME/.config. Empty when neither can be used.
std::string UserSettingsPath() {
    std::string directory;
    if (DirectoryFromEnvironment("XDG_CONFIG_HOME", &directory)) return directory + "/korvalen/init.txt";
    if (DirectoryFromEnvironment("HOME", &directory)) return directory + "/.config/korvalen/init.txt";
    return std::string();
}

// The installed copy of data/name: <prefix>/share/korvalen/data/name, where the
// running executable is <prefix>/<bin or games>/korvalen, so a moved prefix keeps
// working. Empty when the executable cannot be located.
std::string InstalledDataPath(const char* name) {
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return std::string();
    std::string prefix(exe, static_cast<size_t>(n));
    for (int up = 0; up < 2; ++up) {
        const size_t slash = prefix.rfind('/');
        if (slash == std::string::npos) return std::string();
        prefix.resize(slash);
    }
    return prefix + "/share/korvalen/" + name;
}

// The copy of a data/ name that the working directory lacks: the settings from
// the user's configuration directory, any other file from the installed data.
FILE* OpenFallback(const char* path) {
    if (!IsDataName(path)) return nullptr;
    const std::string fallback = std::strcmp(path, kSettingsName) == 0 ? UserSettingsPath() : InstalledDataPath(path);
    return fallback.empty() ? nullptr : OpenRegularFile(fallback.c_str());
}

#endif

}  // namespace

FILE* OpenReadFile(const char* path) {
    if (!path) return nullptr;
    FILE* file = OpenRegularFile(path);
#if defined(__linux__)
    // Only where nothing at all stands under the name: a directory, a FIFO or an
    // unreadable file in the working directory still wins, and fails. ENOTDIR is
    // a plain file where a directory of the path belongs (a file named data):
    // nothing stands under the name there either.
    if (!file && (errno == ENOENT || errno == ENOTDIR) && !PathExists(path)) file = OpenFallback(path);
#endif
    return file;
}

int PathExists(const char* path) {
    if (!path) return 0;
    struct stat st;
    if (lstat(path, &st) == 0) return 1;
    // Only a name that is certainly absent counts as free; anything else (a
    // directory we may not search, say) is left alone.
    return errno == ENOENT || errno == ENOTDIR ? 0 : 1;
}

FILE* CreateTempFileBeside(const char* path, char* tempPath, size_t tempSize) {
    if (!path || !tempPath || tempSize == 0) return nullptr;
    const size_t dir = DirectoryLength(path);
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int n = std::snprintf(tempPath, tempSize, "%.*s.%s.%ld.%u.tmp", static_cast<int>(dir), path, path + dir,
                                    static_cast<long>(getpid()), counter++);
        if (n < 0 || static_cast<size_t>(n) >= tempSize) break;
        // O_EXCL with O_NOFOLLOW: a name someone else made, a link included, is never written through.
        const int fd = open(tempPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            FILE* file = fdopen(fd, "wb");
            if (file) return file;
            close(fd);
            unlink(tempPath);
            break;
        }
        if (errno != EEXIST) break;
    }
    tempPath[0] = '\0';
    return nullptr;
}

int RenameOver(const char* tempPath, const char* path) {
    if (!tempPath || !path) return 0;
    return rename(tempPath, path) == 0 ? 1 : 0;
}

NameClaim ClaimFreeName(const char* tempPath, const char* path) {
    if (!tempPath || !path) return kNameClaimFailed;
#if defined(__EMSCRIPTEN__)
    // The page's in-memory file system serves one program: nothing else takes
    // the name between the look and the move. The page offers the file for
    // download when it is renamed to its name and then empties it (pre.js):
    // the empty file keeps the name taken for the rest of the visit.
    if (PathExists(path)) return kNameTaken;
    return rename(tempPath, path) == 0 ? kNameClaimed : kNameClaimFailed;
#else
    // Both fail with EEXIST on a taken name. A hard link serves file systems
    // without RENAME_NOREPLACE (EINVAL) and kernels without renameat2 (ENOSYS).
    if (renameat2(AT_FDCWD, tempPath, AT_FDCWD, path, RENAME_NOREPLACE) == 0) return kNameClaimed;
    if (errno == EEXIST) return kNameTaken;
    if (errno != EINVAL && errno != ENOSYS) return kNameClaimFailed;
    if (link(tempPath, path) == 0) {
        unlink(tempPath);
        return kNameClaimed;
    }
    if (errno == EEXIST) return kNameTaken;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return kNameClaimFailed;
    // A file system with neither (some FUSE ones): look, then move, as before;
    // a picture is still saved, though a second program may take the name between.
    if (PathExists(path)) return kNameTaken;
    return rename(tempPath, path) == 0 ? kNameClaimed : kNameClaimFailed;
#endif
}
