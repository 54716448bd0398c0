// IDirect3DDevice8 over OpenGL's fixed-function pipeline: the entry points.
// Set* calls record Direct3D state and mark groups dirty, applied at the next
// draw by state_apply.cpp; draws between state changes go out as one run.
// Creation is in context.cpp, GetFrontBuffer in front_buffer.cpp.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/d3d8/desktop/gl_private.h"

namespace {

// The test is bitwise, so a matrix holding -0.0 where the identity has 0.0 counts as not identity.
bool IsIdentity(const D3DMATRIX& m) { return memcmp(&m, &kIdentityMatrix, sizeof m) == 0; }

}  // namespace

ULONG GlDevice::AddRef() { return ++refs; }

// The count is copied to a local before the delete, because refs is gone with the object once it
// reaches zero.
ULONG GlDevice::Release() {
    ULONG left = --refs;
    if (left == 0) delete this;
    return left;
}

// The limits reported here match what the setters enforce: SetLight and LightEnable refuse an
// index of kMaxLights or more, and SetStreamSource takes stream 0 only.
HRESULT GlDevice::GetDeviceCaps(D3DCAPS8* caps) {
    if (!caps) return D3DERR_INVALIDCALL;
    // Only what this device is known to honour; the capability bits of what
    // the program never asks about stay clear rather than claimed unchecked.
    *caps = D3DCAPS8{};
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->AdapterOrdinal = D3DADAPTER_DEFAULT;
    caps->PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    caps->MaxTextureWidth = caps->MaxTextureHeight = (DWORD)MaxTextureSize();
    caps->MaxTextureBlendStages = caps->MaxSimultaneousTextures = stageUnits;
    caps->MaxActiveLights = kMaxLights;
    caps->MaxStreams = 1;
    return D3D_OK;
}

HRESULT GlDevice::GetDisplayMode(D3DDISPLAYMODE* mode) {
    if (!mode) return D3DERR_INVALIDCALL;
    SDL_Rect bounds;
    DisplayBounds(&bounds, mode);
    return D3D_OK;
}

// Ends the frame: queued draws go out first, since they belong to the image about to be shown. A
// null override window means the device's own, and naming that window explicitly is accepted too.
HRESULT GlDevice::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                          const RGNDATA* dirtyRegion) {
    (void)dirtyRegion;  // a hint only, as in Direct3D 8
    if (destWindowOverride && destWindowOverride != hwnd) {
        Trace(kTraceGl, "Present: another window is not supported");
        return D3DERR_INVALIDCALL;
    }
    FlushDraws();
    HRESULT result = swapChain.Present(sourceRect, destRect);
    // On failure the frame number stays as it was, so later draws go on marking their buffers with
    // the same frame.
    if (FAILED(result)) return result;
    // The fence gets the number that DrawPrimitive passed to MarkDrawn during this frame, so it
    // must be taken before the increment.
    fences.EndFrame(frame);
    ++frame;
    GL_CHECK("Present");
    return D3D_OK;
}

// The result pointer is cleared before anything can fail, so a failed call leaves the caller with
// null and not a stale pointer. The context is made current before the texture is built.
HRESULT GlDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                IDirect3DTexture8** texture) {
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    MakeCurrent();
    GlTexture* created = new (std::nothrow) GlTexture(this, width, height, levels, usage, format, pool);
    if (!created) return E_OUTOFMEMORY;
    HRESULT result = created->Init();
    if (FAILED(result)) {
        // A half-built object is dropped through its reference count, like any other release, and
        // is not deleted directly.
        created->Release();
        return result;
    }
    *texture = created;
    return D3D_OK;
}

