// The recording Direct3D 8 device and its vertex buffers, textures and image
// surfaces: every call logged, last states kept, failures on request.
// Direct3DCreate8 and RecordingDirect3D live in recording_direct3d.cpp.
#include "platform/d3d8/d3d8_defaults.h"
#include "tests/fakes/d3d8_names.h"
#include "tests/fakes/recording_device.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

const uint8_t kFreshByte = 0xCD;  // fills storage nobody has written yet

// The attribute lets the compiler check the arguments against the format. Results longer than 255
// characters are cut.
std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Line(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Counts the levels down to 1 by 1, halving each side with rounding down and holding it at 1. 256
// by 64 gives 9 levels; 5 by 3 goes through 2 by 1 to 1 by 1 and gives 3.
UINT FullChainLevels(UINT width, UINT height) {
    UINT levels = 1;
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++levels;
    }
    return levels;
}

void Log(RecordingDevice* device, const std::string& line) {
    // An object that outlived its device has a null device, and its calls then go unrecorded.
    if (device) device->log.push_back(line);
}

}  // namespace

// The initial reference belongs to whoever creates the device; giving it back through Release runs
// the destructor.
RecordingDevice::RecordingDevice() : refCount(1) {
    SetDirect3D8DefaultStates(renderState, stageState, true);
    for (int stage = 0; stage < 8; ++stage) stageTexture[stage] = nullptr;
    world = view = projection = kIdentityMatrix;
    material = {};
    light0 = {};
    light0.Type = D3DLIGHT_DIRECTIONAL;
    light0.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light0.Direction = {0.0f, 0.0f, 1.0f};
    light0Enabled = FALSE;
    stream0 = nullptr;
    stream0Stride = 0;
    vertexShader = 0;
    drawCount = 0;
    liveObjects = 0;
}

RecordingDevice::~RecordingDevice() {
    // Freed objects are deleted now; live ones outlive the device and delete
    // themselves on their last Release.
    for (RecordingVertexBuffer* vb : vertexBuffers) {
        // A count of zero means ReleaseObject left the object for the device to delete. For the
        // others, the null device tells ReleaseObject to delete them itself at zero.
        if (vb->refCount == 0)
            delete vb;
        else
            vb->device = nullptr;
    }
    for (RecordingTexture* tex : textures) {
        if (tex->refCount == 0)
            delete tex;
        else
            tex->device = nullptr;
    }
    for (RecordingSurface* surf : surfaces) {
        if (surf->refCount == 0)
            delete surf;
        else
            surf->device = nullptr;
    }
    if (creator) {
        creator->devicesAlive--;
        // Cleared only when it still points here, since a later device may have taken the place.
        if (creator->lastDevice == this) creator->lastDevice = nullptr;
    }
}

ULONG RecordingDevice::AddRef() { return ++refCount; }

ULONG RecordingDevice::Release() {
    if (refCount == 0) return 0;
    // Copied to a local because the members are gone after the delete.
    ULONG count = --refCount;
    if (count == 0) delete this;
    return count;
}

HRESULT RecordingDevice::GetDeviceCaps(D3DCAPS8* out) {
    log.push_back("GetDeviceCaps");
    if (!out) return D3DERR_INVALIDCALL;
    *out = caps;
    return D3D_OK;
}

HRESULT RecordingDevice::GetDisplayMode(D3DDISPLAYMODE* mode) {
    log.push_back("GetDisplayMode");
    if (!mode) return D3DERR_INVALIDCALL;
    *mode = displayMode;
    return D3D_OK;
}

HRESULT RecordingDevice::Present(const RECT*, const RECT*, HWND, const RGNDATA*) {
    log.push_back("Present");
    return D3D_OK;
}

