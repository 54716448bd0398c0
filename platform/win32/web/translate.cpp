// The browser's key, button and wheel events translated for the core. The
// key map itself is keymap.cpp; Num Lock and the typed character are read
// from KeyboardEvent.key, which gives what the key means on the layout.
#include <cstring>

#include "platform/win32/web/web_keymap.h"
#include "platform/win32/web/web_translate.h"

namespace {

// With Num Lock on, the keypad's digits and point type digits and a point (or comma).
bool NumLockOn(const char* key) {
    return (key[0] >= '0' && key[0] <= '9' && !key[1]) || std::strcmp(key, ".") == 0 || std::strcmp(key, ",") == 0;
}

// A key that types one ASCII character; the core adds the control characters.
int TypedChar(const char* key) { return key[0] && !key[1] && (unsigned char)key[0] < 0x80 ? key[0] : 0; }

}  // namespace

unsigned WebModifiers(bool shift, bool control, bool alt) {
    return (shift ? kWin32Shift : 0) | (control ? kWin32Control : 0) | (alt ? kWin32Alt : 0);
}

bool WebTranslateKey(const char* code, const char* key, bool shift, bool control, bool alt, bool repeat, WebKey* out) {
    if (!key) key = "";
    const int vk = WebVirtualKey(code, key, NumLockOn(key));
    if (vk == 0) return false;
    out->virtualKey = vk;
    out->flags =
        WebModifiers(shift, control, alt) | (repeat ? kWin32Repeat : 0) | (WebIsExtendedKey(code) ? kWin32Extended : 0);
    out->typed = TypedChar(key);
    return true;
}

bool WebButton(int button, Win32Button* out) {
    switch (button) {
    case 0:
        *out = kWin32ButtonLeft;
        return true;
    case 1:
        *out = kWin32ButtonMiddle;
        return true;
    case 2:
        *out = kWin32ButtonRight;
        return true;
    default:
        return false;
    }
}

int WebWheelDelta(double deltaY) { return deltaY < 0 ? WHEEL_DELTA : deltaY > 0 ? -WHEEL_DELTA : 0; }
