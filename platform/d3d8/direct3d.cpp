// IDirect3D8 of the Direct3D 8 core: the adapter's display mode as the
// platform reports it, and device creation with Direct3D 8's checks of the
// call. Direct3DCreate8 is the platform's (desktop/ or webgl/ direct3d.cpp).
#include <new>

#include "platform/d3d8/d3d8_private.h"

ULONG D3d8Direct3D::Release() {
    ULONG left = --refs;
    if (left == 0) delete this;
    return left;
}

HRESULT D3d8Direct3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
    if (!mode) return D3DERR_INVALIDCALL;
    return D3d8AdapterMode(adapter, mode);
}

HRESULT D3d8Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                                   D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** returnedDevice) {
    if (!returnedDevice) return D3DERR_INVALIDCALL;
    *returnedDevice = nullptr;
    if (!params || adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
    if (deviceType != D3DDEVTYPE_HAL) {
        TraceUnhandled(kTraceD3d8, "device type", deviceType);
        return D3DERR_NOTAVAILABLE;
    }
    // Exactly one way of vertex processing; both run the same pipeline here.
    DWORD processing = behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING);
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING)
        return D3DERR_INVALIDCALL;
    HWND hwnd = params->hDeviceWindow ? params->hDeviceWindow : focusWindow;
    int width = 0, height = 0;
    if (!hwnd || !D3d8WindowSize(hwnd, &width, &height)) return D3DERR_INVALIDCALL;

    D3d8Device* device = new (std::nothrow) D3d8Device(this, hwnd);
    if (!device) return E_OUTOFMEMORY;
    HRESULT result = device->Init(params);
    if (FAILED(result)) {
        device->Release();
        return result;
    }
    *returnedDevice = device;
    return D3D_OK;
}
