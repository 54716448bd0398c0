// The program's module handle and resources: icon 101 and the standard arrow
// cursor, as handles. The program has no other icons, cursors, strings or
// dialogs; what an icon looks like is the driver's (sdl/icon.cpp).
#include "platform/win32/win32_private.h"

namespace {

struct ModuleRecord {
    const char* name;
};
const ModuleRecord g_programModule = {"korvalen"};

struct ResourceRecord {
    int id;
};
const ResourceRecord g_icon101 = {101};
const ResourceRecord g_arrowCursor = {32512};

template <typename Handle>
Handle HandleOf(const ResourceRecord& record) {
    return reinterpret_cast<Handle>(const_cast<ResourceRecord*>(&record));
}

}  // namespace

HINSTANCE Win32ProgramInstance() { return reinterpret_cast<HINSTANCE>(const_cast<ModuleRecord*>(&g_programModule)); }

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    // Only the program's own module is loaded as far as Win32 callers can see.
    return moduleName ? nullptr : Win32ProgramInstance();
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (instance != Win32ProgramInstance() || !IS_INTRESOURCE(name)) {
        // No system icons here: a null instance finds nothing either.
        Trace(WIN32_TRACE, "LoadIconA: no such icon");
        return nullptr;
    }
    if ((ULONG_PTR)name != (ULONG_PTR)g_icon101.id) return nullptr;
    return HandleOf<HICON>(g_icon101);
}

int Win32IconId(HICON icon) { return icon && icon == HandleOf<HICON>(g_icon101) ? g_icon101.id : 0; }

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    // System cursors come with a null instance; the program has none of its own.
    if (instance || name != IDC_ARROW) {
        Trace(WIN32_TRACE, "LoadCursorA: no such cursor");
        return nullptr;
    }
    return HandleOf<HCURSOR>(g_arrowCursor);
}

// The drivers' default cursor is the arrow, so a class with it needs nothing more.
bool Win32IsArrowCursor(HCURSOR cursor) { return cursor == HandleOf<HCURSOR>(g_arrowCursor); }