HRESULT GlDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer8** vertexBuffer) {
    (void)usage;  // DYNAMIC or not, every buffer takes discard locks
    if (!vertexBuffer) return D3DERR_INVALIDCALL;
    *vertexBuffer = nullptr;
    if (length == 0 || pool == D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
    // An fvf of 0 declares no vertex format and skips this check. Otherwise the buffer must hold
    // at least one whole vertex: with position and diffuse colour, 12 + 4 = 16 bytes, a length of
    // 12 is refused.
    if (fvf) {
        GlVertexLayout l = GlParseFvf(fvf);
        if (!l.valid || length < l.size) return D3DERR_INVALIDCALL;
    }
    MakeCurrent();
    GlVertexBuffer* created = new (std::nothrow) GlVertexBuffer(this, length);
    if (!created) return E_OUTOFMEMORY;
    if (!created->Init()) {
        created->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *vertexBuffer = created;
    return D3D_OK;
}

HRESULT GlDevice::CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    GlSurface* created = new (std::nothrow) GlSurface(this, width, height, format);
    if (!created) return E_OUTOFMEMORY;
    HRESULT result = created->Init();
    if (FAILED(result)) {
        created->Release();
        return result;
    }
    *surface = created;
    return D3D_OK;
}

// Both textures must exist and belong to this device; the copy itself is done by the destination,
// which pulls from the source.
HRESULT GlDevice::UpdateTexture(IDirect3DBaseTexture8* sourceTexture, IDirect3DBaseTexture8* destinationTexture) {
    // IDirect3DTexture8 is the only texture type there is here.
    GlTexture* source =
        sourceTexture ? static_cast<GlTexture*>(static_cast<IDirect3DTexture8*>(sourceTexture)) : nullptr;
    GlTexture* destination =
        destinationTexture ? static_cast<GlTexture*>(static_cast<IDirect3DTexture8*>(destinationTexture)) : nullptr;
    if (!source || !destination || source->Device() != this || destination->Device() != this) return D3DERR_INVALIDCALL;
    return destination->UpdateFrom(*source);
}

// Scenes do not nest: a second BeginScene without an EndScene fails and changes nothing. Queued
// draws are flushed before the swap chain may leave the direct path, because they were meant for
// the framebuffer in use until now.
HRESULT GlDevice::BeginScene() {
    if (inScene) return D3DERR_INVALIDCALL;
    inScene = true;
    FlushDraws();
    swapChain.LeaveDirectIfResized();
    return D3D_OK;
}

HRESULT GlDevice::EndScene() {
    if (!inScene) return D3DERR_INVALIDCALL;
    inScene = false;
    FlushDraws();
    return D3D_OK;
}

// Clears the planes named in flags, over the whole back buffer when count is 0, else inside each
// rectangle. Flags outside target, depth and stencil are refused, as is a depth or stencil clear
// the swap chain has no buffer for. These checks come before any clear value or mask is changed in
// OpenGL.
HRESULT GlDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    if ((count && !rects) || !flags || (flags & ~(DWORD)(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return D3DERR_INVALIDCALL;
    // Earlier draws must reach the buffer before it is cleared, or they would land on top of the
    // cleared image.
    FlushDraws();
    swapChain.LeaveDirectIfResized();  // the program clears before BeginScene
    bool hasStencil = false;
    if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) {
        if (!swapChain.HasDepth()) return D3DERR_INVALIDCALL;
        hasStencil = swapChain.HasStencil();
        if ((flags & D3DCLEAR_STENCIL) && !hasStencil) return D3DERR_INVALIDCALL;
    }
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        // gl.clearColor and gl.clearDepth mirror the values OpenGL holds, so a repeated clear to
        // the same value skips the call. Code that sets either value elsewhere must update the
        // mirror as well.
        if (color != gl.clearColor) {
            float rgba[4];
            GlColorToFloats(color, rgba);
            glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
            gl.clearColor = color;
        }
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        // Clamped before the comparison, so that 1.5 and 1.0 count as the same clear depth.
        z = std::min(std::max(z, 0.0f), 1.0f);
        if (z != gl.clearDepth) {
            glClearDepth(z);
            gl.clearDepth = z;
        }
        // Direct3D clears depth whatever ZWRITEENABLE says; OpenGL honours the
        // depth mask.
        if (!gl.depthMask) glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
        glClearStencil((GLint)stencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (count == 0) {
        glClear(mask);
    } else {
        // Rectangles are in screen space, y down; the scissor's y points up.
        int w = swapChain.Width(), h = swapChain.Height();
        glEnable(GL_SCISSOR_TEST);
        for (DWORD i = 0; i < count; ++i) {
            // Cut to the back buffer first: a rectangle wholly outside it, empty or inverted ends
            // with x1 >= x2 or y1 >= y2 and is skipped, as glScissor rejects negative sizes.
            LONG x1 = std::max<LONG>(rects[i].x1, 0), y1 = std::max<LONG>(rects[i].y1, 0);
            LONG x2 = std::min<LONG>(rects[i].x2, w), y2 = std::min<LONG>(rects[i].y2, h);
            if (x1 >= x2 || y1 >= y2) continue;
            // The lower edge in Direct3D becomes the origin in OpenGL: with h = 480, y1 = 10 and
            // y2 = 30, the scissor starts at 450 and is 20 high.
            glScissor(x1, h - y2, x2 - x1, y2 - y1);
            glClear(mask);
        }
        glDisable(GL_SCISSOR_TEST);
    }
    // gl.depthMask was not touched when the mask was opened above, so it still tells what the
    // draws expect and whether to close the mask again.
    if ((flags & D3DCLEAR_ZBUFFER) && !gl.depthMask) glDepthMask(GL_FALSE);
    GL_CHECK("Clear");
    return D3D_OK;
}

// Maps a transform state to the matrix that records it, or null for a state with none, which
// SetTransform and GetTransform turn into an error. World matrix 0 has its own slot, so
// D3DTS_WORLD + 1 lands in extraWorlds[0] and D3DTS_WORLD + 3 in extraWorlds[2].
D3DMATRIX* GlDevice::TransformSlot(D3DTRANSFORMSTATETYPE state) {
    DWORD s = (DWORD)state;
    if (s == D3DTS_VIEW) return &view;
    if (s == D3DTS_PROJECTION) return &projection;
    if (s >= D3DTS_TEXTURE0 && s < D3DTS_TEXTURE0 + 8) return &textureMatrices[s - D3DTS_TEXTURE0];
    if (s == D3DTS_WORLD) return &world;
    if (s > D3DTS_WORLD && s <= D3DTS_WORLD + 3)  // D3DTS_WORLDMATRIX(1..3), for vertex blending
        return &extraWorlds[s - D3DTS_WORLD - 1];
    return nullptr;
}

HRESULT GlDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    D3DMATRIX* slot = TransformSlot(state);
    if (!slot || !matrix) return D3DERR_INVALIDCALL;
    // Setting the same matrix again marks nothing dirty, so the run of queued draws is not broken.
    if (memcmp(slot, matrix, sizeof *slot) == 0) return D3D_OK;
    *slot = *matrix;
    switch ((DWORD)state) {
    case D3DTS_WORLD:
        MarkDirty(kDirtyModelview);
        break;
    case D3DTS_VIEW:
        viewIsIdentity = IsIdentity(view);
        MarkDirty(kDirtyModelview);
        // OpenGL transforms a light's position and direction by the modelview matrix in force when
        // they are set, while Direct3D gives them in world space. A new view therefore means
        // sending the lights again.
        MarkDirty(kDirtyLights);
        break;
    case D3DTS_PROJECTION:
        MarkDirty(kDirtyProjection);
        break;
    default:
        // Texture matrices stay off (TEXTURETRANSFORMFLAGS DISABLE) and vertex
        // blending is off: recorded only.
        break;
    }
    return D3D_OK;
}

HRESULT GlDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    D3DMATRIX* slot = TransformSlot(state);
    if (!slot || !matrix) return D3DERR_INVALIDCALL;
    *matrix = *slot;
    return D3D_OK;
}

HRESULT GlDevice::SetMaterial(const D3DMATERIAL8* newMaterial) {
    if (!newMaterial) return D3DERR_INVALIDCALL;
    material = *newMaterial;
    MarkDirty(kDirtyMaterial);
    return D3D_OK;
}

// Records the light whether or not it is enabled. Setting lightDefined keeps a later LightEnable
// from replacing it with the default light.
HRESULT GlDevice::SetLight(DWORD index, const D3DLIGHT8* light) {
    // OpenGL has eight lights; Direct3D 8 devices of the time had as many.
    if (!light || index >= kMaxLights) return D3DERR_INVALIDCALL;
    if (light->Type != D3DLIGHT_POINT && light->Type != D3DLIGHT_SPOT && light->Type != D3DLIGHT_DIRECTIONAL)
        return D3DERR_INVALIDCALL;
    if (light->Type == D3DLIGHT_SPOT) TraceUnhandled(kTraceGl, "spot light approximated, index", index);
    lights[index] = *light;
    lightDefined[index] = true;
    MarkDirty(kDirtyLights);
    return D3D_OK;
}

HRESULT GlDevice::LightEnable(DWORD index, BOOL enable) {
    if (index >= kMaxLights) return D3DERR_INVALIDCALL;
    // This runs for a disabling call as well, so the slot is defined from then on. The memset
    // leaves range, attenuation, specular and ambient at zero.
    if (!lightDefined[index]) {
        // Enabling a light never set creates Direct3D's default light: white,
        // directional, shining along +z.
        D3DLIGHT8& l = lights[index];
        memset(&l, 0, sizeof l);
        l.Type = D3DLIGHT_DIRECTIONAL;
        l.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        l.Direction = {0.0f, 0.0f, 1.0f};
        lightDefined[index] = true;
    }
    bool on = enable != FALSE;
    if (on != lightEnabled[index]) {
        lightEnabled[index] = on;
        MarkDirty(kDirtyLights);
    }
    return D3D_OK;
}

// Recorded even when no dirty group covers the state; such a state is traced, and only when its
// value changes, since an equal value returns early.
HRESULT GlDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    DWORD s = (DWORD)state;
    if (s >= kMaxRenderStates) return D3DERR_INVALIDCALL;
    if (renderStates[s] == value) return D3D_OK;
    renderStates[s] = value;
    uint8_t group = RenderStateGroup(s);
    if (group != kNoGroup)
        MarkDirty((DirtyBit)group);
    else
        TraceUnhandled(kTraceGl, "render state (recorded only)", s);
    return D3D_OK;
}

