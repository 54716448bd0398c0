// IDirect3DDevice8 of the Direct3D 8 core: creation (the checks of the
// presentation parameters, the context's limits, the pipeline, the baseline of
// Direct3D 8's defaults) and teardown, and the entry points. Set* calls record
// Direct3D state and mark groups dirty, applied at the next draw by the
// pipeline (state_apply.cpp); draws between state changes go out as one run.
// The context, the back buffer and its presentation are the platform's.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/d3d8/d3d8_private.h"

namespace {

bool IsIdentity(const D3DMATRIX& m) { return std::memcmp(&m, &kIdentityMatrix, sizeof m) == 0; }

// A flexible vertex format as the device reads it; an unhandled code is traced.
D3d8VertexLayout ParseFvf(DWORD fvf) {
    D3d8VertexLayout layout = D3d8ParseFvf(fvf);
    if (!layout.valid) TraceUnhandled(kTraceD3d8, "vertex format", fvf);
    return layout;
}

#ifdef KORVALEN_GLES
bool IsTriangleMode(GLenum mode) {
    return mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN;
}
#endif

// Hands out a resource whose Init succeeded; releases one whose Init failed.
template <typename Resource, typename Interface>
HRESULT HandOut(Resource* created, Interface** out) {
    if (!created) return E_OUTOFMEMORY;
    HRESULT result = created->Init();
    if (FAILED(result)) {
        created->Release();
        return result;
    }
    *out = created;
    return D3D_OK;
}

// The pipeline of a new device. KORVALEN_PIPELINE=glsl asks for the shader
// pipeline where the fixed function is there to choose; a context without it
// (a core context) and the GLES dialect run the shader pipeline only.
const D3d8Pipeline* ChoosePipeline(bool fixedFunction) {
#ifdef KORVALEN_GLES
    (void)fixedFunction;
    return &kGlslPipeline;
#else
    const char* asked = std::getenv("KORVALEN_PIPELINE");
    if (!asked) asked = "";
    const bool glsl = std::strcmp(asked, "glsl") == 0;
    if (!glsl && asked[0] && std::strcmp(asked, "ffp") != 0)
        Trace(kTraceD3d8, "KORVALEN_PIPELINE=%s: neither ffp nor glsl, ffp taken", asked);
    if (!fixedFunction) {
        if (std::strcmp(asked, "ffp") == 0) Trace(kTraceD3d8, "the context has no fixed function: glsl taken");
        return &kGlslPipeline;
    }
    return glsl ? &kGlslPipeline : &kFfpPipeline;
#endif
}

}  // namespace

D3d8Device::D3d8Device(D3d8Direct3D* d3d, HWND hwnd)
    : refs(1),
      d3d(d3d),
      hwnd(hwnd),
      output(nullptr),
      pipeline(nullptr),
      width(0),
      height(0),
      depthFormat(0),
      swapEffect(D3DSWAPEFFECT_DISCARD),
      frame(0),
      inScene(false),
      maxTextureSize(0),
      stageUnits(0),
      zeroToOneDepth(false),
      viewIsIdentity(true),
      stream(nullptr),
      streamStride(0),
      fvf(0),
      dirty(0),
      pendingMode(GL_POINTS),
      pendingDraws(0),
      whiteTexture(0),
      glsl(nullptr) {
    d3d->AddRef();
    std::memset(renderStates, 0, sizeof renderStates);
    std::memset(stageStates, 0, sizeof stageStates);
    std::memset(&material, 0, sizeof material);
    std::memset(lights, 0, sizeof lights);
    std::memset(lightEnabled, 0, sizeof lightEnabled);
    std::memset(lightDefined, 0, sizeof lightDefined);
    std::memset(textures, 0, sizeof textures);
    std::memset(&layout, 0, sizeof layout);
    std::memset(&gl, 0, sizeof gl);
    std::memset(samplers, 0, sizeof samplers);
#ifndef KORVALEN_GLES
    std::memset(&ffp, 0, sizeof ffp);
#else
    resources = nullptr;
    runIndices = 0;
    runIndicesSize = 0;
    std::memset(&indexedRun, 0, sizeof indexedRun);
#endif
    world = view = projection = kIdentityMatrix;
    for (D3DMATRIX& m : textureMatrices) m = kIdentityMatrix;
    for (D3DMATRIX& m : extraWorlds) m = kIdentityMatrix;
}

