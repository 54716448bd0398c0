// The program's module handle and its resources: the arrow cursor and the
// small icon 101 (a handle only: a page has no window frame to show it in).
// Other resources do not exist, as on Windows.
#include "platform/trace.h"
#include "platform/win32/web/web_private.h"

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

}  // namespace

HINSTANCE WebProgramInstance() { return reinterpret_cast<HINSTANCE>(const_cast<ModuleRecord*>(&g_programModule)); }

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) { return moduleName ? nullptr : WebProgramInstance(); }

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (instance != WebProgramInstance() || !IS_INTRESOURCE(name) || (ULONG_PTR)name != 101) {
        Trace(kTraceWeb, "LoadIconA: no such icon");
        return nullptr;
    }
    return reinterpret_cast<HICON>(const_cast<ResourceRecord*>(&g_icon101));
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    // Only the system's arrow: instance null and IDC_ARROW.
    if (instance || name != IDC_ARROW) return nullptr;
    return reinterpret_cast<HCURSOR>(const_cast<ResourceRecord*>(&g_arrowCursor));
}
