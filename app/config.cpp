// The settings reader: data/init.txt as key = value lines, read once at
// start-up into g_config and g_english. Nothing is reported and nothing is
// ever written back; a missing file means the defaults and the question.
#include <climits>
#include <cstring>

#include "app/app.h"
#include "platform/files.h"

namespace {

const char kConfigPath[] = "data/init.txt";
const int kLineLimit = 100;
// Reading stops here, far beyond any real settings file: what follows counts
// as the end of the file, so a huge file cannot keep the start-up busy.
const long kMaxConfigBytes = 1024 * 1024;

// The keys, in the order they are compared.
enum ConfigKey { kWidth, kHeight, kColorBits, kFullscreen, kLanguage, kSynchronization, kMultisample, kKeyCount };
const char* const kKeyNames[kKeyCount] = {"width",    "height",          "colorbit",   "fullscreen",
                                          "language", "synchronization", "multisample"};

bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Like atoi, but defined for every input: a value beyond the range of int
// saturates at INT_MAX or INT_MIN instead of overflowing.
int ParseInteger(const char* text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (IsSpace(*p)) p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long n = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        n = n * 10 + (*p - '0');
        if (n > limit) n = limit;
    }
    return static_cast<int>(negative ? -n : n);
}

void LowerCase(char* text) {
    for (; *text; text++) {
        if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
    }
}

// Reads like fgets with the given limit, up to limit - 1 bytes and through a
// line feed, which stays in the line; a carriage return that no line feed
// follows (old Mac line ends) ends the line too, as a line feed. The carriage
// return of a CR LF pair stays in the line. 0 when nothing could be read.
int ReadLine(char* line, FILE* file, int limit) {
    int length = 0;
    while (length < limit - 1) {
        int c = std::getc(file);
        if (c == EOF) break;
        if (c == '\r') {
            const int next = std::getc(file);
            if (next != '\n') c = '\n';
            if (next != EOF) std::ungetc(next, file);
        }
        line[length++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    line[length] = '\0';
    // As with fgets, a read error loses the line it happens in.
    return length > 0 && !std::ferror(file);
}

// A UTF-8 byte-order mark, which some editors write before the first line, is
// no part of the first key.
void SkipByteOrderMark(FILE* file) {
    unsigned char head[3];
    if (std::fread(head, 1, sizeof head, file) != sizeof head || head[0] != 0xEF || head[1] != 0xBB ||
        head[2] != 0xBF) {
        std::rewind(file);
    }
}

bool IsYes(char c) { return c == 'A' || c == 'a' || c == 'Y' || c == 'y'; }
bool IsNo(char c) { return c == 'N' || c == 'n'; }
bool IsMaybe(char c) { return c == 'M' || c == 'm'; }

}  // namespace

int ReadConfigLine(char* line, FILE* file, char* key, char* value, int limit) {
    if (!line || limit < 1) return 0;
    // A limit of 1 leaves no room for a character: nothing can be read.
    if (limit < 2 || !file || !key || !value || !ReadLine(line, file, limit)) {
        line[0] = '\0';
        return 0;
    }
    int keyLength = 0;
    int valueLength = 0;
    bool inValue = false;
    for (const char* p = line; *p; p++) {
        char c = *p;
        if (c == '\n' || c == '/') break;
        if (c == ' ' || c == '\t') continue;
        if (c == '=') {
            inValue = true;
            continue;
        }
        if (inValue)
            value[valueLength++] = c;
        else
            key[keyLength++] = c;
    }
    key[keyLength] = '\0';
    value[valueLength] = '\0';
    return 1;
}

int LoadConfig() {
    // Anything but a regular file (a directory, a FIFO, a device) cannot be opened.
    FILE* file = OpenReadFile(kConfigPath);
    if (!file) return 1;
    SkipByteOrderMark(file);
    char line[kLineLimit];
    char key[kLineLimit];
    char value[kLineLimit];
    int ask = 0;
    while (std::ftell(file) < kMaxConfigBytes && ReadConfigLine(line, file, key, value, kLineLimit)) {
        int n = ParseInteger(value);
        LowerCase(key);
        int which = 0;
        while (which < kKeyCount && std::strcmp(key, kKeyNames[which]) != 0) which++;
        switch (which) {
        case kWidth:
            g_config.width = n;
            break;
        case kHeight:
            g_config.height = n;
            break;
        case kColorBits:
            g_config.colorBits = n;
            break;
        case kFullscreen:
            if (IsYes(value[0]))
                g_config.fullscreen = true;
            else if (IsNo(value[0]))
                g_config.fullscreen = false;
            else if (IsMaybe(value[0]))
                ask = 1;
            break;
        case kLanguage:
            if (n == 0)
                g_english = 1;
            else if (n == 1)
                g_english = 0;
            break;
        case kSynchronization:
            if (IsYes(value[0]))
                g_config.vsync = 1;
            else if (IsNo(value[0]))
                g_config.vsync = 0;
            break;
        case kMultisample:
            g_config.multisample = n;
            break;
        default:
            break;
        }
    }
    std::fclose(file);
    if (g_config.width == 0) g_config.width = 800;
    if (g_config.height == 0) g_config.height = 600;
    if (g_config.colorBits == 0) g_config.colorBits = 16;
    return ask;
}
