// The names the data/ lookup of the file layers may take (data_names.h).
#include "platform/files/data_names.h"

#include <cstring>

const char kSettingsName[] = "data/init.txt";

bool IsDataName(const char* path) {
    static const char kDataPrefix[] = "data/";
    if (std::strncmp(path, kDataPrefix, sizeof kDataPrefix - 1) != 0) return false;
    for (const char* p = path; *p; ++p) {
        const bool startsPart = p == path || p[-1] == '/' || p[-1] == '\\';
        if (startsPart && p[0] == '.' && p[1] == '.' && (p[2] == '/' || p[2] == '\\' || p[2] == '\0')) return false;
    }
    return true;
}