HRESULT RecordingDevice::GetFrontBuffer(IDirect3DSurface8* destSurface) {
    log.push_back("GetFrontBuffer");
    if (failGetFrontBuffer) return D3DERR_INVALIDCALL;
    // The cast yields null for a null pointer as well as for a surface of another class, so one
    // test covers both.
    RecordingSurface* surf = dynamic_cast<RecordingSurface*>(destSurface);
    // As Direct3D 8: the surface must be a live A8R8G8B8 surface of the display's size.
    if (!surf || surf->refCount == 0 || surf->format != D3DFMT_A8R8G8B8 || surf->width != displayMode.Width ||
        surf->height != displayMode.Height)
        return D3DERR_INVALIDCALL;
    // Rows in frontBuffer are packed without padding, while surface rows start pitch bytes apart.
    // For a width of 800 a row is 3200 bytes, and any padding after it in the surface is left as
    // it was.
    const size_t rowBytes = size_t(4) * displayMode.Width;
    // An empty frontBuffer stands for a screen of the single colour frontBufferFill. A filled one
    // must match the display size exactly, or the copy below would read past its end.
    if (!frontBuffer.empty() && frontBuffer.size() != rowBytes * displayMode.Height) return D3DERR_INVALIDCALL;
    for (UINT y = 0; y < displayMode.Height; ++y) {
        uint8_t* row = surf->pixels.data() + size_t(y) * surf->pitch;
        if (frontBuffer.empty()) {
            for (UINT x = 0; x < displayMode.Width; ++x) std::memcpy(row + 4 * x, &frontBufferFill, 4);
        } else {
            std::memcpy(row, frontBuffer.data() + y * rowBytes, rowBytes);
        }
    }
    return D3D_OK;
}