D3d8Device::~D3d8Device() {
    // Once the window is gone its context can no longer be made current; the
    // context's deletion then frees the GL objects.
    const bool live = output && MakeCurrent();
    for (D3d8Texture*& texture : textures) {
        if (texture) texture->Unbind();
        texture = nullptr;
    }
    if (stream) stream->Unbind();
    stream = nullptr;
    if (live) {
#ifndef KORVALEN_GLES
        fences.Destroy();
#else
        if (runIndices) glDeleteBuffers(1, &runIndices);
#endif
        if (pipeline) pipeline->destroy(*this);
        if (samplers[0]) glDeleteSamplers((GLsizei)stageUnits, samplers);
        if (whiteTexture) glDeleteTextures(1, &whiteTexture);
    }
    if (output) D3d8CloseOutput(output);
    d3d->Release();
}

ULONG D3d8Device::Release() {
    ULONG left = --refs;
    if (left == 0) delete this;
    return left;
}

bool D3d8Device::MakeCurrent() {
    // The platform returns at once when this context is already current.
    if (!D3d8MakeOutputCurrent(output)) {
        DropDraws();  // nothing left to draw them into
        return false;
    }
    FlushDraws();
    return true;
}

HRESULT D3d8Device::Init(D3DPRESENT_PARAMETERS* params) {
    D3DPRESENT_PARAMETERS p = *params;
    HRESULT result = CheckParameters(&p);
    if (FAILED(result)) return result;
    width = (int)p.BackBufferWidth;
    height = (int)p.BackBufferHeight;
    depthFormat = p.EnableAutoDepthStencil ? GlDepthBufferFormat(p.AutoDepthStencilFormat) : 0;
    swapEffect = p.SwapEffect;

    // A full-screen device covers the display with its window from the
    // origin at the back buffer's size, as Direct3D 8 does: the window may
    // have been made smaller (its size is held to the desktop's).
    if (!p.Windowed)
        SetWindowPos(hwnd, nullptr, 0, 0, (int)p.BackBufferWidth, (int)p.BackBufferHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    D3d8ContextFacts facts = {false, false};
    output = D3d8OpenOutput(hwnd, p, &facts);
    if (!output) return D3DERR_NOTAVAILABLE;
    GLsizei samples = 0;
    if (!CheckLimits(p, &samples)) return D3DERR_NOTAVAILABLE;
    result = D3d8CreateSwapChain(output, p, samples);
    if (FAILED(result)) return result;
    zeroToOneDepth = facts.zeroToOneDepth;
    pipeline = ChoosePipeline(facts.fixedFunction);
    Trace(kTraceD3d8, "pipeline: %s", pipeline->name);
    if (!SetDefaults(p)) return D3DERR_NOTAVAILABLE;
    GL_CHECK("CreateDevice");
    *params = p;
    return D3D_OK;
}

HRESULT D3d8Device::CheckParameters(D3DPRESENT_PARAMETERS* params) {
    D3DPRESENT_PARAMETERS& p = *params;
    const bool windowed = p.Windowed != FALSE;
    D3DDISPLAYMODE desktop;
    HRESULT result = d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop);
    if (FAILED(result)) return result;
    if (p.BackBufferCount == 0) p.BackBufferCount = 1;
    if (p.BackBufferCount > 1 || p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY) {
        Trace(kTraceD3d8, "CreateDevice: %u back buffers, swap effect %d not supported", p.BackBufferCount,
              (int)p.SwapEffect);
        return D3DERR_INVALIDCALL;
    }
    if (windowed) {
        // A window takes its client size where none is given, and presents in
        // the desktop's format.
        if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) {
            int w = 0, h = 0;
            D3d8WindowSize(hwnd, &w, &h);
            if (p.BackBufferWidth == 0) p.BackBufferWidth = (UINT)std::max(w, 0);
            if (p.BackBufferHeight == 0) p.BackBufferHeight = (UINT)std::max(h, 0);
        }
        if (p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = desktop.Format;
        bool alphaOfDesktop = desktop.Format == D3DFMT_X8R8G8B8 && p.BackBufferFormat == D3DFMT_A8R8G8B8;
        if (p.BackBufferFormat != desktop.Format && !alphaOfDesktop) {
            Trace(kTraceD3d8, "CreateDevice: windowed back buffer format %d, desktop %d", (int)p.BackBufferFormat,
                  (int)desktop.Format);
            return D3DERR_INVALIDCALL;
        }
        if (p.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT || p.FullScreen_RefreshRateInHz != 0)
            return D3DERR_INVALIDCALL;
    } else {
        UINT interval = p.FullScreen_PresentationInterval;
        if (interval != D3DPRESENT_INTERVAL_DEFAULT && interval != D3DPRESENT_INTERVAL_ONE &&
            interval != D3DPRESENT_INTERVAL_IMMEDIATE) {
            TraceUnhandled(kTraceD3d8, "presentation interval", interval);
            return D3DERR_INVALIDCALL;
        }
    }
    // Zero, or a negative setting turned into a huge UINT: no such buffer.
    // The GL limits are checked once the context exists.
    const UINT kLargest = 1u << 16;
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0 || p.BackBufferWidth > kLargest ||
        p.BackBufferHeight > kLargest) {
        Trace(kTraceD3d8, "CreateDevice: back buffer %u x %u", p.BackBufferWidth, p.BackBufferHeight);
        return D3DERR_INVALIDCALL;
    }
    if (!GlColorBufferFormat(p.BackBufferFormat)) return D3DERR_INVALIDCALL;
    if (p.EnableAutoDepthStencil && !GlDepthBufferFormat(p.AutoDepthStencilFormat)) return D3DERR_INVALIDCALL;
    if (!D3d8MultiSampleAllowed(p)) {
        Trace(kTraceD3d8, "CreateDevice: multisample type %lu with swap effect %d",
              (unsigned long)D3d8MultiSampleCount(p), (int)p.SwapEffect);
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

bool D3d8Device::CheckLimits(const D3DPRESENT_PARAMETERS& p, GLsizei* samples) {
    GLint maxRenderbufferSize = 0, maxViewport[2] = {0, 0}, maxSamples = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbufferSize);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    GLint largest = std::min(maxRenderbufferSize, std::min(maxViewport[0], maxViewport[1]));
    if ((GLint)p.BackBufferWidth > largest || (GLint)p.BackBufferHeight > largest) {
        Trace(kTraceD3d8, "CreateDevice: back buffer %u x %u beyond the largest %d", p.BackBufferWidth,
              p.BackBufferHeight, largest);
        return false;
    }

    // Direct3D's multisample types are sample counts; a count the colour and
    // depth formats do not both offer fails, as on a device without it.
    DWORD requested = D3d8MultiSampleCount(p);
    *samples = 0;
    if (!requested) return true;
    bool offered = (GLint)requested <= maxSamples;
#ifndef KORVALEN_GLES
    const bool formatQuery = glGetInternalformativ != nullptr;  // GL 4.2
#else
    const bool formatQuery = true;
#endif
    if (offered && formatQuery) {
        GLenum formats[2] = {GlColorBufferFormat(p.BackBufferFormat), depthFormat};
        for (GLenum format : formats) {
            if (!format) continue;
            // The counts as one array, the unused entries left zero: WebGL 2
            // has no GL_NUM_SAMPLE_COUNTS to ask for their number first.
            GLint counts[32] = {};
            glGetInternalformativ(GL_RENDERBUFFER, format, GL_SAMPLES, 32, counts);
            GLint count = 0;
            while (count < 32 && counts[count] > 0) ++count;
            offered = offered && std::find(counts, counts + count, (GLint)requested) != counts + count;
        }
    }
    Trace(kTraceD3d8, "multisample: requested %lu samples, %s (most %d)", (unsigned long)requested,
          offered ? "offered" : "not offered", maxSamples);
    if (!offered) return false;
    *samples = (GLsizei)requested;
    return true;
}

