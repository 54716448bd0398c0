// A recording Direct3D 8 for contract tests: records state calls in order,
// keeps the last value of every state, and fails Create*, Lock and the
// front-buffer copy on request. Direct3DCreate8 is defined here too, so a
// test links this in place of platform/gl.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d8.h"

class RecordingVertexBuffer;
class RecordingTexture;
class RecordingSurface;
class RecordingDirect3D;

class RecordingDevice : public IDirect3DDevice8 {
public:
    RecordingDevice();
    ~RecordingDevice() override;

    // One line per call: the method's name, then its arguments with Direct3D's
    // names for them (d3d8_names.h): states without their D3DRS_/D3DTSS_ prefix,
    // values by their constant where the state has an enumeration, TRUE/FALSE,
    // colours in hex, float states as decimals that read back exactly, flag
    // words joined by '|'. A value without a name is written as its number.
    //   "SetRenderState CULLMODE D3DCULL_NONE", "SetRenderState FOGENABLE FALSE",
    //   "SetRenderState FOGDENSITY 0.1", "SetRenderState FOGCOLOR 0xFF808080",
    //   "SetTextureStageState 0 COLOROP D3DTOP_MODULATE", "SetTransform D3DTS_WORLD",
    //   "GetTransform D3DTS_PROJECTION", "SetTexture 0 tex1", "SetTexture 0 null",
    //   "SetStreamSource 0 vb1 32", "SetVertexShader D3DFVF_XYZ|D3DFVF_NORMAL|D3DFVF_TEX1",
    //   "DrawPrimitive D3DPT_TRIANGLESTRIP 0 2", "Clear 0 D3DCLEAR_TARGET|D3DCLEAR_ZBUFFER 0xFF808080 1 0",
    //   "BeginScene", "EndScene", "Present", "SetMaterial", "SetLight 0", "LightEnable 0 TRUE",
    //   "CreateVertexBuffer 768 0 D3DFVF_XYZ|D3DFVF_NORMAL|D3DFVF_TEX1 D3DPOOL_DEFAULT",
    //   "CreateTexture 256 256 9", "GetDeviceCaps", "GetDisplayMode", "CreateImageSurface 800 600 D3DFMT_A8R8G8B8",
    //   "GetFrontBuffer", "UpdateTexture tex1 tex2", "Release vb1".
    // Objects are named by kind and creation number: vb1, vb2, tex1, surf1.
    // Calls on the objects are logged here too: "Lock vb1 0 24576 D3DLOCK_DISCARD", "Unlock vb1",
    // "LockRect tex1 0 0", "UnlockRect tex1 0", "LockRect surf1 D3DLOCK_READONLY", "UnlockRect surf1".
    // CreateTexture logs the levels asked for (0: the whole chain). A failed call is
    // logged like a successful one; Release is logged on every call, not only the last.
    std::vector<std::string> log;

    // Last values set; before that, Direct3D 8's defaults (identity transforms,
    // lighting on, cull CCW, stage 0 MODULATE TEXTURE CURRENT, point filters, ...).
    DWORD renderState[256];
    DWORD stageState[8][32];
    D3DMATRIX world, view, projection;
    std::vector<D3DMATRIX> worldHistory;  // every SetTransform(D3DTS_WORLD) in order
    D3DMATERIAL8 material;
    D3DLIGHT8 light0;
    BOOL light0Enabled;
    IDirect3DBaseTexture8* stageTexture[8];
    IDirect3DVertexBuffer8* stream0;
    UINT stream0Stride;
    DWORD vertexShader;
    int drawCount;

    // Failure switches: the nth call (1-based) of that kind fails; 0 never.
    int failCreateVertexBufferAt = 0;
    int failVertexBufferLockAt = 0;  // counts Lock calls over all vertex buffers
    int failCreateTextureAt = 0;
    int createVertexBufferCalls = 0;  // calls so far, counted by the switches above
    int vertexBufferLockCalls = 0;
    int createTextureCalls = 0;
    bool failCreateImageSurface = false;
    bool failGetFrontBuffer = false;
    bool failSurfaceLock = false;
    bool failUpdateTexture = false;
    // A discard lock moves the buffer's storage to a new address (old contents gone).
    bool discardMovesStorage = false;

    // What GetDeviceCaps reports: a HAL device whose textures are at most
    // 4096 on each side, as a Direct3D 8 device of the time; the rest zero.
    D3DCAPS8 caps = [] {
        D3DCAPS8 c = {};
        c.DeviceType = D3DDEVTYPE_HAL;
        c.MaxTextureWidth = c.MaxTextureHeight = 4096;
        return c;
    }();

    // What GetDisplayMode reports and what GetFrontBuffer copies: a top-down
    // B,G,R,A image of displayMode's size (filled with frontBufferFill when empty).
    D3DDISPLAYMODE displayMode = {800, 600, 60, D3DFMT_X8R8G8B8};
    std::vector<uint8_t> frontBuffer;
    uint32_t frontBufferFill = 0xFF808080;
    // Extra bytes per row of image surfaces beyond 4 * width.
    int surfacePitchExtra = 0;

