// The desktop platform's entry to Direct3D 8: Direct3DCreate8 over SDL's
// video and OpenGL library, the adapter's display mode and the windows the
// core may make devices on. The core's IDirect3D8 is platform/d3d8/direct3d.cpp.
#include <new>

#include "platform/d3d8/desktop/desktop_private.h"
#include "platform/win32/sdl/sdl_backend.h"

IDirect3D8* WINAPI Direct3DCreate8(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) {
        Trace(kTraceGl, "Direct3DCreate8: SDK version %u, expected %u", sdkVersion, (UINT)D3D_SDK_VERSION);
        return nullptr;
    }
    if (!SdlVideoInit()) {
        Trace(kTraceGl, "Direct3DCreate8: no display");
        return nullptr;
    }
    // Direct3D 8 is missing where OpenGL is.
    if (!SdlLoadOpenGl()) {
        Trace(kTraceGl, "Direct3DCreate8: no OpenGL library");
        return nullptr;
    }
    return new (std::nothrow) D3d8Direct3D();
}

D3DFORMAT GlDisplayFormat(int bitsPerPixel) {
    switch (bitsPerPixel) {
    case 24:
    case 32:
    case 30:  // 10 bits a channel: Direct3D 8 names such a desktop X8R8G8B8
        return D3DFMT_X8R8G8B8;
    case 16:
        return D3DFMT_R5G6B5;
    case 15:
        return D3DFMT_X1R5G5B5;
    default:
        TraceUnhandled(kTraceGl, "display bits per pixel", (DWORD)bitsPerPixel);
        return D3DFMT_UNKNOWN;
    }
}

D3DFORMAT GlDesktopFormat(Uint32 pixelFormat) {
    // SDL knows no pixel format for a deep-colour X screen; its depth tells.
    int bits = pixelFormat == SDL_PIXELFORMAT_UNKNOWN ? SdlDesktopDepth() : (int)SDL_BITSPERPIXEL(pixelFormat);
    return GlDisplayFormat(bits);
}

HRESULT D3d8AdapterMode(UINT adapter, D3DDISPLAYMODE* mode) {
    if (adapter >= (UINT)SDL_GetNumVideoDisplays()) return D3DERR_INVALIDCALL;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode((int)adapter, &desktop) != 0) {
        Trace(kTraceGl, "GetAdapterDisplayMode: %s", SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    mode->Width = (UINT)desktop.w;
    mode->Height = (UINT)desktop.h;
    mode->RefreshRate = (UINT)desktop.refresh_rate;
    mode->Format = GlDesktopFormat(desktop.format);
    return mode->Format == D3DFMT_UNKNOWN ? D3DERR_NOTAVAILABLE : D3D_OK;
}

bool D3d8WindowSize(HWND hwnd, int* width, int* height) {
    SDL_Window* window = SdlWindowFromHwnd(hwnd);
    if (!window) return false;
    SDL_GL_GetDrawableSize(window, width, height);
    return true;
}