bool D3d8Device::SetDefaults(const D3DPRESENT_PARAMETERS& p) {
    SetDirect3D8DefaultStates(renderStates, stageStates, p.EnableAutoDepthStencil != FALSE);
    return SetUpGl();
}

bool D3d8Device::SetUpGl() {
    // The state both pipelines apply alike, set to what the shadow holds: a
    // context may come from an earlier device (the page's canvas keeps one
    // for its lifetime), so nothing is taken for GL's own defaults.
    gl.depthTest = gl.cull = gl.blend = false;
    gl.depthMask = true;
    gl.depthFunc = GL_LESS;
    gl.cullFace = GL_BACK;
    gl.blendSrc = GL_ONE;
    gl.blendDst = GL_ZERO;
    gl.fillMode = D3DFILL_SOLID;
    gl.clearColor = 0;
    gl.clearDepth = 1.0f;
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
#ifdef KORVALEN_GLES
    glClearDepthf(1.0f);
    glGenBuffers(1, &runIndices);
#else
    glClearDepth(1.0);
    gl.polygonMode = GL_FILL;
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);  // flat shading takes a triangle's first vertex
    if (zeroToOneDepth) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
#endif
    // Fixed settings where GL's defaults are not Direct3D's.
    glDisable(GL_DITHER);  // D3DRS_DITHERENABLE FALSE
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.activeUnit = 0;
    glActiveTexture(GL_TEXTURE0);

    if (!pipeline->create(*this)) return false;

    // A sampler object per stage, bound to its unit: filters and addressing
    // are stage states, whatever texture is bound.
    for (GLuint u = 0; u < kMaxStages; ++u) {
        gl.minFilter[u] = GL_NEAREST_MIPMAP_LINEAR;
        gl.magFilter[u] = GL_LINEAR;
        gl.wrapS[u] = gl.wrapT[u] = GL_REPEAT;
    }
    glGenSamplers((GLsizei)stageUnits, samplers);
    for (GLuint u = 0; u < stageUnits; ++u) glBindSampler(u, samplers[u]);
    static const BYTE kWhite[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    glGenTextures(1, &whiteTexture);
    BindTextureForUpload(whiteTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kWhite);

    dirty = kAllDirty;
    return true;
}

