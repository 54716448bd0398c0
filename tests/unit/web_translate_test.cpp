// The browser platform's pure pieces, built natively: KeyboardEvent.code and
// .key to virtual-key codes (layouts, the keypad, extended keys). The WebGL
// dialect of the Direct3D 8 core is tested natively by d3d8_translate_test.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32.h"
#include "platform/win32/web/web_keymap.h"

namespace {

struct KeyCase {
    const char* code;
    const char* key;
    bool numLock;
    int vk;
};

TEST(WebKeymap, CodesAndKeysGiveTheVirtualKeysWindowsGives) {
    const KeyCase cases[] = {
        {"KeyA", "a", false, 'A'},
        {"KeyL", "L", false, 'L'},         // shifted or Caps Lock
        {"KeyQ", "a", false, 'A'},         // AZERTY: the letter the key types
        {"KeyQ", "\xD0\xB9", false, 'Q'},  // Cyrillic: the key's position
        {"KeyH", "Dead", false, 'H'},
        {"Digit1", "1", false, '1'},
        {"Digit1", "&", false, '1'},  // French digits row unshifted
        {"Digit3", "3", false, '3'},
        {"F4", "F4", false, VK_F4},
        {"F12", "F12", false, VK_F12},
        {"F13", "F13", false, 0x7C},
        {"F25", "F25", false, 0},
        {"ArrowLeft", "ArrowLeft", false, VK_LEFT},
        {"ArrowUp", "ArrowUp", false, VK_UP},
        {"PageUp", "PageUp", false, VK_PRIOR},
        {"PageDown", "PageDown", false, VK_NEXT},
        {"ShiftRight", "Shift", false, VK_SHIFT},
        {"ControlLeft", "Control", false, VK_CONTROL},
        {"AltRight", "AltGraph", false, VK_MENU},
        {"Escape", "Escape", false, VK_ESCAPE},
        {"Numpad4", "4", true, 0x64},
        {"Numpad4", "ArrowLeft", false, VK_LEFT},
        {"Numpad5", "Clear", false, 0x0C},
        {"NumpadDecimal", ".", true, 0x6E},
        {"NumpadDecimal", "Delete", false, VK_DELETE},
        {"NumpadEnter", "Enter", false, VK_RETURN},
        {"Semicolon", ";", false, 0xBA},
        {"IntlBackslash", "<", false, 0xE2},
        {"Lang1", "HangulMode", false, 0},
        {"Key", "", false, 0},
        {"KeyAB", "", false, 0},
    };
    for (const KeyCase& c : cases) EXPECT_EQ(c.vk, WebVirtualKey(c.code, c.key, c.numLock)) << c.code << " " << c.key;
    EXPECT_EQ(0, WebVirtualKey(nullptr, "a", false));
    EXPECT_EQ('A', WebVirtualKey("KeyA", nullptr, false));
}

TEST(WebKeymap, ExtendedKeysAreThoseWindowsMarks) {
    for (const char* code : {"ArrowUp", "ArrowLeft", "ControlRight", "AltRight", "NumpadEnter", "NumpadDivide",
                             "Insert", "Delete", "Home", "End", "PageUp", "PageDown"})
        EXPECT_TRUE(WebIsExtendedKey(code)) << code;
    for (const char* code : {"ControlLeft", "AltLeft", "ShiftRight", "Numpad8", "KeyA", "F4", "Enter"})
        EXPECT_FALSE(WebIsExtendedKey(code)) << code;
    EXPECT_FALSE(WebIsExtendedKey(nullptr));
}

}  // namespace
