// The page's entry to Direct3D 8, the WebGL platform of the Direct3D 8 core:
// Direct3DCreate8 (null where the browser has no WebGL 2), the adapter as the
// browser's screen, and the canvases the core may make devices on. The core's
// IDirect3D8 is platform/d3d8/direct3d.cpp.
#include <emscripten.h>

#include <new>

#include "platform/d3d8/d3d8_private.h"
#include "platform/win32/web/web_backend.h"

IDirect3D8* WINAPI Direct3DCreate8(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) {
        Trace(kTraceWebgl, "Direct3DCreate8: SDK version %u, expected %u", sdkVersion, (UINT)D3D_SDK_VERSION);
        return nullptr;
    }
    // clang-format off
    const int webgl2 = EM_ASM_INT({ return typeof WebGL2RenderingContext !== 'undefined' ? 1 : 0; });
    // clang-format on
    if (!webgl2) {
        Trace(kTraceWebgl, "Direct3DCreate8: the browser has no WebGL 2");
        return nullptr;
    }
    return new (std::nothrow) D3d8Direct3D();
}

HRESULT D3d8AdapterMode(UINT adapter, D3DDISPLAYMODE* mode) {
    if (adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
    // The screen in device pixels; a page's colours are always 8 bits a channel.
    // clang-format off
    mode->Width = (UINT)EM_ASM_INT({ return Math.round(screen.width * (window.devicePixelRatio || 1)); });
    mode->Height = (UINT)EM_ASM_INT({ return Math.round(screen.height * (window.devicePixelRatio || 1)); });
    // clang-format on
    mode->RefreshRate = 0;
    mode->Format = D3DFMT_X8R8G8B8;
    return D3D_OK;
}

bool D3d8WindowSize(HWND hwnd, int* width, int* height) {
    if (!WebCanvasOfWindow(hwnd)) return false;
    WebClientSize(hwnd, width, height);
    return true;
}