HRESULT GlDevice::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    if (stage >= kMaxStages) return D3DERR_INVALIDCALL;
    // IDirect3DTexture8 is the only texture type there is here.
    GlTexture* newTexture = texture ? static_cast<GlTexture*>(static_cast<IDirect3DTexture8*>(texture)) : nullptr;
    // A system-memory texture is only a source for UpdateTexture, never drawn from.
    if (newTexture && (newTexture->Device() != this || newTexture->Pool() == D3DPOOL_SYSTEMMEM))
        return D3DERR_INVALIDCALL;
    // Leaving early for the same texture keeps the calls paired: each Bind made here is matched by
    // one Unbind when the stage gets another texture or null.
    if (newTexture == textures[stage]) return D3D_OK;
    if (newTexture) newTexture->Bind();
    if (textures[stage]) textures[stage]->Unbind();
    textures[stage] = newTexture;
    MarkDirty(kDirtyTextures);
    return D3D_OK;
}

HRESULT GlDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    DWORD t = (DWORD)type;
    if (stage >= kMaxStages || t >= kMaxStageStates) return D3DERR_INVALIDCALL;
    if (stageStates[stage][t] == value) return D3D_OK;
    stageStates[stage][t] = value;
    uint8_t group = StageStateGroup(t);
    if (group != kNoGroup)
        MarkDirty((DirtyBit)group);
    else
        TraceUnhandled(kTraceGl, "texture stage state (recorded only)", t);
    return D3D_OK;
}

