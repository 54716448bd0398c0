// The browser platform's pure pieces, built natively: KeyboardEvent.code and
// .key to virtual-key codes (layouts, the keypad, extended keys), and the
// browser driver's key, button and wheel events as the Win32 core's event
// arguments (the core's rules for them are tests/window/win32_core_test.cpp's).
// The WebGL dialect of the Direct3D 8 core is tested natively by d3d8_translate_test.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32.h"
#include "platform/win32/web/web_keymap.h"
#include "platform/win32/web/web_translate.h"

namespace {

// Checks how browser keyboard, mouse button and wheel input becomes the values the Win32 core
// takes, using tables of cases and no browser. The keymap tests cover the step from a key's
// position and text to a virtual-key code and the extended mark. The event tests cover the whole
// key translation, which adds modifier flags and the typed character, and then the small button,
// wheel and modifier conversions. Strings outside ASCII are given as UTF-8 bytes.
struct KeyCase {
    const char* code;
    const char* key;
    bool numLock;
    int vk;
};

// An ASCII letter in key wins over the position, so KeyQ with "a" gives 'A'. Where key holds no
// such letter, as with Cyrillic text or "Dead", the position in code decides. The digit row goes
// by position even when it types "&", and the keypad digits and point depend on numLock.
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
    // A result of 0 means that there is no virtual-key code. Near misses count as unknown too: F25
    // lies past the last function key Windows has, and "Key" and "KeyAB" do not name exactly one
    // letter.
    for (const KeyCase& c : cases) EXPECT_EQ(c.vk, WebVirtualKey(c.code, c.key, c.numLock)) << c.code << " " << c.key;
    // Without a code there is no result even when key is a letter, while a null key falls back to
    // the position.
    EXPECT_EQ(0, WebVirtualKey(nullptr, "a", false));
    EXPECT_EQ('A', WebVirtualKey("KeyA", nullptr, false));
}

// The mark tells apart keys that share a virtual-key code: ArrowUp has it and Numpad8 does not,
// though both can give VK_UP. Likewise NumpadEnter has it and the main Enter does not. Right Shift
// is not marked, unlike right Ctrl and right Alt.
TEST(WebKeymap, ExtendedKeysAreThoseWindowsMarks) {
    for (const char* code : {"ArrowUp", "ArrowLeft", "ControlRight", "AltRight", "NumpadEnter", "NumpadDivide",
                             "Insert", "Delete", "Home", "End", "PageUp", "PageDown"})
        EXPECT_TRUE(WebIsExtendedKey(code)) << code;
    for (const char* code : {"ControlLeft", "AltLeft", "ShiftRight", "Numpad8", "KeyA", "F4", "Enter"})
        EXPECT_FALSE(WebIsExtendedKey(code)) << code;
    EXPECT_FALSE(WebIsExtendedKey(nullptr));
}

// One key event and its expected translation. A typed value of 0 means that the event itself
// supplies no character.
struct KeyEventCase {
    const char* what;
    const char* code;
    const char* key;
    bool shift, control, alt, repeat;
    int vk;
    unsigned flags;
    int typed;
};