HRESULT RecordingDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                       D3DPOOL pool, IDirect3DTexture8** texture) {
    log.push_back(Line("CreateTexture %u %u %u", width, height, levels));
    // Counted before the argument checks, so failCreateTextureAt numbers the requests, including
    // refused ones, and not the textures made.
    ++createTextureCalls;
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (failCreateTextureAt == createTextureCalls) return D3DERR_OUTOFVIDEOMEMORY;
    if (width == 0 || height == 0 || width > 16384 || height > 16384) return D3DERR_INVALIDCALL;
    // Direct3D 8 makes no managed dynamic texture, and no texture in the scratch pool.
    if (((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) || pool == D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
    // Every level is 4 bytes a texel; a request for 24-bit colour gets X8R8G8B8,
    // as on most Direct3D 8 hardware.
    D3DFORMAT actual;
    switch (format) {
    case D3DFMT_R8G8B8:
    case D3DFMT_X8R8G8B8:
        actual = D3DFMT_X8R8G8B8;
        break;
    case D3DFMT_A8R8G8B8:
        actual = D3DFMT_A8R8G8B8;
        break;
    // Other formats are refused, which keeps the 4 bytes a texel assumed by the storage and the
    // locks true.
    default:
        return D3DERR_INVALIDCALL;
    }
    // Worked out first, because the loop below reuses width and height as the size of the current
    // level.
    const UINT full = FullChainLevels(width, height);
    // Zero asks for the full chain, and a request for too many levels is reduced to it: 256 by 64
    // with 0 or 20 gets 9.
    if (levels == 0 || levels > full) levels = full;
    RecordingTexture* tex = new RecordingTexture();
    tex->device = this;
    // Numbered in order of creation, from tex1. Freed textures stay in the list while the device
    // lives, so a name is not given out twice.
    tex->name = Line("tex%zu", textures.size() + 1);
    tex->format = actual;
    tex->usage = usage;
    tex->pool = pool;
    for (UINT i = 0; i < levels; ++i) {
        // Each level has its own storage without row padding, filled with kFreshByte so that
        // texels nobody wrote can be recognised.
        tex->levels.push_back({width, height, std::vector<uint8_t>(size_t(4) * width * height, kFreshByte)});
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    textures.push_back(tex);
    // Counts objects still referenced; ReleaseObject takes one off when a count reaches zero, so a
    // test can look for leaks here.
    ++liveObjects;
    *texture = tex;
    return D3D_OK;
}

HRESULT RecordingDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                            IDirect3DVertexBuffer8** vertexBuffer) {
    // The pool appears only in this line; the buffer does not store it, and none is refused.
    log.push_back(Line("CreateVertexBuffer %u %s %s %s", length, UsageText(usage).c_str(), FvfText(fvf).c_str(),
                       PoolName(pool).c_str()));
    // Requests are counted here in the same way as for textures, before any check.
    ++createVertexBufferCalls;
    if (!vertexBuffer) return D3DERR_INVALIDCALL;
    *vertexBuffer = nullptr;
    if (failCreateVertexBufferAt == createVertexBufferCalls) return D3DERR_OUTOFVIDEOMEMORY;
    // Refuses empty buffers and those above 64 MiB, before the storage is allocated.
    if (length == 0 || length > (64u << 20)) return D3DERR_INVALIDCALL;
    RecordingVertexBuffer* vb = new RecordingVertexBuffer();
    vb->device = this;
    vb->name = Line("vb%zu", vertexBuffers.size() + 1);
    vb->length = length;
    vb->usage = usage;
    vb->fvf = fvf;
    vb->data.assign(length, kFreshByte);
    vertexBuffers.push_back(vb);
    ++liveObjects;
    *vertexBuffer = vb;
    return D3D_OK;
}

HRESULT RecordingDevice::CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) {
    log.push_back(Line("CreateImageSurface %u %u %s", width, height, FormatName(format).c_str()));
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // A plain switch without a count: it fails each otherwise valid request for as long as it is
    // set.
    if (failCreateImageSurface) return E_OUTOFMEMORY;
    // A negative surfacePitchExtra is refused because rows would then be shorter than their texels
    // and overlap.
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || surfacePitchExtra < 0)
        return D3DERR_INVALIDCALL;
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) return D3DERR_INVALIDCALL;
    RecordingSurface* surf = new RecordingSurface();
    surf->device = this;
    surf->name = Line("surf%zu", surfaces.size() + 1);
    surf->width = width;
    surf->height = height;
    surf->format = format;
    // The extra bytes pad each row: a width of 100 with 12 extra gives a pitch of 412. Code that
    // takes the pitch to be 4 times the width then goes wrong visibly.
    surf->pitch = INT(4 * width) + surfacePitchExtra;
    surf->pixels.assign(size_t(surf->pitch) * height, kFreshByte);
    surfaces.push_back(surf);
    ++liveObjects;
    *surface = surf;
    return D3D_OK;
}

HRESULT RecordingDevice::UpdateTexture(IDirect3DBaseTexture8* sourceTexture,
                                       IDirect3DBaseTexture8* destinationTexture) {
    log.push_back("UpdateTexture " + NameOf(sourceTexture) + " " + NameOf(destinationTexture));
    if (failUpdateTexture) return D3DERR_INVALIDCALL;
    const RecordingTexture* source = FindTexture(sourceTexture);
    RecordingTexture* destination = FindTexture(destinationTexture);
    // Copies go from system memory to the default pool, between live textures of one format, and
    // the source needs at least as many levels as the destination.
    if (!source || !destination || source->refCount == 0 || destination->refCount == 0 ||
        source->pool != D3DPOOL_SYSTEMMEM || destination->pool != D3DPOOL_DEFAULT ||
        source->format != destination->format || source->levels.size() < destination->levels.size())
        return D3DERR_INVALIDCALL;
    // Lines the chains up at their small ends. A 256 by 256 source with 9 levels and a 64 by 64
    // destination with 7 give a skip of 2, and source level 2 is 64 by 64.
    const size_t skip = source->levels.size() - destination->levels.size();
    // All sizes are compared before anything is copied, so a refused update leaves the destination
    // unchanged.
    for (size_t i = 0; i < destination->levels.size(); ++i) {
        const RecordingTexture::Level& from = source->levels[skip + i];
        if (from.width != destination->levels[i].width || from.height != destination->levels[i].height)
            return D3DERR_INVALIDCALL;
    }
    for (size_t i = 0; i < destination->levels.size(); ++i)
        destination->levels[i].pixels = source->levels[skip + i].pixels;
    return D3D_OK;
}