HRESULT D3d8Device::GetDeviceCaps(D3DCAPS8* caps) {
    if (!caps) return D3DERR_INVALIDCALL;
    // Only what this device is known to honour; the capability bits of what
    // the program never asks about stay clear rather than claimed unchecked.
    // Stages and lights are what the pipeline evaluates.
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

HRESULT D3d8Device::GetDisplayMode(D3DDISPLAYMODE* mode) {
    if (!mode) return D3DERR_INVALIDCALL;
    D3d8OutputDisplayMode(output, mode);
    return D3D_OK;
}

HRESULT D3d8Device::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                            const RGNDATA* dirtyRegion) {
    (void)dirtyRegion;  // a hint only, as in Direct3D 8
    if (destWindowOverride && destWindowOverride != hwnd) {
        Trace(kTraceD3d8, "Present: another window is not supported");
        return D3DERR_INVALIDCALL;
    }
    // Direct3D 8 takes rectangles only with the copy swap effect; the source
    // lies in the back buffer.
    if ((sourceRect || destRect) && swapEffect != D3DSWAPEFFECT_COPY) return D3DERR_INVALIDCALL;
    if (sourceRect) {
        const RECT& r = *sourceRect;
        if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > width || r.bottom > height)
            return D3DERR_INVALIDCALL;
    }
    if (destRect && (destRect->right <= destRect->left || destRect->bottom <= destRect->top)) return D3DERR_INVALIDCALL;
    FlushDraws();
    HRESULT result = D3d8PresentOutput(output, sourceRect, destRect);
    if (FAILED(result)) return result;
#ifndef KORVALEN_GLES
    fences.EndFrame(frame);
#endif
    ++frame;
    GL_CHECK("Present");
    return D3D_OK;
}

HRESULT D3d8Device::GetFrontBuffer(IDirect3DSurface8* destSurface) {
    D3d8Surface* surface = static_cast<D3d8Surface*>(destSurface);
    if (!surface || surface->Device() != this) return D3DERR_INVALIDCALL;
    D3DDISPLAYMODE mode;
    D3d8OutputDisplayMode(output, &mode);
    if (surface->Format() != D3DFMT_A8R8G8B8 || surface->Width() != mode.Width || surface->Height() != mode.Height)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    BYTE* bits = surface->Bits();
    HRESULT result = D3d8ReadFrontBuffer(output, bits, surface->Pitch());
    if (FAILED(result)) return result;
    for (UINT row = 0; row < mode.Height; ++row) {
        BYTE* pixel = bits + (size_t)row * surface->Pitch();
        for (UINT i = 0; i < mode.Width; ++i) pixel[4 * i + 3] = 0xFF;
    }
    GL_CHECK("GetFrontBuffer");
    return D3D_OK;
}

