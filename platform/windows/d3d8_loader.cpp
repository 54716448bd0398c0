// Direct3DCreate8 on Windows, in place of an import of d3d8.dll: the system's
// Direct3D 8 is looked up when the program first asks for it, so a system
// without the DLL or its entry point gets a null object (the program's own
// message) instead of the system loader's refusal to start the program.
#include "platform/d3d8.h"
#include "platform/win32.h"

namespace {

typedef IDirect3D8*(WINAPI* CreateFunction)(UINT sdkVersion);

// d3d8.dll from the program's folder (where a wrapper may stand) or the
// system's, never from the working directory: that is where the user's own
// files are (the Start menu starts the program in Pictures), and where the
// system has no d3d8.dll a file of that name there would otherwise be run.
HMODULE LoadDirect3D8() {
    // The search flags exist where AddDllDirectory does (Windows 8, and 7 with its updates).
    if (GetProcAddress(GetModuleHandleA("kernel32.dll"), "AddDllDirectory"))
        return LoadLibraryExA("d3d8.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Elsewhere the working directory leaves the search of this process.
    SetDllDirectoryA("");
    return LoadLibraryA("d3d8.dll");
}

// The real entry point, or null where there is none. The DLL stays loaded for
// the program's life: the objects it hands out run its code.
CreateFunction FindDirect3DCreate8() {
    HMODULE module = LoadDirect3D8();
    if (!module) return nullptr;
    return reinterpret_cast<CreateFunction>(reinterpret_cast<void*>(GetProcAddress(module, "Direct3DCreate8")));
}

}  // namespace

IDirect3D8* WINAPI Direct3DCreate8(UINT sdkVersion) {
    static const CreateFunction create = FindDirect3DCreate8();
    return create ? create(sdkVersion) : nullptr;
}
