// The program's module handle and resources: icon 101 (generated into
// icon101.inc by tools/make_icon.cpp) and the standard arrow cursor. The
// program has no other icons, cursors, strings or dialogs.
#include "platform/win32/sdl/sdl_icon.h"
#include "platform/win32/sdl/sdl_private.h"

#include "platform/win32/sdl/icon101.inc"

namespace {

struct ModuleRecord {
    const char* name;
};
const ModuleRecord g_programModule = {"korvalen"};

const SdlIconImage g_icon101Images[2] = {
    {32, kIcon101Pixels32, kIcon101Mask32},
    {16, kIcon101Pixels16, kIcon101Mask16},
};
const SdlIconGroup g_icon101 = {101, g_icon101Images, 2};

struct CursorRecord {
    int id;
};
const CursorRecord g_arrowCursor = {32512};

}  // namespace

HINSTANCE SdlProgramInstance() { return reinterpret_cast<HINSTANCE>(const_cast<ModuleRecord*>(&g_programModule)); }

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    // Only the program's own module is loaded as far as Win32 callers can see.
    return moduleName ? nullptr : SdlProgramInstance();
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (instance != SdlProgramInstance() || !IS_INTRESOURCE(name)) {
        // No system icons here: a null instance finds nothing either.
        Trace(kTraceSdl, "LoadIconA: no such icon");
        return nullptr;
    }
    if ((ULONG_PTR)name != 101) return nullptr;
    return reinterpret_cast<HICON>(const_cast<SdlIconGroup*>(&g_icon101));
}

const SdlIconGroup* SdlIconFromHandle(HICON icon) {
    return icon == reinterpret_cast<HICON>(const_cast<SdlIconGroup*>(&g_icon101)) ? &g_icon101 : nullptr;
}

bool SdlIconDecode(const SdlIconImage& image, Uint32* argb) {
    if (!argb || image.size <= 0) return false;
    int count = image.size * image.size;
    for (int i = 0; i < count; ++i) {
        int index = (image.pixels[i / 2] >> (i % 2 == 0 ? 4 : 0)) & 0x0F;
        bool transparent = (image.mask[i / 8] >> (7 - i % 8)) & 1;
        const unsigned char* c = kIcon101Palette[index];
        argb[i] = transparent ? 0u : (0xFF000000u | (Uint32)c[0] << 16 | (Uint32)c[1] << 8 | c[2]);
    }
    return true;
}

void SdlApplyClassIcon(SDL_Window* window, HICON iconSmall, HICON icon) {
    // X11 windows carry one icon picture; window managers scale it, so the
    // 32 x 32 image of the group serves better than the 16 x 16 one.
    const SdlIconGroup* group = SdlIconFromHandle(iconSmall ? iconSmall : icon);
    if (!window || !group) return;
    const SdlIconImage* best = &group->images[0];
    for (int i = 1; i < group->count; ++i)
        if (group->images[i].size > best->size) best = &group->images[i];
    Uint32 pixels[32 * 32];
    if (best->size > 32 || !SdlIconDecode(*best, pixels)) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels, best->size, best->size, 32, best->size * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        Trace(kTraceSdl, "SDL_CreateRGBSurfaceWithFormatFrom failed: %s", SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    // System cursors come with a null instance; the program has none of its own.
    if (instance || name != IDC_ARROW) {
        Trace(kTraceSdl, "LoadCursorA: no such cursor");
        return nullptr;
    }
    return reinterpret_cast<HCURSOR>(const_cast<CursorRecord*>(&g_arrowCursor));
}

bool SdlIsArrowCursor(HCURSOR cursor) {
    // SDL's default cursor is the arrow, so a class with it needs no SDL call.
    return cursor == reinterpret_cast<HCURSOR>(const_cast<CursorRecord*>(&g_arrowCursor));
}
