// IDirect3D8 over SDL and OpenGL: the entry point, the desktop's display mode
// and device creation. The device itself is device.cpp and the files it names.
#include <new>

#include "platform/d3d8/desktop/gl_private.h"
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
    return new (std::nothrow) GlDirect3D();
}

GlDirect3D::GlDirect3D() : refs(1) {}

ULONG GlDirect3D::AddRef() { return ++refs; }

ULONG GlDirect3D::Release() {
    ULONG left = --refs;
    if (left == 0) delete this;
    return left;
}

HRESULT GlDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
    if (!mode || adapter >= (UINT)SDL_GetNumVideoDisplays()) return D3DERR_INVALIDCALL;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode((int)adapter, &desktop) != 0) {
        Trace(kTraceGl, "GetAdapterDisplayMode: %s", SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    mode->Width = (UINT)desktop.w;
    mode->Height = (UINT)desktop.h;
    mode->RefreshRate = (UINT)desktop.refresh_rate;
    mode->Format = GlDisplayFormat((int)SDL_BITSPERPIXEL(desktop.format));
    return mode->Format == D3DFMT_UNKNOWN ? D3DERR_NOTAVAILABLE : D3D_OK;
}

HRESULT GlDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** returnedDevice) {
    if (!returnedDevice) return D3DERR_INVALIDCALL;
    *returnedDevice = nullptr;
    if (!params || adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
    if (deviceType != D3DDEVTYPE_HAL) {
        TraceUnhandled(kTraceGl, "device type", deviceType);
        return D3DERR_NOTAVAILABLE;
    }
    // Exactly one way of vertex processing; both run the same fixed-function
    // pipeline here.
    DWORD processing = behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING);
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING)
        return D3DERR_INVALIDCALL;
    HWND hwnd = params->hDeviceWindow ? params->hDeviceWindow : focusWindow;
    SDL_Window* window = hwnd ? SdlWindowFromHwnd(hwnd) : nullptr;
    if (!window) return D3DERR_INVALIDCALL;

    GlDevice* device = new (std::nothrow) GlDevice(this, hwnd, window);
    if (!device) return E_OUTOFMEMORY;
    HRESULT result = device->Init(params);
    if (FAILED(result)) {
        device->Release();
        return result;
    }
    *returnedDevice = device;
    return D3D_OK;
}
