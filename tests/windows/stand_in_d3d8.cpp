// A d3d8.dll of the tests' own, to see where the program looks for Direct3D 8:
// loading it leaves d3d8-loaded.txt beside it. With KORVALEN_WITH_ENTRY it has
// a Direct3DCreate8 that makes no object, as a system without Direct3D 8 would;
// without, the entry point is missing.
#include <windows.h>

#include <cstring>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(instance, path, sizeof path);
    const char kMarker[] = "d3d8-loaded.txt";
    char* name = path + n;
    while (name > path && name[-1] != '\\' && name[-1] != '/') --name;
    if (n == 0 || n >= sizeof path || static_cast<size_t>(name - path) + sizeof kMarker > sizeof path) return TRUE;
    std::memcpy(name, kMarker, sizeof kMarker);
    HANDLE marker = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
    return TRUE;
}

#ifdef KORVALEN_WITH_ENTRY
extern "C" __declspec(dllexport) void* WINAPI Direct3DCreate8(UINT) { return nullptr; }
#endif
