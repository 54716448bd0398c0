// The window class registry: RegisterClassExA and UnregisterClassA, by name
// (case-insensitive, as Windows compares them) and instance, in a fixed table.
// Failing where Windows fails; windows themselves live in window.cpp.
#include <cstring>

#include "platform/win32/sdl/sdl_private.h"

// Registered classes sit in fixed slots, and a class is known elsewhere by its slot index, which
// window records keep as classIndex. Registering fills the first free slot and returns an atom;
// SdlFindClass turns a name or that atom back into the index. Unregistering clears the slot in
// place, so the other indices stay valid.
SdlWindowClass g_sdlClasses[kSdlMaxClasses];

namespace {

unsigned g_nextAtom = 0;

HINSTANCE NormalizeInstance(HINSTANCE instance) {
    // A null instance stands for the program's own module.
    return instance ? instance : SdlProgramInstance();
}

bool AtomInUse(ATOM atom) {
    for (const SdlWindowClass& c : g_sdlClasses)
        if (c.used && c.atom == atom) return true;
    return false;
}

}  // namespace

// Returns the slot index, or -1 for a null name or no match. A null instance finds the classes
// registered under the program's own module.
int SdlFindClass(LPCSTR className, HINSTANCE instance) {
    if (!className) return -1;
    instance = NormalizeInstance(instance);
    for (int i = 0; i < kSdlMaxClasses; ++i) {
        const SdlWindowClass& c = g_sdlClasses[i];
        if (!c.used || c.instance != instance) continue;
        // An atom travels in the pointer's low 16 bits, so it must be told apart before the string
        // comparison, which would read it as an address.
        if (IS_INTRESOURCE(className)) {
            if (c.atom == (ATOM)(ULONG_PTR)className) return i;
        } else if (SDL_strcasecmp(c.name, className) == 0) {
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
    // The name must leave room for its terminator, since length + 1 bytes are copied below.
    if (length == 0 || length >= sizeof g_sdlClasses[0].name) return 0;
    if (SdlFindClass(wc->lpszClassName, wc->hInstance) >= 0) {
        Trace(kTraceSdl, "RegisterClassExA: class \"%s\" already exists", wc->lpszClassName);
        return 0;
    }
    for (SdlWindowClass& c : g_sdlClasses) {
        if (c.used) continue;
        // String atoms live in 0xC000..0xFFFF; never hand out one in use.
        ATOM atom;
        do {
            // The counter wraps within the range: after 0xFFFF comes 0xC000 again, where an older
            // class may still hold the atom.
            atom = (ATOM)(0xC000 + (g_nextAtom++ % 0x4000));
        } while (AtomInUse(atom));
        c = SdlWindowClass{};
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
    Trace(kTraceSdl, "RegisterClassExA: class table full");
    return 0;
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    int index = SdlFindClass(className, instance);
    if (index < 0) return FALSE;
    // Clearing a slot still in use would leave the window's classIndex on an empty entry, or on
    // whichever class is registered there next.
    for (const SdlWindowRecord& w : g_sdlWindows)
        if (w.hwnd && w.classIndex == index) {
            Trace(kTraceSdl, "UnregisterClassA: class \"%s\" still has windows", g_sdlClasses[index].name);
            return FALSE;
        }
    g_sdlClasses[index] = SdlWindowClass{};
    return TRUE;
}