// Takes the handle as a vertex format and parses it into the layout that DrawPrimitive checks. A
// format that does not parse leaves the previous one in force.
HRESULT GlDevice::SetVertexShader(DWORD handle) {
    // Only flexible vertex formats: programmable shaders are not supported.
    if (handle == fvf && layout.valid) return D3D_OK;
    GlVertexLayout parsed = GlParseFvf(handle);
    if (!parsed.valid) return D3DERR_INVALIDCALL;
    // Lighting depends on whether vertices carry a diffuse colour, so it is redone when that
    // changes, and for the first valid format, when there is nothing to compare with.
    bool diffuseChanged = parsed.hasDiffuse != layout.hasDiffuse || !layout.valid;
    fvf = handle;
    layout = parsed;
    MarkDirty(kDirtyVertexArrays);
    if (diffuseChanged) MarkDirty(kDirtyLighting);
    return D3D_OK;
}

HRESULT GlDevice::SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8* streamData, UINT stride) {
    if (streamNumber != 0) return D3DERR_INVALIDCALL;
    GlVertexBuffer* buffer = static_cast<GlVertexBuffer*>(streamData);
    if (buffer && buffer->Device() != this) return D3DERR_INVALIDCALL;
    if (buffer == stream && stride == streamStride) return D3D_OK;
    // A change of stride alone keeps the buffer bound and only has the vertex arrays set up again.
    if (buffer != stream) {
        if (buffer) buffer->Bind();
        if (stream) stream->Unbind();
        stream = buffer;
    }
    streamStride = stride;
    MarkDirty(kDirtyVertexArrays);
    return D3D_OK;
}