HRESULT RecordingDevice::BeginScene() {
    log.push_back("BeginScene");
    return D3D_OK;
}

HRESULT RecordingDevice::EndScene() {
    log.push_back("EndScene");
    return D3D_OK;
}

HRESULT RecordingDevice::Clear(DWORD count, const D3DRECT*, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    const std::string flagNames = ClearFlagsText(flags);
    // Only the number of rectangles is logged, not where they are, and no pixels are touched.
    log.push_back(Line("Clear %u %s %s %g %u", count, flagNames.c_str(), ColorText(color).c_str(), double(z), stencil));
    return D3D_OK;
}

HRESULT RecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    log.push_back("SetTransform " + TransformName(state));
    if (!matrix) return D3DERR_INVALIDCALL;
    switch (state) {
    case D3DTS_WORLD:
        world = *matrix;
        // Each object drawn may replace the world matrix, so the whole sequence is kept besides
        // the last value.
        worldHistory.push_back(*matrix);
        return D3D_OK;
    case D3DTS_VIEW:
        view = *matrix;
        return D3D_OK;
    case D3DTS_PROJECTION:
        projection = *matrix;
        return D3D_OK;
    // Other transforms are refused and change nothing, but the attempt is already in the log.
    default:
        return D3DERR_INVALIDCALL;
    }
}

// Answers with what SetTransform stored last, or the identity from the constructor. On refusal the
// caller's matrix is left as it was.
HRESULT RecordingDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    log.push_back("GetTransform " + TransformName(state));
    if (!matrix) return D3DERR_INVALIDCALL;
    switch (state) {
    case D3DTS_WORLD:
        *matrix = world;
        return D3D_OK;
    case D3DTS_VIEW:
        *matrix = view;
        return D3D_OK;
    case D3DTS_PROJECTION:
        *matrix = projection;
        return D3D_OK;
    default:
        return D3DERR_INVALIDCALL;
    }
}

HRESULT RecordingDevice::SetMaterial(const D3DMATERIAL8* m) {
    log.push_back("SetMaterial");
    if (!m) return D3DERR_INVALIDCALL;
    material = *m;
    return D3D_OK;
}

HRESULT RecordingDevice::SetLight(DWORD index, const D3DLIGHT8* light) {
    log.push_back(Line("SetLight %u", index));
    if (!light) return D3DERR_INVALIDCALL;
    // Other lights are accepted and logged, but their values are not kept; LightEnable treats them
    // alike.
    if (index == 0) light0 = *light;
    return D3D_OK;
}

HRESULT RecordingDevice::LightEnable(DWORD index, BOOL enable) {
    log.push_back(Line("LightEnable %u %s", index, BoolText(DWORD(enable)).c_str()));
    if (index == 0) light0Enabled = enable;
    return D3D_OK;
}

HRESULT RecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    log.push_back("SetRenderState " + RenderStateText(state, value));
    // The conversion to unsigned turns a negative state into a large number, so one comparison
    // keeps the index below 256.
    if (unsigned(state) >= 256) return D3DERR_INVALIDCALL;
    renderState[state] = value;
    return D3D_OK;
}

HRESULT RecordingDevice::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    log.push_back(Line("SetTexture %u %s", stage, NameOf(texture).c_str()));
    if (stage >= 8) return D3DERR_INVALIDCALL;
    // Refused as the conservative reading of Direct3D 8: a system-memory texture is only a copy source.
    const RecordingTexture* tex = FindTexture(texture);
    // A null texture, or one this device did not make, is not found in the list and so passes this
    // test and gets bound.
    if (tex && tex->pool == D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
    // Binding takes no reference, so the reference counts show only what the program itself does.
    // The pointer may stay here after the texture is freed.
    stageTexture[stage] = texture;
    return D3D_OK;
}