HRESULT D3d8Device::CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture8** texture) {
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    MakeCurrent();
    return HandOut(new (std::nothrow) D3d8Texture(this, w, h, levels, usage, format, pool), texture);
}

HRESULT D3d8Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD vertexFormat, D3DPOOL pool,
                                       IDirect3DVertexBuffer8** vertexBuffer) {
    (void)usage;  // DYNAMIC or not, every buffer takes discard locks
    if (!vertexBuffer) return D3DERR_INVALIDCALL;
    *vertexBuffer = nullptr;
    if (length == 0 || pool == D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
    if (vertexFormat) {
        D3d8VertexLayout l = ParseFvf(vertexFormat);
        if (!l.valid || length < l.size) return D3DERR_INVALIDCALL;
    }
    MakeCurrent();
    return HandOut(new (std::nothrow) D3d8VertexBuffer(this, length), vertexBuffer);
}

HRESULT D3d8Device::CreateImageSurface(UINT w, UINT h, D3DFORMAT format, IDirect3DSurface8** surface) {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    return HandOut(new (std::nothrow) D3d8Surface(this, w, h, format), surface);
}

HRESULT D3d8Device::UpdateTexture(IDirect3DBaseTexture8* sourceTexture, IDirect3DBaseTexture8* destinationTexture) {
    // IDirect3DTexture8 is the only texture type there is here.
    D3d8Texture* source =
        sourceTexture ? static_cast<D3d8Texture*>(static_cast<IDirect3DTexture8*>(sourceTexture)) : nullptr;
    D3d8Texture* destination =
        destinationTexture ? static_cast<D3d8Texture*>(static_cast<IDirect3DTexture8*>(destinationTexture)) : nullptr;
    if (!source || !destination || source->Device() != this || destination->Device() != this) return D3DERR_INVALIDCALL;
    return destination->UpdateFrom(*source);
}

void D3d8Device::BeginFrame() {
#ifdef KORVALEN_GLES
    if (D3d8OutputRestored(output)) RestoreGl();
#endif
    D3d8BeginFrame(output);
}

#ifdef KORVALEN_GLES
void D3d8Device::AddResource(D3d8Resource* resource) {
    resource->previousResource = nullptr;
    resource->nextResource = resources;
    if (resources) resources->previousResource = resource;
    resources = resource;
}

void D3d8Device::RemoveResource(D3d8Resource* resource) {
    if (resource->previousResource)
        resource->previousResource->nextResource = resource->nextResource;
    else
        resources = resource->nextResource;
    if (resource->nextResource) resource->nextResource->previousResource = resource->previousResource;
}

void D3d8Device::RestoreGl() {
    Trace(kTraceD3d8, "the context came back: the device's GL objects are made again");
    // What the lost context held is forgotten, not deleted: its names are
    // no longer GL's. The draws waiting went into nothing.
    DropDraws();
    std::memset(samplers, 0, sizeof samplers);
    whiteTexture = 0;
    runIndices = 0;
    runIndicesSize = 0;
    std::memset(&indexedRun, 0, sizeof indexedRun);
    if (pipeline->forget) pipeline->forget(*this);
    if (!SetUpGl()) Trace(kTraceD3d8, "the restored context has no %s pipeline", pipeline->name);
    for (D3d8Resource* r = resources; r; r = r->nextResource) r->RestoreGl();
    dirty = kAllDirty;
}
#endif

HRESULT D3d8Device::BeginScene() {
    if (inScene) return D3DERR_INVALIDCALL;
    inScene = true;
    FlushDraws();
    BeginFrame();
    return D3D_OK;
}

HRESULT D3d8Device::EndScene() {
    if (!inScene) return D3DERR_INVALIDCALL;
    inScene = false;
    FlushDraws();
    return D3D_OK;
}

HRESULT D3d8Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    if ((count && !rects) || !flags || (flags & ~(DWORD)(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return D3DERR_INVALIDCALL;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthFormat) return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_STENCIL) && depthFormat != GL_DEPTH24_STENCIL8) return D3DERR_INVALIDCALL;
    FlushDraws();
    BeginFrame();  // the program clears before BeginScene
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        if (color != gl.clearColor) {
            float rgba[4];
            D3d8ColorToFloats(color, rgba);
            glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
            gl.clearColor = color;
        }
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        z = std::min(std::max(z, 0.0f), 1.0f);
        if (z != gl.clearDepth) {
#ifdef KORVALEN_GLES
            glClearDepthf(z);
#else
            glClearDepth(z);
#endif
            gl.clearDepth = z;
        }
        // Direct3D clears depth whatever ZWRITEENABLE says; GL honours the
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
        glEnable(GL_SCISSOR_TEST);
        for (DWORD i = 0; i < count; ++i) {
            LONG x1 = std::max<LONG>(rects[i].x1, 0), y1 = std::max<LONG>(rects[i].y1, 0);
            LONG x2 = std::min<LONG>(rects[i].x2, width), y2 = std::min<LONG>(rects[i].y2, height);
            if (x1 >= x2 || y1 >= y2) continue;
            glScissor(x1, height - y2, x2 - x1, y2 - y1);
            glClear(mask);
        }
        glDisable(GL_SCISSOR_TEST);
    }
    if ((flags & D3DCLEAR_ZBUFFER) && !gl.depthMask) glDepthMask(GL_FALSE);
    GL_CHECK("Clear");
    return D3D_OK;
}

