// platform/files.h on POSIX systems. open() with O_NONBLOCK returns at once on
// a FIFO with no writer, and fstat() then tells a regular file from the rest,
// so a hostile name can neither hang nor feed the program endless bytes.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The directory part of path, with its trailing slash; empty for a bare name.
size_t DirectoryLength(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? static_cast<size_t>(slash - path) + 1 : 0;
}

}  // namespace

FILE* OpenReadFile(const char* path) {
    if (!path) return nullptr;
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
        const int n = std::snprintf(tempPath, tempSize, "%.*s.%s.%ld.%u.tmp", static_cast<int>(dir), path,
                                    path + dir, static_cast<long>(getpid()), counter++);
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