// The vertex arrays point into the buffer's storage, so they must be set again when the current
// stream's moves. Another buffer needs nothing here, as SetStreamSource marks the arrays dirty
// when it becomes the stream.
void GlDevice::StreamStorageMoved(GlVertexBuffer* buffer) {
    if (buffer == stream) MarkDirty(kDirtyVertexArrays);
}

// The upload takes over unit 0, which may hold the texture of a stage. The mirror records the new
// binding, and the dirty mark has the next draw put the stage's texture back.
void GlDevice::BindTextureForUpload(GLuint name) {
    ActiveUnit(0);
    glBindTexture(GL_TEXTURE_2D, name);
    gl.boundTexture[0] = name;
    MarkDirty(kDirtyTextures);
}

// A name left in the mirror would make a new texture given the same name look already bound.
void GlDevice::TextureDeleted(GLuint name) {
    // OpenGL unbinds a deleted texture and may hand its name out again.
    for (GLuint& bound : gl.boundTexture)
        if (bound == name) bound = 0;
    MarkDirty(kDirtyTextures);
}

// Checks the draw and queues it; nothing is sent to OpenGL unless state has changed, the primitive
// mode differs or the queue is full. Queued draws thus share one mode and one set of state.
HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) {
    UINT count = GlVertexCount(primitiveType, primitiveCount);
    if (!count || !stream || !layout.valid || streamStride < layout.size) return D3DERR_INVALIDCALL;
    // The vertices read must lie inside the buffer.
    uint64_t end = ((uint64_t)startVertex + count - 1) * streamStride + layout.size;
    if (end > stream->Length()) return D3DERR_INVALIDCALL;
    GLenum mode = GlPrimitiveMode(primitiveType);
    if (dirty) {
        // The queued draws were made under the old state, so they must go out before ApplyDirty
        // changes it.
        FlushDraws();
        ApplyDirty();
    } else if (pendingDraws && (mode != pendingMode || pendingDraws == kMaxPendingDraws)) {
        // Emptying a full queue here keeps the index used below inside the pending arrays.
        IssueDraws();
    }
    stream->MarkDrawn(frame);
    pendingMode = mode;
    pendingFirst[pendingDraws] = (GLint)startVertex;
    pendingCounts[pendingDraws] = (GLsizei)count;
    ++pendingDraws;
    return D3D_OK;
}

// Sends the queue under the OpenGL state now in force, so it has to run before that state is
// changed. Resetting the count is what empties the queue; the arrays are simply overwritten.
void GlDevice::IssueDraws() {
    if (pendingDraws == 1)
        glDrawArrays(pendingMode, pendingFirst[0], pendingCounts[0]);
    else
        g_gl.MultiDrawArrays(pendingMode, pendingFirst, pendingCounts, pendingDraws);
    pendingDraws = 0;
    GL_CHECK("DrawPrimitive");
}

bool GlDevice::ReadBackBuffer(std::vector<DWORD>* pixels, int* width, int* height) {
    MakeCurrent();
    *width = swapChain.Width();
    *height = swapChain.Height();
    // One DWORD a pixel with no padding between rows: 640 x 480 gives 307200 entries and a pitch
    // of 2560 bytes. The product is made in size_t, and the vector is zeroed before the read.
    pixels->assign((size_t)*width * *height, 0);
    return swapChain.ReadBack(reinterpret_cast<BYTE*>(pixels->data()), (UINT)*width * 4);
}
