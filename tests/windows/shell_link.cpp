// A shortcut's target, working directory, arguments and icon from its bytes:
// the header, the item list (skipped), the link information with the local
// path, and the counted strings that follow (ASCII taken from UTF-16).
#include "tests/windows/shell_link.h"

#include <cstdint>
#include <cstring>

#include "tests/support/files.h"

namespace e2e {

namespace {

const uint32_t kHasTargetIdList = 0x1;
const uint32_t kHasLinkInfo = 0x2;
const uint32_t kHasName = 0x4;
const uint32_t kHasRelativePath = 0x8;
const uint32_t kHasWorkingDir = 0x10;
const uint32_t kHasArguments = 0x20;
const uint32_t kHasIconLocation = 0x40;
const uint32_t kIsUnicode = 0x80;
const size_t kHeaderSize = 0x4C;

uint32_t Get(const Bytes& b, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | b[at + i];
    return value;
}

bool Fail(std::string* error, const std::string& why) {
    *error = why;
    return false;
}

}  // namespace

bool ReadShellLink(const std::string& path, ShellLink* link, std::string* error) {
    const Bytes b = ReadWholeFile(path);
    if (b.size() < kHeaderSize || Get(b, 0, 4) != kHeaderSize) {
        return Fail(error, path + " is not a shell link");
    }
    const uint32_t flags = Get(b, 0x14, 4);
    link->iconIndex = static_cast<int32_t>(Get(b, 0x38, 4));
    size_t at = kHeaderSize;
    auto fits = [&](size_t size) { return at <= b.size() && size <= b.size() - at; };
    if (flags & kHasTargetIdList) {
        if (!fits(2)) return Fail(error, "item list cut short");
        at += 2 + Get(b, at, 2);
    }
    if (!(flags & kHasLinkInfo) || !fits(0x1C)) return Fail(error, "no link information");
    const size_t infoSize = Get(b, at, 4), basePath = Get(b, at + 0x10, 4);
    if (!fits(infoSize) || basePath >= infoSize) return Fail(error, "link information cut short");
    const char* base = reinterpret_cast<const char*>(&b[at + basePath]);
    link->target.assign(base, strnlen(base, infoSize - basePath));
    at += infoSize;
    // The strings, each a 16-bit count of characters and then the characters.
    std::string* strings[] = {nullptr, nullptr, &link->workingDirectory, &link->arguments, &link->iconLocation};
    const uint32_t present[] = {kHasName, kHasRelativePath, kHasWorkingDir, kHasArguments, kHasIconLocation};
    const size_t unit = flags & kIsUnicode ? 2 : 1;
    for (int i = 0; i < 5; ++i) {
        if (!(flags & present[i])) continue;
        if (!fits(2)) return Fail(error, "string data cut short");
        const size_t count = Get(b, at, 2);
        at += 2;
        if (!fits(count * unit)) return Fail(error, "string data cut short");
        std::string text;
        for (size_t c = 0; c < count; ++c) {
            const uint32_t ch = Get(b, at + c * unit, static_cast<int>(unit));
            text += static_cast<char>(ch < 0x80 ? ch : '?');
        }
        // Some writers count the terminating null too.
        while (!text.empty() && text.back() == '\0') text.pop_back();
        if (strings[i]) *strings[i] = text;
        at += count * unit;
    }
    return true;
}

}  // namespace e2e