    // Objects created, in order (owned by their creators' references). The last
    // Release frees an object: it counts as freed (refCount 0, out of liveObjects)
    // but its memory stays until the device is destroyed, so a test may still read
    // it and a stale pointer held by the code under test is no use-after-free.
    // Calls on a freed object fail with D3DERR_INVALIDCALL and log "... released".
    std::vector<RecordingVertexBuffer*> vertexBuffers;
    std::vector<RecordingTexture*> textures;
    std::vector<RecordingSurface*> surfaces;
    int liveObjects;  // buffers, textures and surfaces not yet freed

    // The Direct3D object that created this device (set by its CreateDevice), or
    // null. When the device is freed it lowers creator->devicesAlive and clears
    // creator->lastDevice if that is this device; a RecordingDirect3D freed first
    // sets its lastDevice's creator to null.
    RecordingDirect3D* creator = nullptr;

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
    HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override;
    HRESULT GetFrontBuffer(IDirect3DSurface8* destSurface) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** vertexBuffer) override;
    HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) override;
    // As Direct3D 8: SYSTEMMEM source, DEFAULT destination, one format, and the
    // source's last levels of the destination's sizes; copies those levels.
    HRESULT UpdateTexture(IDirect3DBaseTexture8* sourceTexture, IDirect3DBaseTexture8* destinationTexture) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) override;
    HRESULT SetVertexShader(DWORD handle) override;
    HRESULT SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8* streamData, UINT stride) override;

    // The name an object has in the log ("vb1", "tex2", "null").
    std::string NameOf(const void* object) const;
    // The texture of this device that texture points at, or null (never dereferences it).
    RecordingTexture* FindTexture(const IDirect3DBaseTexture8* texture) const;
    // Log lines starting with prefix, in order.
    std::vector<std::string> Calls(const std::string& prefix) const;

    ULONG refCount;
};

class RecordingVertexBuffer : public IDirect3DVertexBuffer8 {
public:
    RecordingDevice* device;
    std::string name;
    UINT length;
    DWORD usage, fvf;
    std::vector<uint8_t> data;  // current storage; a moving discard lock replaces it
    // Storage replaced by moving discard locks, kept so that no later storage
    // can reuse an address handed out before.
    std::vector<std::vector<uint8_t>> retired;
    int lockCount = 0;  // locks not yet unlocked
    ULONG refCount = 1;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, BYTE** data, DWORD flags) override;
    HRESULT Unlock() override;
};

class RecordingTexture : public IDirect3DTexture8 {
public:
    struct Level {
        UINT width, height;
        std::vector<uint8_t> pixels;  // 4 bytes a texel, B,G,R,A, pitch 4 * width
    };
    RecordingDevice* device;
    std::string name;
    D3DFORMAT format;
    DWORD usage;
    D3DPOOL pool;
    std::vector<Level> levels;
    ULONG refCount = 1;
    int lockCount = 0;  // level locks not yet unlocked
    ULONG AddRef() override;
    ULONG Release() override;
    DWORD GetLevelCount() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
};

// A system-memory image surface from CreateImageSurface: top-down B,G,R,A rows
// of pitch 4 * width + the device's surfacePitchExtra; the extra bytes of each
// row hold 0xCD, so a reader that ignores the pitch sees it.
class RecordingSurface : public IDirect3DSurface8 {
public:
    RecordingDevice* device;
    std::string name;
    UINT width, height;
    D3DFORMAT format;
    INT pitch;
    std::vector<uint8_t> pixels;  // pitch * height bytes
    int lockCount = 0;            // locks not yet unlocked
    ULONG refCount = 1;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;
};

// The Direct3D object that the fake Direct3DCreate8 returns.
class RecordingDirect3D : public IDirect3D8 {
public:
    // "GetAdapterDisplayMode 0", "CreateDevice 0 D3DDEVTYPE_HAL D3DCREATE_HARDWARE_VERTEXPROCESSING", "Release"
    std::vector<std::string> log;
    bool failGetAdapterDisplayMode = false;
    D3DFORMAT adapterFormat = D3DFMT_X8R8G8B8;
    // Results of CreateDevice calls in order; calls past the end succeed.
    std::vector<HRESULT> createDeviceResults;
    std::vector<D3DPRESENT_PARAMETERS> createDeviceParams;
    std::vector<DWORD> createDeviceFlags;
    RecordingDevice* lastDevice = nullptr;  // the device last handed out (until its Release frees it)
    int devicesAlive = 0;
    ULONG refCount = 1;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) override;
};

// Settings of the fake Direct3DCreate8: fail (null) or hand out a new
// RecordingDirect3D, configured by configureDirect3D if set.
struct FakeDirect3DControl {
    bool failCreate = false;
    void (*configureDirect3D)(RecordingDirect3D*) = nullptr;
    RecordingDirect3D* last = nullptr;  // the object last handed out (until its Release frees it)
    std::vector<UINT> sdkVersions;
    int alive = 0;
};
extern FakeDirect3DControl g_fakeD3d;
