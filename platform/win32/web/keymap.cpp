// KeyboardEvent.code to Windows virtual-key codes, in the same split as the
// SDL keymap: letters by the layout's letter where the key gives a Latin one,
// every other key by its position, so non-Latin layouts still give 'A'..'Z'.
#include "platform/win32/web/web_keymap.h"

#include <cstring>

#include "platform/win32/driver.h"

namespace {

struct CodeKey {
    const char* code;
    int vk;
};

// Keys named by position, the US key at that place for punctuation (OEM codes).
const CodeKey kCodeKeys[] = {
    {"Backspace", VK_BACK},
    {"Tab", VK_TAB},
    {"Enter", VK_RETURN},
    {"NumpadEnter", VK_RETURN},
    {"ShiftLeft", VK_SHIFT},
    {"ShiftRight", VK_SHIFT},
    {"ControlLeft", VK_CONTROL},
    {"ControlRight", VK_CONTROL},
    {"AltLeft", VK_MENU},
    {"AltRight", VK_MENU},
    {"Pause", VK_PAUSE},
    {"CapsLock", VK_CAPITAL},
    {"Escape", VK_ESCAPE},
    {"Space", VK_SPACE},
    {"PageUp", VK_PRIOR},
    {"PageDown", VK_NEXT},
    {"End", VK_END},
    {"Home", VK_HOME},
    {"ArrowLeft", VK_LEFT},
    {"ArrowUp", VK_UP},
    {"ArrowRight", VK_RIGHT},
    {"ArrowDown", VK_DOWN},
    {"PrintScreen", VK_SNAPSHOT},
    {"Insert", VK_INSERT},
    {"Delete", VK_DELETE},
    {"MetaLeft", VK_LWIN},
    {"MetaRight", VK_RWIN},
    {"ContextMenu", VK_APPS},
    {"NumLock", VK_NUMLOCK},
    {"ScrollLock", VK_SCROLL},
    {"NumpadMultiply", VK_MULTIPLY},
    {"NumpadAdd", VK_ADD},
    {"NumpadSubtract", VK_SUBTRACT},
    {"NumpadDivide", VK_DIVIDE},
    {"Semicolon", VK_OEM_1},
    {"Equal", VK_OEM_PLUS},
    {"Comma", VK_OEM_COMMA},
    {"Minus", VK_OEM_MINUS},
    {"Period", VK_OEM_PERIOD},
    {"Slash", VK_OEM_2},
    {"Backquote", VK_OEM_3},
    {"BracketLeft", VK_OEM_4},
    {"Backslash", VK_OEM_5},
    {"BracketRight", VK_OEM_6},
    {"Quote", VK_OEM_7},
    {"IntlBackslash", VK_OEM_102},
};

bool StartsWith(const char* text, const char* prefix, const char** rest) {
    const size_t n = std::strlen(prefix);
    if (std::strncmp(text, prefix, n) != 0) return false;
    *rest = text + n;
    return true;
}

// "1".."24" as a number; 0 for anything else.
int SmallNumber(const char* text) {
    int n = 0;
    int digits = 0;
    for (; *text; ++text, ++digits) {
        if (*text < '0' || *text > '9' || digits == 2) return 0;
        n = n * 10 + (*text - '0');
    }
    return digits ? n : 0;
}

}  // namespace

int WebVirtualKey(const char* code, const char* key, bool numLock) {
    if (!code) return 0;
    // A key that types one Latin letter is that letter, wherever it sits.
    if (key && key[0] && !key[1]) {
        const char c = key[0];
        if (c >= 'a' && c <= 'z') return 'A' + (c - 'a');
        if (c >= 'A' && c <= 'Z') return c;
    }
    const char* rest = nullptr;
    if (StartsWith(code, "Key", &rest) && rest[0] >= 'A' && rest[0] <= 'Z' && !rest[1]) return rest[0];
    if (StartsWith(code, "Digit", &rest) && rest[0] >= '0' && rest[0] <= '9' && !rest[1]) return rest[0];
    if (StartsWith(code, "Numpad", &rest) && rest[0] >= '0' && rest[0] <= '9' && !rest[1])
        return Win32KeypadKey(rest[0] - '0', numLock);
    if (std::strcmp(code, "NumpadDecimal") == 0) return Win32KeypadKey(-1, numLock);
    if (code[0] == 'F') {
        const int n = SmallNumber(code + 1);
        if (n >= 1 && n <= 12) return VK_F1 + (n - 1);
        if (n >= 13 && n <= 24) return VK_F13 + (n - 13);
    }
    for (const CodeKey& entry : kCodeKeys)
        if (std::strcmp(code, entry.code) == 0) return entry.vk;
    return 0;
}

bool WebIsExtendedKey(const char* code) {
    static const char* const kExtended[] = {
        "ControlRight", "AltRight",    "Insert",     "Delete",    "Home",        "End",         "PageUp",
        "PageDown",     "ArrowLeft",   "ArrowRight", "ArrowUp",   "ArrowDown",   "NumpadEnter", "NumpadDivide",
        "NumLock",      "PrintScreen", "MetaLeft",   "MetaRight", "ContextMenu",
    };
    if (!code) return false;
    for (const char* name : kExtended)
        if (std::strcmp(code, name) == 0) return true;
    return false;
}
