// SDL keys to Windows virtual-key codes: by the key's symbol where it has one
// of ours (letters and digits follow the layout, as on Windows), otherwise by
// its position (scancode), so non-Latin layouts still give 'A'..'Z' and '0'..'9';
// and the flags and characters the core wants with them.
#include "platform/win32/sdl/sdl_private.h"

namespace {

// Turns an SDL key event's symbol, position and modifier bits into a Windows virtual-key code,
// extended-key flag, typed character and modifier set, keeping no state between calls. The symbol
// lookup here runs first, and its 0 means "no match", which makes SdlVirtualKey try the position
// table. Punctuation symbols are left out of this lookup on purpose, so they reach the OEM codes
// by position.
int VirtualKeyFromSymbol(SDL_Keycode sym, Uint16 mod) {
    if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return VK_F1 + (sym - SDLK_F1);
    // SDL's codes for F13 to F24 do not follow on from F12, so one range over F1 to F24 would give
    // wrong offsets.
    if (sym >= SDLK_F13 && sym <= SDLK_F24) return VK_F13 + (sym - SDLK_F13);
    bool numLock = (mod & KMOD_NUM) != 0;
    // The keypad's 0 comes after its 9 in SDL's numbering, so it has a case of its own below.
    // NumLock is passed on because the same key is a digit or a navigation key depending on it.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return Win32KeypadKey(1 + (sym - SDLK_KP_1), numLock);
    switch (sym) {
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        // Left and right share one code here, as they do for Ctrl and Alt.
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    case SDLK_PAUSE:
        return VK_PAUSE;
    case SDLK_CAPSLOCK:
        return VK_CAPITAL;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_END:
        return VK_END;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_PRINTSCREEN:
        return VK_SNAPSHOT;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_LGUI:
        return VK_LWIN;
    case SDLK_RGUI:
        return VK_RWIN;
    case SDLK_APPLICATION:
        return VK_APPS;
    case SDLK_NUMLOCKCLEAR:
        return VK_NUMLOCK;
    case SDLK_SCROLLLOCK:
        return VK_SCROLL;
    case SDLK_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDLK_KP_PLUS:
        return VK_ADD;
    case SDLK_KP_MINUS:
        return VK_SUBTRACT;
    case SDLK_KP_DIVIDE:
        return VK_DIVIDE;
    case SDLK_KP_0:
        return Win32KeypadKey(0, numLock);
    case SDLK_KP_PERIOD:
        // Here -1 stands for the decimal point key, outside the digits 0 to 9.
        return Win32KeypadKey(-1, numLock);
    default:
        return 0;
    }
}

// Punctuation and, for layouts whose symbols are not Latin, letters and
// digits: the US key at that position, as Windows' OEM codes are named.
int VirtualKeyFromPosition(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
    // SDL places the 0 key after 9, so this range starts at 1 and 0 is handled in the switch.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
    switch (scancode) {
    case SDL_SCANCODE_0:
        return '0';
    case SDL_SCANCODE_SEMICOLON:
        return VK_OEM_1;
    case SDL_SCANCODE_EQUALS:
        return VK_OEM_PLUS;
    case SDL_SCANCODE_COMMA:
        return VK_OEM_COMMA;
    case SDL_SCANCODE_MINUS:
        return VK_OEM_MINUS;
    case SDL_SCANCODE_PERIOD:
        return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH:
        return VK_OEM_2;
    case SDL_SCANCODE_GRAVE:
        return VK_OEM_3;
    case SDL_SCANCODE_LEFTBRACKET:
        return VK_OEM_4;
    case SDL_SCANCODE_BACKSLASH:
        return VK_OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET:
        return VK_OEM_6;
    case SDL_SCANCODE_APOSTROPHE:
        return VK_OEM_7;
    case SDL_SCANCODE_NONUSBACKSLASH:
        return VK_OEM_102;
    default:
        return 0;
    }
}

}  // namespace

int SdlVirtualKey(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod) {
    int vk = VirtualKeyFromSymbol(sym, mod);
    // On a French layout the key at the US Q position has the symbol a and gives 'A'. On a Russian
    // layout the same key has a Cyrillic symbol that matches nothing above, so its position gives
    // 'Q'. If both lookups fail the result is 0, and TranslateKey then drops the key.
    return vk ? vk : VirtualKeyFromPosition(scancode);
}

// Tells apart keys that share a virtual-key code, such as keypad Enter and Return, or right and
// left Ctrl. TranslateKey turns the answer into KF_EXTENDED_BIT.
bool SdlIsExtendedKey(SDL_Keycode sym, SDL_Scancode scancode) {
    (void)scancode;
    switch (sym) {
    case SDLK_RCTRL:
    case SDLK_RALT:
    case SDLK_INSERT:
    case SDLK_DELETE:
    case SDLK_HOME:
    case SDLK_END:
    case SDLK_PAGEUP:
    case SDLK_PAGEDOWN:
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_UP:
    case SDLK_DOWN:
    case SDLK_KP_ENTER:
    case SDLK_KP_DIVIDE:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_PRINTSCREEN:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_APPLICATION:
        return true;
    default:
        return false;
    }
}

// Returns 0 where no character can be told from the key alone. Ctrl and Alt are not considered,
// unlike Ctrl in CharForKey.
int SdlTypedChar(int virtualKey, Uint16 mod) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        // Shift and Caps Lock cancel each other: with both on, 'C' (67) becomes 67 - 65 + 97 = 99,
        // 'c'.
        bool upper = ((mod & KMOD_SHIFT) != 0) != ((mod & KMOD_CAPS) != 0);
        return upper ? virtualKey : virtualKey - 'A' + 'a';
    }
    // Shifted digits depend on the layout.
    if (virtualKey >= '0' && virtualKey <= '9') return (mod & KMOD_SHIFT) ? 0 : virtualKey;
    return virtualKey == VK_SPACE ? ' ' : 0;
}

unsigned SdlModifiers(Uint16 mod) {
    // Each KMOD mask covers the left and right key, so either one sets the flag; lock states are
    // dropped.
    return ((mod & KMOD_SHIFT) ? kWin32Shift : 0) | ((mod & KMOD_CTRL) ? kWin32Control : 0) |
           ((mod & KMOD_ALT) ? kWin32Alt : 0);
}
