// The recording Direct3D object and the fake Direct3DCreate8: logs the
// adapter-mode and device-creation calls, keeps every CreateDevice's
// parameters and flags, and fails either on request.
#include <cstdio>
#include <string>

#include "tests/fakes/d3d8_names.h"
#include "tests/fakes/recording_device.h"

// Direct3DCreate8 and the objects it hands out share g_fakeD3d with the test. The failure switch
// and the configureDirect3D hook are read during creation, so both must be set before the call.
// The new object stays reachable through last until its final Release or until a newer object
// takes the slot. CreateDevice links each new device to its creator, and the final Release cuts
// that link for lastDevice.
FakeDirect3DControl g_fakeD3d;

IDirect3D8* WINAPI Direct3DCreate8(UINT sdkVersion) {
    // Recorded ahead of the failure check, so a refused call still leaves its version behind.
    g_fakeD3d.sdkVersions.push_back(sdkVersion);
    if (g_fakeD3d.failCreate) return nullptr;
    RecordingDirect3D* d3d = new RecordingDirect3D();
    if (g_fakeD3d.configureDirect3D) g_fakeD3d.configureDirect3D(d3d);
    g_fakeD3d.last = d3d;
    g_fakeD3d.alive++;
    return d3d;
}

ULONG RecordingDirect3D::AddRef() { return ++refCount; }

ULONG RecordingDirect3D::Release() {
    log.push_back("Release");
    if (refCount == 0) return 0;
    ULONG count = --refCount;
    if (count == 0) {
        // A device that outlives its creator must not reach back into it.
        if (lastDevice) lastDevice->creator = nullptr;
        // A newer object may already occupy last, so it is cleared only while it still points
        // here.
        if (g_fakeD3d.last == this) g_fakeD3d.last = nullptr;
        g_fakeD3d.alive--;
        delete this;
    }
    return count;
}

HRESULT RecordingDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
    char line[64];
    std::snprintf(line, sizeof line, "GetAdapterDisplayMode %u", adapter);
    log.push_back(line);
    if (failGetAdapterDisplayMode || adapter != D3DADAPTER_DEFAULT || !mode) return D3DERR_INVALIDCALL;
    mode->Width = 1920;
    mode->Height = 1080;
    mode->RefreshRate = 60;
    mode->Format = adapterFormat;
    return D3D_OK;
}

HRESULT RecordingDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND, DWORD behaviorFlags,
                                        D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) {
    log.push_back("CreateDevice " + std::to_string(adapter) + " " + DeviceTypeName(deviceType) + " " +
                  CreateFlagsText(behaviorFlags));
    // Position of this call, taken before the push, so the third call reads
    // createDeviceResults[2]. Calls rejected below for their arguments are counted too and use up
    // their scripted result. Calls past the end of the list succeed.
    size_t call = createDeviceFlags.size();
    createDeviceFlags.push_back(behaviorFlags);
    createDeviceParams.push_back(params ? *params : D3DPRESENT_PARAMETERS{});
    if (!params || !device || adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
    HRESULT result = call < createDeviceResults.size() ? createDeviceResults[call] : D3D_OK;
    if (FAILED(result)) {
        *device = nullptr;  // as Direct3D 8 leaves it on failure
        return result;
    }
    RecordingDevice* created = new RecordingDevice();
    created->creator = this;
    lastDevice = created;
    devicesAlive++;
    *device = created;
    return D3D_OK;
}