HRESULT RecordingDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    log.push_back(Line("SetTextureStageState %u %s", stage, StageStateText(type, value).c_str()));
    // Keeps both indices inside the table of 8 stages by 32 states; a refused call is logged but
    // stores nothing.
    if (stage >= 8 || unsigned(type) >= 32) return D3DERR_INVALIDCALL;
    stageState[stage][type] = value;
    return D3D_OK;
}

HRESULT RecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) {
    log.push_back(Line("DrawPrimitive %s %u %u", PrimitiveName(primitiveType).c_str(), startVertex, primitiveCount));
    // Draws are only logged and counted. Neither the bound stream nor the vertex range is checked.
    ++drawCount;
    return D3D_OK;
}

HRESULT RecordingDevice::SetVertexShader(DWORD handle) {
    // The handle is logged as a vertex format, by the same text function as in CreateVertexBuffer,
    // so the two lines can be compared.
    log.push_back("SetVertexShader " + FvfText(handle));
    vertexShader = handle;
    return D3D_OK;
}

HRESULT RecordingDevice::SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8* streamData, UINT stride) {
    log.push_back(Line("SetStreamSource %u %s %u", streamNumber, NameOf(streamData).c_str(), stride));
    // Only stream 0 is modelled; a call for another one leaves the current binding alone. A null
    // buffer is accepted and unbinds.
    if (streamNumber != 0) return D3DERR_INVALIDCALL;
    stream0 = streamData;
    stream0Stride = stride;
    return D3D_OK;
}

// Callers pass interface pointers, so each object is converted to its interface before comparing:
// the address of a base may differ from that of the object. The given pointer is not dereferenced,
// and a foreign one gives "unknown". Freed objects keep their names, as they are still in the
// lists.
std::string RecordingDevice::NameOf(const void* object) const {
    if (!object) return "null";
    if (object == static_cast<const IDirect3DDevice8*>(this)) return "device";
    for (const RecordingVertexBuffer* vb : vertexBuffers)
        if (object == static_cast<const IDirect3DVertexBuffer8*>(vb)) return vb->name;
    for (const RecordingTexture* tex : textures)
        if (object == static_cast<const IDirect3DTexture8*>(tex) ||
            object == static_cast<const IDirect3DBaseTexture8*>(tex))
            return tex->name;
    for (const RecordingSurface* surf : surfaces)
        if (object == static_cast<const IDirect3DSurface8*>(surf)) return surf->name;
    return "unknown";
}

// Compares addresses only, so a foreign pointer gives null without being read. Freed textures are
// found as well, which is why UpdateTexture checks refCount on its own.
RecordingTexture* RecordingDevice::FindTexture(const IDirect3DBaseTexture8* texture) const {
    for (RecordingTexture* tex : textures)
        if (texture == static_cast<const IDirect3DBaseTexture8*>(tex)) return tex;
    return nullptr;
}

std::vector<std::string> RecordingDevice::Calls(const std::string& prefix) const {
    std::vector<std::string> found;
    // A plain prefix comparison: "SetTexture" also picks up the SetTextureStageState lines, while
    // "SetTexture " with a trailing space does not.
    for (const std::string& line : log)
        if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
    return found;
}