D3DMATRIX* D3d8Device::TransformSlot(D3DTRANSFORMSTATETYPE state) {
    DWORD s = (DWORD)state;
    if (s == D3DTS_VIEW) return &view;
    if (s == D3DTS_PROJECTION) return &projection;
    if (s >= D3DTS_TEXTURE0 && s < D3DTS_TEXTURE0 + 8) return &textureMatrices[s - D3DTS_TEXTURE0];
    if (s == D3DTS_WORLD) return &world;
    if (s > D3DTS_WORLD && s <= D3DTS_WORLD + 3)  // D3DTS_WORLDMATRIX(1..3), for vertex blending
        return &extraWorlds[s - D3DTS_WORLD - 1];
    return nullptr;
}

HRESULT D3d8Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    D3DMATRIX* slot = TransformSlot(state);
    if (!slot || !matrix) return D3DERR_INVALIDCALL;
    if (std::memcmp(slot, matrix, sizeof *slot) == 0) return D3D_OK;
    *slot = *matrix;
    switch ((DWORD)state) {
    case D3DTS_WORLD:
        MarkDirty(kDirtyModelview);
        break;
    case D3DTS_VIEW:
        viewIsIdentity = IsIdentity(view);
        MarkDirty(kDirtyModelview);
        MarkDirty(kDirtyLights);  // lights are given in world space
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

HRESULT D3d8Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    D3DMATRIX* slot = TransformSlot(state);
    if (!slot || !matrix) return D3DERR_INVALIDCALL;
    *matrix = *slot;
    return D3D_OK;
}

HRESULT D3d8Device::SetMaterial(const D3DMATERIAL8* newMaterial) {
    if (!newMaterial) return D3DERR_INVALIDCALL;
    material = *newMaterial;
    MarkDirty(kDirtyMaterial);
    return D3D_OK;
}

HRESULT D3d8Device::SetLight(DWORD index, const D3DLIGHT8* light) {
    // GL's fixed function has eight lights; Direct3D 8 devices of the time had as many.
    if (!light || index >= kMaxLights) return D3DERR_INVALIDCALL;
    if (light->Type != D3DLIGHT_POINT && light->Type != D3DLIGHT_SPOT && light->Type != D3DLIGHT_DIRECTIONAL)
        return D3DERR_INVALIDCALL;
    if (light->Type == D3DLIGHT_SPOT) TraceUnhandled(kTraceD3d8, "spot light approximated, index", index);
    lights[index] = *light;
    lightDefined[index] = true;
    MarkDirty(kDirtyLights);
    return D3D_OK;
}

