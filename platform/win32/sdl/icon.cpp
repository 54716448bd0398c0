// What icon 101 looks like (generated into icon101.inc by tools/make_icon.cpp),
// its decoding to ARGB pixels, and the class icon put on an SDL window. The
// icon's handle and the rules of LoadIconA are the core's.
#include "platform/win32/sdl/sdl_icon.h"
#include "platform/win32/sdl/sdl_private.h"

#include "platform/win32/sdl/icon101.inc"

namespace {

const SdlIconImage g_icon101Images[2] = {
    {32, kIcon101Pixels32, kIcon101Mask32},
    {16, kIcon101Pixels16, kIcon101Mask16},
};
const SdlIconGroup g_icon101 = {101, g_icon101Images, 2};

}  // namespace

const SdlIconGroup* SdlIconFromHandle(HICON icon) { return Win32IconId(icon) == g_icon101.id ? &g_icon101 : nullptr; }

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

void SdlApplyIcon(SDL_Window* window, HICON iconSmall, HICON icon) {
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

void SdlSetIcon(Win32Window* window, HICON iconSmall, HICON icon) {
    SdlApplyIcon(SdlWindowOf(window), iconSmall, icon);
}