// Shared by the three object kinds: a device-owned object is kept as freed until
// the device goes; one that outlived its device deletes itself.
namespace {
template <typename T>
ULONG ReleaseObject(T* object) {
    // One Release too many is logged with the suffix "released" and the count stays at zero
    // instead of wrapping round.
    if (object->refCount == 0) {
        Log(object->device, "Release " + object->name + " released");
        return 0;
    }
    // Logged before the count drops, because the object and its name may be deleted below.
    Log(object->device, "Release " + object->name);
    ULONG count = --object->refCount;
    if (count == 0) {
        if (object->device)
            object->device->liveObjects--;
        else
            delete object;
    }
    return count;
}

// Callers test this first and return an error when it is true, so a call on a freed object leaves
// a "released" line in place of its normal one. It relies on the device keeping freed objects
// allocated.
template <typename T>
bool Freed(T* object, const char* call) {
    if (object->refCount != 0) return false;
    Log(object->device, std::string(call) + " " + object->name + " released");
    return true;
}

// Where a lock's rectangle starts in rows of pitch bytes, 4 bytes a texel; no
// rectangle is the whole. False for an empty rectangle or one past the edges.
bool RectOffset(const RECT* rect, UINT width, UINT height, INT pitch, size_t* offset) {
    *offset = 0;
    if (!rect) return true;
    // Right and bottom are exclusive, so they may equal the width and height. For a pitch of 64, a
    // rectangle starting at left 3, top 2 gives 2 * 64 + 3 * 4 = 140.
    if (rect->left < 0 || rect->top < 0 || rect->right > LONG(width) || rect->bottom > LONG(height) ||
        rect->left >= rect->right || rect->top >= rect->bottom)
        return false;
    *offset = size_t(rect->top) * pitch + size_t(rect->left) * 4;
    return true;
}
}  // namespace

// A freed object cannot be revived: its count stays at zero.
ULONG RecordingVertexBuffer::AddRef() { return refCount == 0 ? 0 : ++refCount; }
ULONG RecordingVertexBuffer::Release() { return ReleaseObject(this); }

HRESULT RecordingVertexBuffer::Lock(UINT offsetToLock, UINT sizeToLock, BYTE** out, DWORD flags) {
    if (Freed(this, "Lock")) return D3DERR_INVALIDCALL;
    Log(device, Line("Lock %s %u %u %s", name.c_str(), offsetToLock, sizeToLock, LockFlagsText(flags).c_str()));
    if (out) *out = nullptr;
    int call = 0;
    // The count runs over all vertex buffers of the device, so failVertexBufferLockAt picks a lock
    // by its place in the whole run and not per buffer.
    if (device) call = ++device->vertexBufferLockCalls;
    if (!out) return D3DERR_INVALIDCALL;
    if (device && device->failVertexBufferLockAt == call) return D3DERR_INVALIDCALL;
    // For a length of 100 and an offset of 40 this gives 60. An offset past the end gives 0
    // instead of wrapping, and the next test refuses it.
    if (sizeToLock == 0) sizeToLock = length - (offsetToLock < length ? offsetToLock : length);  // 0: to the end
    // The offset is tested first so that the subtraction cannot wrap. Written as a sum, offset
    // plus size could overflow and pass.
    if (offsetToLock >= length || sizeToLock > length - offsetToLock) return D3DERR_INVALIDCALL;
    if ((flags & D3DLOCK_DISCARD) && device && device->discardMovesStorage) {
        // New storage; the old is kept, so the address differs from every earlier one.
        std::vector<uint8_t> fresh(length, kFreshByte);
        // After the swap, fresh holds the old storage. Moving it into retired keeps its memory
        // block, so pointers from earlier locks still point at allocated bytes, but no longer at
        // the buffer's current contents.
        data.swap(fresh);
        retired.push_back(std::move(fresh));
    }
    // Locks nest: each successful one needs its own Unlock, and an Unlock without an open lock is
    // refused.
    ++lockCount;
    *out = data.data() + offsetToLock;
    return D3D_OK;
}

HRESULT RecordingVertexBuffer::Unlock() {
    if (Freed(this, "Unlock")) return D3DERR_INVALIDCALL;
    Log(device, "Unlock " + name);
    if (lockCount == 0) return D3DERR_INVALIDCALL;
    --lockCount;
    return D3D_OK;
}

ULONG RecordingTexture::AddRef() { return refCount == 0 ? 0 : ++refCount; }
ULONG RecordingTexture::Release() { return ReleaseObject(this); }
// Neither logs nor checks for a freed texture, unlike the other texture methods.
DWORD RecordingTexture::GetLevelCount() { return DWORD(levels.size()); }