HRESULT D3d8Device::LightEnable(DWORD index, BOOL enable) {
    if (index >= kMaxLights) return D3DERR_INVALIDCALL;
    if (!lightDefined[index]) {
        // Enabling a light never set creates Direct3D's default light: white,
        // directional, shining along +z.
        D3DLIGHT8& l = lights[index];
        std::memset(&l, 0, sizeof l);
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

HRESULT D3d8Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    DWORD s = (DWORD)state;
    if (s >= kMaxRenderStates) return D3DERR_INVALIDCALL;
    if (renderStates[s] == value) return D3D_OK;
    renderStates[s] = value;
    uint8_t group = RenderStateGroup(s);
    if (group != kNoGroup)
        MarkDirty((DirtyBit)group);
    else
        TraceUnhandled(kTraceD3d8, "render state (recorded only)", s);
    return D3D_OK;
}

HRESULT D3d8Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    if (stage >= kMaxStages) return D3DERR_INVALIDCALL;
    // IDirect3DTexture8 is the only texture type there is here.
    D3d8Texture* newTexture = texture ? static_cast<D3d8Texture*>(static_cast<IDirect3DTexture8*>(texture)) : nullptr;
    // A system-memory texture is only a source for UpdateTexture, never drawn from.
    if (newTexture && (newTexture->Device() != this || newTexture->Pool() == D3DPOOL_SYSTEMMEM))
        return D3DERR_INVALIDCALL;
    if (newTexture == textures[stage]) return D3D_OK;
    if (newTexture) newTexture->Bind();
    if (textures[stage]) textures[stage]->Unbind();
    textures[stage] = newTexture;
    MarkDirty(kDirtyTextures);
    return D3D_OK;
}

HRESULT D3d8Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    DWORD t = (DWORD)type;
    if (stage >= kMaxStages || t >= kMaxStageStates) return D3DERR_INVALIDCALL;
    if (stageStates[stage][t] == value) return D3D_OK;
    stageStates[stage][t] = value;
    uint8_t group = StageStateGroup(t);
    if (group != kNoGroup)
        MarkDirty((DirtyBit)group);
    else
        TraceUnhandled(kTraceD3d8, "texture stage state (recorded only)", t);
    return D3D_OK;
}

HRESULT D3d8Device::SetVertexShader(DWORD handle) {
    // Only flexible vertex formats: programmable shaders are not supported.
    if (handle == fvf && layout.valid) return D3D_OK;
    D3d8VertexLayout parsed = ParseFvf(handle);
    if (!parsed.valid) return D3DERR_INVALIDCALL;
    bool diffuseChanged = parsed.hasDiffuse != layout.hasDiffuse || !layout.valid;
    fvf = handle;
    layout = parsed;
    MarkDirty(kDirtyVertexArrays);
    if (diffuseChanged) MarkDirty(kDirtyLighting);
    return D3D_OK;
}

HRESULT D3d8Device::SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8* streamData, UINT stride) {
    if (streamNumber != 0) return D3DERR_INVALIDCALL;
    D3d8VertexBuffer* buffer = static_cast<D3d8VertexBuffer*>(streamData);
    if (buffer && buffer->Device() != this) return D3DERR_INVALIDCALL;
    if (buffer == stream && stride == streamStride) return D3D_OK;
    if (buffer != stream) {
        if (buffer) buffer->Bind();
        if (stream) stream->Unbind();
        stream = buffer;
    }
    streamStride = stride;
    MarkDirty(kDirtyVertexArrays);
    return D3D_OK;
}

void D3d8Device::StreamStorageMoved(D3d8VertexBuffer* buffer) {
    if (buffer == stream) MarkDirty(kDirtyVertexArrays);
}

void D3d8Device::BindTextureForUpload(GLuint name) {
    ActiveUnit(0);
    glBindTexture(GL_TEXTURE_2D, name);
    gl.boundTexture[0] = name;
    MarkDirty(kDirtyTextures);
}

void D3d8Device::TextureDeleted(GLuint name) {
    // GL unbinds a deleted texture and may hand its name out again.
    for (GLuint& bound : gl.boundTexture)
        if (bound == name) bound = 0;
    MarkDirty(kDirtyTextures);
}

HRESULT D3d8Device::DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) {
    UINT count = D3d8VertexCount(primitiveType, primitiveCount);
    if (!count || !stream || !layout.valid || streamStride < layout.size) return D3DERR_INVALIDCALL;
    // The vertices read must lie inside the buffer.
    uint64_t end = ((uint64_t)startVertex + count - 1) * streamStride + layout.size;
    if (end > stream->Length()) return D3DERR_INVALIDCALL;
    GLenum mode = GlPrimitiveMode(primitiveType);
    if (dirty) {
        FlushDraws();
        ApplyDirty();
    }
#ifdef KORVALEN_GLES
    // No polygon mode: point fill draws a triangle's vertices as points,
    // wireframe its edges as lines when the run goes out (IssueDraws).
    if (gl.fillMode == D3DFILL_POINT && IsTriangleMode(mode)) mode = GL_POINTS;
#endif
    if (pendingDraws && (mode != pendingMode || pendingDraws == kMaxPendingDraws)) IssueDraws();
    stream->MarkDrawn(frame);
    pendingMode = mode;
    pendingFirst[pendingDraws] = (GLint)startVertex;
    pendingCounts[pendingDraws] = (GLsizei)count;
    ++pendingDraws;
    return D3D_OK;
}

