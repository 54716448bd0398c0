// Direct3DCreate8 on Windows, in place of an import of d3d8.dll: the system's
// Direct3D 8 is looked up when the program first asks for it, so a system
// without the DLL or its entry point gets a null object (the program's own
// message) instead of the system loader's refusal to start the program.
#include "platform/d3d8.h"
#include "platform/win32.h"

namespace {

typedef IDirect3D8*(WINAPI* CreateFunction)(UINT sdkVersion);

// The real entry point, or null where there is none. The DLL stays loaded for
// the program's life: the objects it hands out run its code.
CreateFunction FindDirect3DCreate8() {
    // The working directory leaves the DLL search first: it is where the user's
    // own files are (the Start menu starts the program in Pictures), and when
    // the system has no d3d8.dll a file of that name there would be run. The
    // program's folder and the system's stay.
    SetDllDirectoryA("");
    HMODULE module = LoadLibraryA("d3d8.dll");
    if (!module) return nullptr;
    return reinterpret_cast<CreateFunction>(reinterpret_cast<void*>(GetProcAddress(module, "Direct3DCreate8")));
}

}  // namespace

IDirect3D8* WINAPI Direct3DCreate8(UINT sdkVersion) {
    static const CreateFunction create = FindDirect3DCreate8();
    return create ? create(sdkVersion) : nullptr;
}
