// The window class registry: RegisterClassExA and UnregisterClassA, by name
// (case-insensitive, as Windows compares them) and instance, in a fixed table.
// Failing where Windows fails; windows themselves live in window.cpp.
#include <strings.h>

#include <cstring>

#include "platform/win32/win32_private.h"

// A slot's index serves as the class's identity: a window keeps it in classIndex, so an entry must
// stay in place while a window uses it. Registration asks Win32FindClass for a duplicate first,
// then fills the first unused slot. Unregistration uses the same lookup and clears the slot, which
// makes both the slot and its atom available again.
Win32WindowClass g_win32Classes[kWin32MaxClasses];

namespace {

unsigned g_nextAtom = 0;

HINSTANCE NormalizeInstance(HINSTANCE instance) {
    // A null instance stands for the program's own module.
    return instance ? instance : Win32ProgramInstance();
}

bool AtomInUse(ATOM atom) {
    for (const Win32WindowClass& c : g_win32Classes)
        if (c.used && c.atom == atom) return true;
    return false;
}

}  // namespace

int Win32FindClass(LPCSTR className, HINSTANCE instance) {
    if (!className) return -1;
    instance = NormalizeInstance(instance);
    for (int i = 0; i < kWin32MaxClasses; ++i) {
        const Win32WindowClass& c = g_win32Classes[i];
        if (!c.used || c.instance != instance) continue;
        // An atom travels in the pointer argument itself, so this test must come before
        // strcasecmp, which would read it as an address.
        if (IS_INTRESOURCE(className)) {
            if (c.atom == (ATOM)(ULONG_PTR)className) return i;
        } else if (strcasecmp(c.name, className) == 0) {
            return i;
        }
    }
    return -1;
}

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpfnWndProc || !wc->lpszClassName ||
        IS_INTRESOURCE(wc->lpszClassName))
        return 0;
    size_t length = std::strlen(wc->lpszClassName);
    // Leaves room for the terminator, because the copy below takes length + 1 bytes; a longer name
    // is refused, not cut.
    if (length == 0 || length >= sizeof g_win32Classes[0].name) return 0;
    if (Win32FindClass(wc->lpszClassName, wc->hInstance) >= 0) {
        Trace(WIN32_TRACE, "RegisterClassExA: class \"%s\" already exists", wc->lpszClassName);
        return 0;
    }
    for (Win32WindowClass& c : g_win32Classes) {
        if (c.used) continue;
        // String atoms live in 0xC000..0xFFFF; never hand out one in use.
        ATOM atom;
        // The counter wraps after 0x4000 steps, so 0xFFFF is followed by 0xC000, and atoms of
        // classes still registered are skipped.
        do {
            atom = (ATOM)(0xC000 + (g_nextAtom++ % 0x4000));
        } while (AtomInUse(atom));
        c = Win32WindowClass{};
        c.used = true;
        c.atom = atom;
        std::memcpy(c.name, wc->lpszClassName, length + 1);
        c.instance = NormalizeInstance(wc->hInstance);
        c.proc = wc->lpfnWndProc;
        c.style = wc->style;
        c.icon = wc->hIcon;
        c.iconSmall = wc->hIconSm;
        c.cursor = wc->hCursor;
        return atom;
    }
    Trace(WIN32_TRACE, "RegisterClassExA: class table full");
    return 0;
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    int index = Win32FindClass(className, instance);
    if (index < 0) return FALSE;
    // Clearing the slot under a live window would leave its classIndex on an empty entry, or on
    // whichever class takes the slot next.
    for (const Win32Window& w : g_win32Windows)
        if (w.hwnd && w.classIndex == index) {
            Trace(WIN32_TRACE, "UnregisterClassA: class \"%s\" still has windows", g_win32Classes[index].name);
            return FALSE;
        }
    g_win32Classes[index] = Win32WindowClass{};
    return TRUE;
}