// A successful query leaves no line in the log; only a call on a freed texture does.
HRESULT RecordingTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (Freed(this, "GetLevelDesc")) return D3DERR_INVALIDCALL;
    if (!desc || level >= levels.size()) return D3DERR_INVALIDCALL;
    desc->Format = format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage;
    desc->Pool = pool;
    desc->Size = UINT(levels[level].pixels.size());
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->Width = levels[level].width;
    desc->Height = levels[level].height;
    return D3D_OK;
}

HRESULT RecordingTexture::LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
    if (Freed(this, "LockRect")) return D3DERR_INVALIDCALL;
    Log(device, Line("LockRect %s %u %s", name.c_str(), level, LockFlagsText(flags).c_str()));
    if (!lockedRect || level >= levels.size()) return D3DERR_INVALIDCALL;
    // Direct3D 8 locks a default-pool texture only when it was made dynamic.
    if (pool == D3DPOOL_DEFAULT && !(usage & D3DUSAGE_DYNAMIC)) return D3DERR_INVALIDCALL;
    Level& l = levels[level];
    const INT pitch = INT(4 * l.width);
    size_t offset = 0;
    // A refused rectangle returns before lockCount is raised, so no UnlockRect is owed for it.
    if (!RectOffset(rect, l.width, l.height, pitch, &offset)) return D3DERR_INVALIDCALL;
    // The pitch is that of the full level even when only part of it is locked, so callers step
    // from row to row by it.
    lockedRect->Pitch = pitch;
    lockedRect->pBits = l.pixels.data() + offset;
    ++lockCount;
    return D3D_OK;
}

HRESULT RecordingTexture::UnlockRect(UINT level) {
    if (Freed(this, "UnlockRect")) return D3DERR_INVALIDCALL;
    Log(device, Line("UnlockRect %s %u", name.c_str(), level));
    // One count serves the whole texture: an unlock naming another valid level than the locked one
    // is accepted.
    if (level >= levels.size() || lockCount == 0) return D3DERR_INVALIDCALL;
    --lockCount;
    return D3D_OK;
}

ULONG RecordingSurface::AddRef() { return refCount == 0 ? 0 : ++refCount; }
ULONG RecordingSurface::Release() { return ReleaseObject(this); }

HRESULT RecordingSurface::GetDesc(D3DSURFACE_DESC* desc) {
    if (Freed(this, "GetDesc")) return D3DERR_INVALIDCALL;
    if (!desc) return D3DERR_INVALIDCALL;
    desc->Format = format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = 0;
    desc->Pool = D3DPOOL_SYSTEMMEM;
    // Includes the row padding: a pitch of 412 and a height of 50 report 20600 bytes.
    desc->Size = UINT(pixels.size());
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->Width = width;
    desc->Height = height;
    return D3D_OK;
}

HRESULT RecordingSurface::LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
    if (Freed(this, "LockRect")) return D3DERR_INVALIDCALL;
    Log(device, Line("LockRect %s %s", name.c_str(), LockFlagsText(flags).c_str()));
    if (!lockedRect) return D3DERR_INVALIDCALL;
    // The switch belongs to the device, so it has no effect on a surface that outlived it.
    if (device && device->failSurfaceLock) return D3DERR_INVALIDCALL;
    size_t offset = 0;
    if (!RectOffset(rect, width, height, pitch, &offset)) return D3DERR_INVALIDCALL;
    lockedRect->Pitch = pitch;
    lockedRect->pBits = pixels.data() + offset;
    ++lockCount;
    return D3D_OK;
}

HRESULT RecordingSurface::UnlockRect() {
    if (Freed(this, "UnlockRect")) return D3DERR_INVALIDCALL;
    Log(device, "UnlockRect " + name);
    if (lockCount == 0) return D3DERR_INVALIDCALL;
    --lockCount;
    return D3D_OK;
}