#ifdef KORVALEN_GLES
GLenum D3d8Device::UploadRunIndices(GLsizei* count) {
    const bool wireframe = IsTriangleMode(pendingMode) && gl.fillMode == D3DFILL_WIREFRAME;
    // The Direct3D primitive type of the mode the draws went into.
    const D3DPRIMITIVETYPE type = pendingMode == GL_TRIANGLES        ? D3DPT_TRIANGLELIST
                                  : pendingMode == GL_TRIANGLE_STRIP ? D3DPT_TRIANGLESTRIP
                                  : pendingMode == GL_TRIANGLE_FAN   ? D3DPT_TRIANGLEFAN
                                  : pendingMode == GL_LINES          ? D3DPT_LINELIST
                                  : pendingMode == GL_LINE_STRIP     ? D3DPT_LINESTRIP
                                                                     : D3DPT_POINTLIST;
    const GLenum listMode = wireframe || type == D3DPT_LINELIST || type == D3DPT_LINESTRIP ? GL_LINES
                            : type == D3DPT_POINTLIST                                      ? GL_POINTS
                                                                                           : GL_TRIANGLES;
    IndexedRun& r = indexedRun;
    const GLsizei draws = pendingDraws;
    const bool same = r.draws == draws && r.mode == pendingMode && r.wireframe == wireframe &&
                      std::memcmp(r.first, pendingFirst, sizeof pendingFirst[0] * draws) == 0 &&
                      std::memcmp(r.counts, pendingCounts, sizeof pendingCounts[0] * draws) == 0;
    if (!same) {
        indices.clear();  // keeps its storage from run to run
        for (GLsizei i = 0; i < draws; ++i) {
            if (wireframe)
                D3d8TriangleEdges(type, (UINT)pendingFirst[i], (UINT)pendingCounts[i], &indices);
            else
                D3d8ListIndices(type, (UINT)pendingFirst[i], (UINT)pendingCounts[i], &indices);
        }
        const GLsizeiptr bytes = (GLsizeiptr)(indices.size() * sizeof indices[0]);
        if (bytes > runIndicesSize) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytes, indices.data(), GL_DYNAMIC_DRAW);
            runIndicesSize = bytes;
        } else {
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, bytes, indices.data());
        }
        r.mode = pendingMode;
        r.wireframe = wireframe;
        r.draws = draws;
        std::memcpy(r.first, pendingFirst, sizeof pendingFirst[0] * draws);
        std::memcpy(r.counts, pendingCounts, sizeof pendingCounts[0] * draws);
        r.indexCount = (GLsizei)indices.size();
    }
    *count = r.indexCount;
    return listMode;
}

void D3d8Device::IssueDraws() {
    // WebGL 2 has no multi-draw of its own, and software renderers split a
    // strip at each restart index into draws of their own: several draws go
    // out as one list.
    const bool wireframe = IsTriangleMode(pendingMode) && gl.fillMode == D3DFILL_WIREFRAME;
    if (pendingDraws == 1 && !wireframe) {
        glDrawArrays(pendingMode, pendingFirst[0], pendingCounts[0]);
    } else {
        GLsizei count = 0;
        const GLenum listMode = UploadRunIndices(&count);
        glDrawElements(listMode, count, GL_UNSIGNED_INT, nullptr);
    }
    pendingDraws = 0;
    GL_CHECK("DrawPrimitive");
}
#else
void D3d8Device::IssueDraws() {
    if (pendingDraws == 1)
        glDrawArrays(pendingMode, pendingFirst[0], pendingCounts[0]);
    else
        glMultiDrawArrays(pendingMode, pendingFirst, pendingCounts, pendingDraws);
    pendingDraws = 0;
    GL_CHECK("DrawPrimitive");
}
#endif