// The call has no Num Lock argument, so the key text has to settle the keypad: Numpad4 gives 0x64
// with "4" but VK_LEFT with "ArrowLeft". The typed character is key when that is a single ASCII
// character, whatever modifiers are held; names such as "Enter" and longer UTF-8 text give 0.
TEST(WebEvents, KeyEventsGiveTheCoresKeyFlagsAndTypedCharacter) {
    const KeyEventCase cases[] = {
        {"letter", "KeyQ", "q", false, false, false, false, 'Q', 0, 'q'},
        {"shifted", "KeyQ", "Q", true, false, false, false, 'Q', kWin32Shift, 'Q'},
        {"AZERTY's A", "KeyQ", "a", false, false, false, false, 'A', 0, 'a'},
        {"Ctrl+L", "KeyL", "l", false, true, false, false, 'L', kWin32Control, 'l'},
        {"Alt+X, repeated", "KeyX", "x", false, false, true, true, 'X', kWin32Alt | kWin32Repeat, 'x'},
        {"AltGr+Q (Ctrl and Alt)", "KeyQ", "@", false, true, true, false, 'Q', kWin32Control | kWin32Alt, '@'},
        {"digit", "Digit1", "1", false, false, false, false, '1', 0, '1'},
        {"French digit row", "Digit1", "&", false, false, false, false, '1', 0, '&'},
        {"punctuation", "Slash", "-", false, false, false, false, 0xBF, 0, '-'},
        {"arrow", "ArrowUp", "ArrowUp", false, false, false, false, VK_UP, kWin32Extended, 0},
        {"right Ctrl", "ControlRight", "Control", false, true, false, false, VK_CONTROL, kWin32Control | kWin32Extended,
         0},
        {"Enter types by the core's rule", "Enter", "Enter", false, false, false, false, VK_RETURN, 0, 0},
        {"keypad digit with Num Lock", "Numpad4", "4", false, false, false, false, 0x64, 0, '4'},
        {"keypad digit without", "Numpad4", "ArrowLeft", false, false, false, false, VK_LEFT, 0, 0},
        {"keypad point with Num Lock, comma layout", "NumpadDecimal", ",", false, false, false, false, 0x6E, 0, ','},
        {"not ASCII", "KeyE", "\xC3\xA9", false, false, false, false, 'E', 0, 0},
        {"no key text", "KeyA", nullptr, false, false, false, false, 'A', 0, 0},
    };
    for (const KeyEventCase& c : cases) {
        // A fresh record for each case keeps one translation's fields from passing for the next
        // one's.
        WebKey key = {};
        ASSERT_TRUE(WebTranslateKey(c.code, c.key, c.shift, c.control, c.alt, c.repeat, &key)) << c.what;
        EXPECT_EQ(key.virtualKey, c.vk) << c.what;
        EXPECT_EQ(key.flags, c.flags) << c.what;
        EXPECT_EQ(key.typed, c.typed) << c.what;
    }
    WebKey key = {};
    // A key without a virtual-key code is reported by the return value, so a caller must check it
    // before using the record.
    EXPECT_FALSE(WebTranslateKey("Lang1", "HangulMode", false, false, false, false, &key)) << "no virtual-key code";
    EXPECT_FALSE(WebTranslateKey(nullptr, "a", false, false, false, false, &key));
}

TEST(WebEvents, ButtonsWheelAndModifiers) {
    const struct {
        int button;
        bool known;
        Win32Button expected;
    } buttons[] = {{0, true, kWin32ButtonLeft},  {1, true, kWin32ButtonMiddle}, {2, true, kWin32ButtonRight},
                   {3, false, kWin32ButtonLeft}, {4, false, kWin32ButtonLeft},  {-1, false, kWin32ButtonLeft}};
    for (const auto& b : buttons) {
        Win32Button got = kWin32ButtonLeft;
        EXPECT_EQ(WebButton(b.button, &got), b.known) << "button " << b.button;
        // For unknown buttons the expected column is only a filler, so just the return value is
        // checked.
        if (b.known) {
            EXPECT_EQ(got, b.expected) << "button " << b.button;
        }
    }
    // The browser's positive deltas point down; Windows' forward is positive, a notch an event.
    EXPECT_EQ(WebWheelDelta(-3.0), WHEEL_DELTA);
    // Only the sign of the delta counts: -0.01 and -3.0 both give one full notch, 100.0 gives one
    // notch the other way, and 0.0 gives none.
    EXPECT_EQ(WebWheelDelta(-0.01), WHEEL_DELTA);
    EXPECT_EQ(WebWheelDelta(100.0), -WHEEL_DELTA);
    EXPECT_EQ(WebWheelDelta(0.0), 0);
    // The arguments are shift, control and alt in that order, and the result is the union of their
    // flags.
    EXPECT_EQ(WebModifiers(true, false, false), (unsigned)kWin32Shift);
    EXPECT_EQ(WebModifiers(false, true, true), (unsigned)(kWin32Control | kWin32Alt));
    EXPECT_EQ(WebModifiers(false, false, false), 0u);
}

}  // namespace
