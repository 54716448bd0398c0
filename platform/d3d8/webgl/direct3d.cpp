// IDirect3D8 over WebGL 2: the adapter is the browser's screen, the device
// draws into the window's canvas. Direct3DCreate8 gives null where the
// browser has no WebGL 2.
#include <emscripten.h>

#include <new>

#include "platform/trace.h"
#include "platform/win32/web/web_backend.h"
#include "platform/d3d8/webgl/webgl_private.h"

IDirect3D8* WINAPI Direct3DCreate8(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) return nullptr;
    // clang-format off
    const int webgl2 = EM_ASM_INT({ return typeof WebGL2RenderingContext !== 'undefined' ? 1 : 0; });
    // clang-format on
    if (!webgl2) {
        Trace(kTraceWebgl, "Direct3DCreate8: the browser has no WebGL 2");
        return nullptr;
    }
    return new (std::nothrow) WglDirect3D();
}

ULONG WglDirect3D::Release() {
    const ULONG left = --refs;
    if (left == 0) delete this;
    return left;
}

HRESULT WglDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
    if (adapter != D3DADAPTER_DEFAULT || !mode) return D3DERR_INVALIDCALL;
    // The screen in device pixels; a page's colours are always 8 bits a channel.
    // clang-format off
    mode->Width = (UINT)EM_ASM_INT({ return Math.round(screen.width * (window.devicePixelRatio || 1)); });
    // clang-format on
    // clang-format off
    mode->Height = (UINT)EM_ASM_INT({ return Math.round(screen.height * (window.devicePixelRatio || 1)); });
    // clang-format on
    mode->RefreshRate = 0;
    mode->Format = D3DFMT_X8R8G8B8;
    return D3D_OK;
}

HRESULT WglDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                                  D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** returned) {
    if (!returned) return D3DERR_INVALIDCALL;
    *returned = nullptr;
    if (adapter != D3DADAPTER_DEFAULT || !params) return D3DERR_INVALIDCALL;
    if (deviceType != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    const DWORD processing =
        behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING);
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING)
        return D3DERR_INVALIDCALL;
    HWND window = params->hDeviceWindow ? params->hDeviceWindow : focusWindow;
    if (!WebCanvasOfWindow(window)) return D3DERR_INVALIDCALL;
    WglDevice* device = new (std::nothrow) WglDevice(this, window);
    if (!device) return E_OUTOFMEMORY;
    const HRESULT result = device->Init(params);
    if (FAILED(result)) {
        device->Release();
        return result;
    }
    *returned = device;
    return D3D_OK;
}
