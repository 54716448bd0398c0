// IDirect3DDevice8 over WebGL 2. Set* calls record Direct3D state and mark
// groups dirty; a draw sends the dirty groups to the shader program's
// uniforms and GL's state. The back buffer is a framebuffer object that
// Present copies to the canvas; the canvas keeps its drawing buffer, so it
// is the front buffer GetFrontBuffer reads.
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/d3d8/d3d8_defaults.h"
#include "platform/trace.h"
#include "platform/win32/web/web_backend.h"
#include "platform/d3d8/webgl/webgl_private.h"

namespace {

// The starting value of the world, view, projection and texture matrices, as in Direct3D. The
// sixteen values are stored row by row, so element (r, c) sits at 4r + c and the ones fall at 0,
// 5, 10 and 15.
const D3DMATRIX kIdentity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

// One WebGL context per canvas for the page's lifetime: a canvas hands out the
// same context again after a destroy, so the devices share it and each
// leaves it as it found it.
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE g_context = 0;

// Direct3D passes float states such as FOGSTART as a DWORD holding the float's bits. Copying the
// bytes keeps them: 0x3F800000 gives 1.0, where a cast would give 1065353216.0. memcpy also avoids
// reading a DWORD through a float pointer, which C++ does not allow.
float FloatBits(DWORD value) {
    float f;
    std::memcpy(&f, &value, sizeof f);
    return f;
}

// Maps a texture stage state to the number of the dirty group whose Apply method reads it. 0xFF
// means no group does, and SetTextureStageState then stores the value and traces it. A state newly
// read by an Apply method has to be listed here too, or a change to it would not reach GL.
uint8_t StageStateGroup(DWORD type) {
    switch (type) {
    case D3DTSS_COLOROP:
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAOP:
    case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2:
        return WglDevice::kDirtyStages;
    case D3DTSS_ADDRESSU:
    case D3DTSS_ADDRESSV:
    case D3DTSS_MAGFILTER:
    case D3DTSS_MINFILTER:
    case D3DTSS_MIPFILTER:
        return WglDevice::kDirtySamplers;
    default:
        return 0xFF;
    }
}

// The same mapping for render states, with one more result. 0xFE marks a state that needs no dirty
// group because DrawPrimitive reads it straight from the table; 0xFF marks one that is stored and
// traced. Both must stay at or above kDirtyCount, since SetRenderState takes smaller numbers as
// groups.
uint8_t RenderStateGroup(DWORD state) {
    switch (state) {
    case D3DRS_ZENABLE:
    case D3DRS_ZFUNC:
    case D3DRS_ZWRITEENABLE:
    case D3DRS_CULLMODE:
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
        return WglDevice::kDirtyRaster;
    case D3DRS_FOGENABLE:
    case D3DRS_FOGCOLOR:
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY:
        return WglDevice::kDirtyFog;
    case D3DRS_LIGHTING:
    case D3DRS_AMBIENT:
        return WglDevice::kDirtyLighting;
    case D3DRS_FILLMODE:
        return 0xFE;  // read at each draw
    default:
        return 0xFF;
    }
}

}  // namespace

// Leaves the device with one reference, the creator's, and with no GL objects. Each GL name starts
// at 0, so the destructor can run after an Init that stopped at any step and delete just what was
// made.
WglDevice::WglDevice(WglDirect3D* d3d, HWND hwnd)
    : refs(1),
      d3d(d3d),
      hwnd(hwnd),
      windowed(true),
      waitForRetrace(false),
      inScene(false),
      backBufferFormat(D3DFMT_UNKNOWN),
      width(0),
      height(0),
      colorFormat(0),
      depthFormat(0),
      backFbo(0),
      backColor(0),
      depthBuffer(0),
      resolveFbo(0),
      resolveColor(0),
      maxTextureSize(0),
      program{},
      vertexArray(0),
      lineIndices(0),
      whiteTexture(0),
      stream(nullptr),
      streamStride(0),
      fvf(0),
      dirty(0) {
    // The device holds its parent until the last line of the destructor; Init asks it for the
    // display mode.
    d3d->AddRef();
    std::memset(renderStates, 0, sizeof renderStates);
    std::memset(stageStates, 0, sizeof stageStates);
    std::memset(&material, 0, sizeof material);
    std::memset(lights, 0, sizeof lights);
    std::memset(lightEnabled, 0, sizeof lightEnabled);
    std::memset(lightDefined, 0, sizeof lightDefined);
    std::memset(textures, 0, sizeof textures);
    std::memset(&layout, 0, sizeof layout);
    std::memset(samplers, 0, sizeof samplers);
    std::memset(boundTexture, 0, sizeof boundTexture);
    world = view = projection = kIdentity;
    for (D3DMATRIX& m : textureMatrices) m = kIdentity;
}

// Undoes Init and the bindings made by SetTexture and SetStreamSource. The context is made current
// before the unbinding, so GL calls made on the way reach the right context. The context itself is
// left alone for the next device.
WglDevice::~WglDevice() {
    if (g_context) MakeCurrent();
    for (WglTexture*& texture : textures) {
        if (texture) texture->Unbind();
        texture = nullptr;
    }
    if (stream) stream->Unbind();
    stream = nullptr;
    if (g_context) {
        DestroyBuffers();
        program.Destroy();
        if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
        if (lineIndices) glDeleteBuffers(1, &lineIndices);
        // The sampler names are generated in one call, so the first one being set stands for the
        // whole array.
        if (samplers[0]) glDeleteSamplers((GLsizei)kShaderStages, samplers);
        if (whiteTexture) glDeleteTextures(1, &whiteTexture);
    }
    if (!windowed) WebSetFullscreen(false);
    d3d->Release();
}

// The new count is kept in a local because the member is gone once the object deletes itself.
ULONG WglDevice::Release() {
    const ULONG left = --refs;
    if (left == 0) delete this;
    return left;
}

// Entry points that issue GL calls come through here first. Asking for the current context is
// enough when nothing has changed it, which spares the switch on each draw.
void WglDevice::MakeCurrent() {
    if (emscripten_webgl_get_current_context() != g_context) emscripten_webgl_make_context_current(g_context);
}

// Checks the parameters, then makes the context, the buffers, the program and the fixed GL
// objects, in that order. A failure returns at once and leaves what was already made to the
// destructor.
HRESULT WglDevice::Init(D3DPRESENT_PARAMETERS* params) {
    // Defaults are filled into a copy, written back to the caller on success alone. After a
    // failure the caller's structure still holds what was asked for.
    D3DPRESENT_PARAMETERS p = *params;
    windowed = p.Windowed != FALSE;
    D3DDISPLAYMODE desktop;
    HRESULT result = d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop);
    if (FAILED(result)) return result;
    if (p.BackBufferCount == 0) p.BackBufferCount = 1;
    if (p.BackBufferCount > 1 || p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY) {
        Trace(kTraceWebgl, "CreateDevice: %u back buffers, swap effect %d not supported", p.BackBufferCount,
              (int)p.SwapEffect);
        return D3DERR_INVALIDCALL;
    }
    if (windowed) {
        // A window takes its client size where none is given, and presents in
        // the desktop's format.
        int w = 0, h = 0;
        WebClientSize(hwnd, &w, &h);
        // A negative client size is raised to 0 before the cast, since -1 would become 4294967295.
        // A size of 0 is then refused by the range check further down.
        if (p.BackBufferWidth == 0) p.BackBufferWidth = (UINT)std::max(w, 0);
        if (p.BackBufferHeight == 0) p.BackBufferHeight = (UINT)std::max(h, 0);
        if (p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = desktop.Format;
        if (p.BackBufferFormat != desktop.Format && p.BackBufferFormat != D3DFMT_A8R8G8B8) {
            Trace(kTraceWebgl, "CreateDevice: windowed back buffer format %d, desktop %d", (int)p.BackBufferFormat,
                  (int)desktop.Format);
            return D3DERR_INVALIDCALL;
        }
        if (p.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT || p.FullScreen_RefreshRateInHz != 0)
            return D3DERR_INVALIDCALL;
    } else {
        const UINT interval = p.FullScreen_PresentationInterval;
        if (interval != D3DPRESENT_INTERVAL_DEFAULT && interval != D3DPRESENT_INTERVAL_ONE &&
            interval != D3DPRESENT_INTERVAL_IMMEDIATE)
            return D3DERR_INVALIDCALL;
    }
    // A page shows a frame at the browser's next animation frame: presenting
    // waits for it except in full screen with IMMEDIATE (synchronization N).
    waitForRetrace = windowed || p.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
    // This bound comes before any question to GL, and it keeps the later casts to int positive.
    // Without it a width of 0x80000000 would turn negative and pass the comparison with the GL
    // limits.
    const UINT kLargest = 1u << 16;
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0 || p.BackBufferWidth > kLargest ||
        p.BackBufferHeight > kLargest) {
        Trace(kTraceWebgl, "CreateDevice: back buffer %u x %u", p.BackBufferWidth, p.BackBufferHeight);
        return D3DERR_INVALIDCALL;
    }
    // A result of 0 from either lookup means the format has no GL counterpart here. A depthFormat
    // of 0 also serves as the device's mark for having no depth buffer, which Clear and
    // ApplyRaster test.
    colorFormat = WglColorBufferFormat(p.BackBufferFormat);
    depthFormat = p.EnableAutoDepthStencil ? WglDepthBufferFormat(p.AutoDepthStencilFormat) : 0;
    if (!colorFormat || (p.EnableAutoDepthStencil && !depthFormat)) return D3DERR_INVALIDCALL;
    if (!D3d8MultiSampleAllowed(p)) return D3DERR_INVALIDCALL;
    const DWORD multisample = D3d8MultiSampleCount(p);
    backBufferFormat = p.BackBufferFormat;

    // The first device to get this far creates the context; a later one skips this and uses the
    // same handle. Depth, stencil and antialiasing are turned off because drawing goes to the
    // framebuffer object, and a canvas with samples of its own could not be the target of
    // Present's blit.
    if (!g_context) {
        EmscriptenWebGLContextAttributes attributes;
        emscripten_webgl_init_context_attributes(&attributes);
        attributes.majorVersion = 2;
        attributes.minorVersion = 0;
        attributes.alpha = EM_FALSE;
        attributes.depth = EM_FALSE;
        attributes.stencil = EM_FALSE;
        attributes.antialias = EM_FALSE;
        // The canvas keeps the presented frame: it is the front buffer.
        attributes.preserveDrawingBuffer = EM_TRUE;
        g_context = emscripten_webgl_create_context(WebCanvasOfWindow(hwnd), &attributes);
        // Failures can come back as negative handles. Storing 0 instead keeps the plain tests of
        // g_context correct, both in the destructor and in the next Init, which then tries again.
        if (g_context <= 0) {
            g_context = 0;
            Trace(kTraceWebgl, "CreateDevice: no WebGL 2 context");
            return D3DERR_NOTAVAILABLE;
        }
    }
    MakeCurrent();
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    GLint maxRenderbuffer = 0, maxViewport[2] = {0, 0}, maxSamples = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // The back buffer has to fit the renderbuffer limit and both viewport limits, so the smallest
    // of the three counts. With 8192 for renderbuffers and 16384 x 16384 for viewports, a width of
    // 10000 fails.
    const GLint largest = std::min(maxRenderbuffer, std::min(maxViewport[0], maxViewport[1]));
    if ((GLint)p.BackBufferWidth > largest || (GLint)p.BackBufferHeight > largest) return D3DERR_NOTAVAILABLE;
    GLsizei samples = 0;
    if (multisample) {
        // A sample count the colour and depth formats do not both offer fails,
        // as on a device without it.
        bool offered = (GLint)multisample <= maxSamples;
        // The exact count is looked up because GL may round a request up: asking for 3 samples
        // where 2 and 4 exist could give 4. The list is cut to the 16 entries of the array, and a
        // depth format of 0 is skipped. If colour offers 4 and 2 but depth just 2, a request for 4
        // fails.
        for (GLenum format : {colorFormat, depthFormat}) {
            if (!format || !offered) continue;
            GLint counts[16] = {0};
            GLint count = 0;
            glGetInternalformativ(GL_RENDERBUFFER, format, GL_NUM_SAMPLE_COUNTS, 1, &count);
            glGetInternalformativ(GL_RENDERBUFFER, format, GL_SAMPLES, std::min(count, 16), counts);
            offered =
                std::find(counts, counts + std::min(count, 16), (GLint)multisample) != counts + std::min(count, 16);
        }
        Trace(kTraceWebgl, "multisample: requested %u samples, %s", (unsigned)multisample,
              offered ? "offered" : "not offered");
        if (!offered) return D3DERR_NOTAVAILABLE;
        samples = (GLsizei)multisample;
    }
    // These must be set before CreateBuffers, which sizes its storage from the members and not
    // from the parameters.
    width = (int)p.BackBufferWidth;
    height = (int)p.BackBufferHeight;
    if (!CreateBuffers(p, samples)) return D3DERR_OUTOFVIDEOMEMORY;
    if (!program.Build()) return D3DERR_NOTAVAILABLE;
    if (!windowed) WebSetFullscreen(true);

    // Fixed settings where GL's defaults are not Direct3D's.
    glDisable(GL_DITHER);  // D3DRS_DITHERENABLE FALSE
    glDisable(GL_SCISSOR_TEST);
    // Rows are packed without padding in both directions. GL's default of 4 would expect a row of
    // three 16-bit texels, 6 bytes, to take 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glFrontFace(GL_CCW);
    glViewport(0, 0, width, height);
    // This one vertex array stays bound for the device's drawing. It holds the attribute setup
    // made by ApplyAttributes and the index buffer binding made by a wireframe draw.
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &lineIndices);
    glGenSamplers((GLsizei)kShaderStages, samplers);
    // The sampler bindings are made once. ApplySamplers later changes the parameters of the bound
    // objects, so no draw has to bind them again.
    for (GLuint u = 0; u < kShaderStages; ++u) glBindSampler(u, samplers[u]);
    static const BYTE kWhite[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    glGenTextures(1, &whiteTexture);
    // Binding through the helper keeps boundTexture in step with GL; a direct glBindTexture would
    // leave the record wrong for unit 0.
    BindTextureForUpload(whiteTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kWhite);
    // A frame never presented shows black, as a new window's does.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Between calls the back buffer's framebuffer is the one bound. Clear and DrawPrimitive rely
    // on this and do not bind it, so a method that binds another one has to restore it, as Present
    // and GetFrontBuffer do.
    glBindFramebuffer(GL_FRAMEBUFFER, backFbo);

    SetDirect3D8DefaultStates(renderStates, stageStates, p.EnableAutoDepthStencil != FALSE);
    // Sets one bit per group, for example 0xFF for 8 groups, so the first draw sends the whole
    // state. The Set methods skip values equal to the stored ones, so without this a default the
    // program never changes would not reach GL.
    dirty = (1u << kDirtyCount) - 1;
    // One check covers the GL calls since CreateBuffers, because GL keeps an error flag until it
    // is read.
    if (glGetError() != GL_NO_ERROR) return D3DERR_NOTAVAILABLE;
    *params = p;
    return D3D_OK;
}

// Makes the framebuffer that drawing goes to and, with multisampling, a second one to resolve
// into. Success is judged once at the end, and a failure leaves the names in the members for
// DestroyBuffers to delete.
bool WglDevice::CreateBuffers(const D3DPRESENT_PARAMETERS& p, GLsizei samples) {
    (void)p;
    // Errors left over from earlier calls are read away, so that the check at the end speaks for
    // this method's calls alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenFramebuffers(1, &backFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, backFbo);
    glGenRenderbuffers(1, &backColor);
    glBindRenderbuffer(GL_RENDERBUFFER, backColor);
    // A sample count of 0 gives ordinary storage, so one call serves both cases. Colour and depth
    // must get the same count, or the framebuffer is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, colorFormat, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, backColor);
    if (depthFormat) {
        glGenRenderbuffers(1, &depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, depthFormat, width, height);
        // A format with stencil bits has to be attached at the combined point; attached as depth
        // alone, its stencil part would not be reachable by clears.
        glFramebufferRenderbuffer(
            GL_FRAMEBUFFER, depthFormat == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
            GL_RENDERBUFFER, depthBuffer);
    }
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete && samples) {
        // Resolving needs a target of the same format; the canvas's is RGBA8.
        glGenFramebuffers(1, &resolveFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
        glGenRenderbuffers(1, &resolveColor);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
        glRenderbufferStorage(GL_RENDERBUFFER, colorFormat, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, backFbo);
    // Completeness does not show that the storage was obtained: running out of memory is reported
    // through glGetError, so both are tested.
    if (!complete || glGetError() != GL_NO_ERROR) {
        Trace(kTraceWebgl, "CreateDevice: back buffer %d x %d, format 0x%x, depth 0x%x, %d samples not renderable",
              width, height, colorFormat, depthFormat, (int)samples);
        return false;
    }
    return true;
}

// GL ignores the name 0 when deleting, so this works for a device without depth or resolve buffers
// and for one half made. Clearing the names makes a second call harmless.
void WglDevice::DestroyBuffers() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const GLuint framebuffers[2] = {backFbo, resolveFbo};
    const GLuint renderbuffers[3] = {backColor, depthBuffer, resolveColor};
    glDeleteFramebuffers(2, framebuffers);
    glDeleteRenderbuffers(3, renderbuffers);
    backFbo = resolveFbo = backColor = depthBuffer = resolveColor = 0;
}

HRESULT WglDevice::GetDeviceCaps(D3DCAPS8* caps) {
    if (!caps) return D3DERR_INVALIDCALL;
    // Only what this device is known to honour, as the desktop backend reports it.
    *caps = D3DCAPS8{};
    // The assignment above zeroes the structure, so a capability that is not set below is reported
    // as absent.
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->AdapterOrdinal = D3DADAPTER_DEFAULT;
    caps->PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    caps->MaxTextureWidth = caps->MaxTextureHeight = (DWORD)MaxTextureSize();
    caps->MaxTextureBlendStages = caps->MaxSimultaneousTextures = 1;
    caps->MaxActiveLights = kMaxLights;
    caps->MaxStreams = 1;
    return D3D_OK;
}

HRESULT WglDevice::UpdateTexture(IDirect3DBaseTexture8* sourceTexture, IDirect3DBaseTexture8* destinationTexture) {
    // IDirect3DTexture8 is the only texture type there is here.
    WglTexture* source =
        sourceTexture ? static_cast<WglTexture*>(static_cast<IDirect3DTexture8*>(sourceTexture)) : nullptr;
    WglTexture* destination =
        destinationTexture ? static_cast<WglTexture*>(static_cast<IDirect3DTexture8*>(destinationTexture)) : nullptr;
    // Both textures must belong to this device. The copying itself is left to the destination,
    // which is handed the source.
    if (!source || !destination || source->Device() != this || destination->Device() != this) return D3DERR_INVALIDCALL;
    return destination->UpdateFrom(*source);
}

HRESULT WglDevice::GetDisplayMode(D3DDISPLAYMODE* mode) {
    if (!mode) return D3DERR_INVALIDCALL;
    // The canvas is the display the device shows on, windowed or full screen.
    mode->Width = (UINT)width;
    mode->Height = (UINT)height;
    mode->RefreshRate = 0;
    // In a window the format is reported as X8R8G8B8 whatever the back buffer has, since a
    // windowed back buffer may carry alpha that the display does not show. Full screen reports the
    // format the device was created with.
    mode->Format = windowed ? D3DFMT_X8R8G8B8 : backBufferFormat;
    return D3D_OK;
}

// Copies the back buffer to the canvas in one blit, or in two with multisampling, then hands over
// to WebFramePresented, which is told whether to wait. The back buffer's contents are not cleared
// here.
HRESULT WglDevice::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                           const RGNDATA* dirtyRegion) {
    (void)dirtyRegion;  // a hint only, as in Direct3D 8
    if (destWindowOverride && destWindowOverride != hwnd) return D3DERR_INVALIDCALL;
    MakeCurrent();
    // Rectangles are in Direct3D's y-down pixels; GL's y points up.
    RECT source = {0, 0, width, height};
    RECT dest = source;
    if (sourceRect) source = *sourceRect;
    if (destRect) dest = *destRect;
    GLuint from = backFbo;
    // GL resolves samples only between equal rectangles of equal formats. The whole frame is
    // therefore resolved first, and the second blit is then free to scale, to convert to the
    // canvas's format and to take a part of the image.
    if (resolveFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, backFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        from = resolveFbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const bool scaled =
        source.right - source.left != dest.right - dest.left || source.bottom - source.top != dest.bottom - dest.top;
    // Top and bottom trade places as y is turned round. With a height of 480, rows 10 to 110
    // become GL's 370 to 470. Source and destination are turned alike, so the picture keeps its
    // orientation. Equal sizes use NEAREST, which copies pixels unchanged.
    glBlitFramebuffer(source.left, height - source.bottom, source.right, height - source.top, dest.left,
                      height - dest.bottom, dest.right, height - dest.top, GL_COLOR_BUFFER_BIT,
                      scaled ? GL_LINEAR : GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, backFbo);
    WebFramePresented(waitForRetrace);
    return D3D_OK;
}

// Reads back the last presented frame, not the one being drawn. The surface must be A8R8G8B8 and
// exactly the back buffer's size, because the loop below converts pixel by pixel without scaling.
HRESULT WglDevice::GetFrontBuffer(IDirect3DSurface8* destSurface) {
    WglSurface* surface = static_cast<WglSurface*>(destSurface);
    if (!surface || surface->Device() != this) return D3DERR_INVALIDCALL;
    if (surface->Format() != D3DFMT_A8R8G8B8 || surface->Width() != (UINT)width || surface->Height() != (UINT)height)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    // The canvas's drawing buffer, rows bottom-up in R, G, B, A: turned into
    // Direct3D's top-down B, G, R, A with opaque alpha.
    std::vector<BYTE> rows((size_t)width * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_FRAMEBUFFER, backFbo);
    BYTE* bits = surface->Bits();
    for (int y = 0; y < height; ++y) {
        // GL's first row is the bottom one: with a height of 480, output row 0 takes input row
        // 479. Output rows advance by the surface's own pitch, which need not equal width times 4.
        const BYTE* in = rows.data() + (size_t)(height - 1 - y) * width * 4;
        BYTE* out = bits + (size_t)y * surface->Pitch();
        for (int x = 0; x < width; ++x) {
            out[4 * x] = in[4 * x + 2];
            out[4 * x + 1] = in[4 * x + 1];
            out[4 * x + 2] = in[4 * x];
            out[4 * x + 3] = 0xFF;
        }
    }
    return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// The caller's pointer is cleared before anything can fail, so an error leaves it null. A texture
// whose Init fails is dropped through Release; on success its first reference passes to the
// caller. The other two Create methods follow the same pattern.
HRESULT WglDevice::CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                 IDirect3DTexture8** texture) {
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    MakeCurrent();
    WglTexture* created = new (std::nothrow) WglTexture(this, w, h, levels, usage, format, pool);
    if (!created) return E_OUTOFMEMORY;
    const HRESULT result = created->Init();
    if (FAILED(result)) {
        created->Release();
        return result;
    }
    *texture = created;
    return D3D_OK;
}

HRESULT WglDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD vertexFormat, D3DPOOL pool,
                                      IDirect3DVertexBuffer8** vertexBuffer) {
    (void)usage;  // DYNAMIC or not, every buffer takes discard locks
    if (!vertexBuffer) return D3DERR_INVALIDCALL;
    *vertexBuffer = nullptr;
    if (length == 0 || pool == D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
    // With a vertex format given, the buffer has to hold at least one vertex. Position, normal and
    // one 2D texture coordinate take 12 + 12 + 8 = 32 bytes, so a length of 24 fails. A format of
    // 0 makes no such promise and skips the check.
    if (vertexFormat) {
        const D3d8VertexLayout l = WglParseFvf(vertexFormat);
        if (!l.valid || length < l.size) return D3DERR_INVALIDCALL;
    }
    MakeCurrent();
    WglVertexBuffer* created = new (std::nothrow) WglVertexBuffer(this, length);
    if (!created) return E_OUTOFMEMORY;
    if (!created->Init()) {
        created->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *vertexBuffer = created;
    return D3D_OK;
}

HRESULT WglDevice::CreateImageSurface(UINT w, UINT h, D3DFORMAT format, IDirect3DSurface8** surface) {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    WglSurface* created = new (std::nothrow) WglSurface(this, w, h, format);
    if (!created) return E_OUTOFMEMORY;
    const HRESULT result = created->Init();
    if (FAILED(result)) {
        created->Release();
        return result;
    }
    *surface = created;
    return D3D_OK;
}

// The flag enforces the pairing: a second BeginScene without an EndScene fails, and so does an
// EndScene without a BeginScene. The clearing and drawing methods do not consult it.
HRESULT WglDevice::BeginScene() {
    if (inScene) return D3DERR_INVALIDCALL;
    inScene = true;
    return D3D_OK;
}

HRESULT WglDevice::EndScene() {
    if (!inScene) return D3DERR_INVALIDCALL;
    inScene = false;
    return D3D_OK;
}

// Checks everything before touching GL, so a refused call clears nothing. A count of 0 clears the
// whole target, even if a rectangle pointer is passed; a count above 0 needs the pointer.
HRESULT WglDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    if ((count && !rects) || !flags || (flags & ~(DWORD)(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return D3DERR_INVALIDCALL;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthFormat) return D3DERR_INVALIDCALL;
    // Stencil can be cleared only where the depth format carries it; a depth buffer without
    // stencil bits makes the call fail.
    if ((flags & D3DCLEAR_STENCIL) && depthFormat != GL_DEPTH24_STENCIL8) return D3DERR_INVALIDCALL;
    MakeCurrent();
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        float rgba[4];
        D3d8ColorToFloats(color, rgba);
        glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        // Depth outside 0 to 1 is clamped, so a z of 1.5 clears to 1.
        glClearDepthf(std::min(std::max(z, 0.0f), 1.0f));
        // Direct3D clears depth whatever ZWRITEENABLE says; GL honours the mask.
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
        glClearStencil((GLint)stencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (count == 0) {
        glClear(mask);
    } else {
        glEnable(GL_SCISSOR_TEST);
        for (DWORD i = 0; i < count; ++i) {
            // Rectangles are clipped to the target, and an empty one is skipped because glScissor
            // rejects a negative size. On a target 480 high, y from 20 to 100 becomes a scissor
            // starting at 480 - 100 = 380 with a height of 80.
            const LONG x1 = std::max<LONG>(rects[i].x1, 0), y1 = std::max<LONG>(rects[i].y1, 0);
            const LONG x2 = std::min<LONG>(rects[i].x2, width), y2 = std::min<LONG>(rects[i].y2, height);
            if (x1 >= x2 || y1 >= y2) continue;
            glScissor(x1, height - y2, x2 - x1, y2 - y1);
            glClear(mask);
        }
        // The scissor test must be off again afterwards: it would also cut draws and Present's
        // blits down to the last rectangle.
        glDisable(GL_SCISSOR_TEST);
    }
    if (flags & D3DCLEAR_ZBUFFER) MarkDirty(kDirtyRaster);  // the depth mask again
    return D3D_OK;
}

// Finds the stored matrix for a transform state, for both SetTransform and GetTransform.
// D3DTS_TEXTURE2, for example, leads to textureMatrices[2]. World matrices beyond the first, used
// for vertex blending, have no slot and give null, which both callers turn into an error.
D3DMATRIX* WglDevice::TransformSlot(D3DTRANSFORMSTATETYPE state) {
    const DWORD s = (DWORD)state;
    if (s == D3DTS_VIEW) return &view;
    if (s == D3DTS_PROJECTION) return &projection;
    if (s >= D3DTS_TEXTURE0 && s < D3DTS_TEXTURE0 + 8) return &textureMatrices[s - D3DTS_TEXTURE0];
    if (s == D3DTS_WORLD) return &world;
    return nullptr;
}

HRESULT WglDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    D3DMATRIX* slot = TransformSlot(state);
    if (!slot || !matrix) return D3DERR_INVALIDCALL;
    // Setting the same matrix again costs no upload. The comparison is by bytes, so 0.0 and -0.0
    // count as different, which merely leads to an extra upload.
    if (std::memcmp(slot, matrix, sizeof *slot) == 0) return D3D_OK;
    *slot = *matrix;
    // Texture matrices stay off (TEXTURETRANSFORMFLAGS DISABLE): recorded only.
    if ((DWORD)state == D3DTS_WORLD || (DWORD)state == D3DTS_PROJECTION) MarkDirty(kDirtyTransforms);
    if ((DWORD)state == D3DTS_VIEW) {
        MarkDirty(kDirtyTransforms);
        MarkDirty(kDirtyLighting);  // lights are given in world space
    }
    return D3D_OK;
}

HRESULT WglDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    D3DMATRIX* slot = TransformSlot(state);
    if (!slot || !matrix) return D3DERR_INVALIDCALL;
    *matrix = *slot;
    return D3D_OK;
}

HRESULT WglDevice::SetMaterial(const D3DMATERIAL8* newMaterial) {
    if (!newMaterial) return D3DERR_INVALIDCALL;
    material = *newMaterial;
    MarkDirty(kDirtyLighting);
    return D3D_OK;
}

// Stores the light whether or not it is enabled. A light of another type than directional is
// accepted with a trace: ApplyLighting adds its ambient colour but gives it no direction or
// diffuse term.
HRESULT WglDevice::SetLight(DWORD index, const D3DLIGHT8* light) {
    if (!light || index >= kMaxLights) return D3DERR_INVALIDCALL;
    if (light->Type != D3DLIGHT_POINT && light->Type != D3DLIGHT_SPOT && light->Type != D3DLIGHT_DIRECTIONAL)
        return D3DERR_INVALIDCALL;
    if (light->Type != D3DLIGHT_DIRECTIONAL)
        Trace(kTraceWebgl, "light %u: only directional lights are drawn", (unsigned)index);
    lights[index] = *light;
    lightDefined[index] = true;
    MarkDirty(kDirtyLighting);
    return D3D_OK;
}

// A light starts to count in ApplyLighting here, not in SetLight. The default light is also filled
// in when an undefined light is switched off, so a later enable finds it defined.
HRESULT WglDevice::LightEnable(DWORD index, BOOL enable) {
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
    const bool on = enable != FALSE;
    if (on != lightEnabled[index]) {
        lightEnabled[index] = on;
        MarkDirty(kDirtyLighting);
    }
    return D3D_OK;
}

// The value is stored even when no code reads it, and the trace tells which states a program sets
// without effect here. An unchanged value returns early, so the trace appears when the value
// changes.
HRESULT WglDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    const DWORD s = (DWORD)state;
    if (s >= kMaxRenderStates) return D3DERR_INVALIDCALL;
    if (renderStates[s] == value) return D3D_OK;
    renderStates[s] = value;
    const uint8_t group = RenderStateGroup(s);
    if (group < kDirtyCount)
        MarkDirty((DirtyBit)group);
    else if (group == 0xFF)
        Trace(kTraceWebgl, "render state %u recorded only", (unsigned)s);
    return D3D_OK;
}

HRESULT WglDevice::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    if (stage >= kMaxStages) return D3DERR_INVALIDCALL;
    WglTexture* newTexture = texture ? static_cast<WglTexture*>(static_cast<IDirect3DTexture8*>(texture)) : nullptr;
    // A system-memory texture is only a source for UpdateTexture, never drawn from.
    if (newTexture && (newTexture->Device() != this || newTexture->Pool() == D3DPOOL_SYSTEMMEM))
        return D3DERR_INVALIDCALL;
    if (newTexture == textures[stage]) return D3D_OK;
    // Each stage holds one Bind on its texture, undone when the texture is replaced or the device
    // is destroyed. A texture set on two stages is therefore bound twice and needs two Unbinds.
    if (newTexture) newTexture->Bind();
    if (textures[stage]) textures[stage]->Unbind();
    textures[stage] = newTexture;
    MarkDirty(kDirtyTextures);
    return D3D_OK;
}

// The stage's value goes into the table and its group is marked. A group covers all stages at
// once, so changing one stage sends the states of every shader stage at the next draw.
HRESULT WglDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    const DWORD t = (DWORD)type;
    if (stage >= kMaxStages || t >= kMaxStageStates) return D3DERR_INVALIDCALL;
    if (stageStates[stage][t] == value) return D3D_OK;
    stageStates[stage][t] = value;
    const uint8_t group = StageStateGroup(t);
    if (group != 0xFF)
        MarkDirty((DirtyBit)group);
    else
        Trace(kTraceWebgl, "texture stage state %u recorded only", (unsigned)t);
    return D3D_OK;
}

HRESULT WglDevice::SetVertexShader(DWORD handle) {
    // Only flexible vertex formats: programmable shaders are not supported.
    if (handle == fvf && layout.valid) return D3D_OK;
    // On a new device both fvf and the handle can be 0, which is why the test above also asks for
    // a valid layout. The parse goes to a local, so a refused handle leaves the previous format in
    // force.
    const D3d8VertexLayout parsed = WglParseFvf(handle);
    if (!parsed.valid) return D3DERR_INVALIDCALL;
    fvf = handle;
    layout = parsed;
    MarkDirty(kDirtyAttributes);
    // ApplyLighting sends the flag that tells the shader whether vertices have a colour, so a new
    // format has to mark that group too.
    MarkDirty(kDirtyLighting);
    return D3D_OK;
}

// A null buffer is accepted and unsets the stream; DrawPrimitive then fails. The stride is not
// judged here because the vertex format may be set afterwards, so the draw compares the two.
HRESULT WglDevice::SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8* streamData, UINT stride) {
    if (streamNumber != 0) return D3DERR_INVALIDCALL;
    WglVertexBuffer* buffer = static_cast<WglVertexBuffer*>(streamData);
    if (buffer && buffer->Device() != this) return D3DERR_INVALIDCALL;
    if (buffer == stream && stride == streamStride) return D3D_OK;
    if (buffer != stream) {
        if (buffer) buffer->Bind();
        if (stream) stream->Unbind();
        stream = buffer;
    }
    streamStride = stride;
    MarkDirty(kDirtyAttributes);
    return D3D_OK;
}

// An upload takes over unit 0. Recording the name lets ApplyTextures see that the unit no longer
// holds the stage's texture, and marking the group makes it look; without either, the next draw
// would sample the uploaded texture.
void WglDevice::BindTextureForUpload(GLuint name) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    boundTexture[0] = name;
    MarkDirty(kDirtyTextures);
}

// GL may hand a deleted name out again for a new texture. If the old name stayed in the record,
// ApplyTextures would take the new texture for already bound and skip the bind.
void WglDevice::TextureDeleted(GLuint name) {
    for (GLuint& bound : boundTexture)
        if (bound == name) bound = 0;
    MarkDirty(kDirtyTextures);
}

// An upload changes the array buffer binding, so the attributes are marked and the next draw binds
// the stream's own buffer again before setting its pointers.
void WglDevice::BindBufferForUpload(GLuint name) {
    glBindBuffer(GL_ARRAY_BUFFER, name);
    MarkDirty(kDirtyAttributes);
}

// ---------------------------------------------------------------------------
// State application, one group at a time

void WglDevice::ApplyRaster() {
    // ZENABLE FALSE turns off writes as well as the test, as in GL.
    if (renderStates[D3DRS_ZENABLE] != D3DZB_FALSE && depthFormat)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    // The depth function, and the blend factors below, are sent even while their test is disabled.
    // They belong to the same group, so switching the test on later finds them in place.
    glDepthFunc(WglCompareFunc(renderStates[D3DRS_ZFUNC]));
    glDepthMask(renderStates[D3DRS_ZWRITEENABLE] != FALSE ? GL_TRUE : GL_FALSE);
    const GLenum face = WglCullFace(renderStates[D3DRS_CULLMODE]);
    if (face) {
        glEnable(GL_CULL_FACE);
        glCullFace(face);
    } else {
        glDisable(GL_CULL_FACE);
    }
    if (renderStates[D3DRS_ALPHABLENDENABLE] != FALSE)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    glBlendFunc(WglBlendFactor(renderStates[D3DRS_SRCBLEND]), WglBlendFactor(renderStates[D3DRS_DESTBLEND]));
}

// Direct3D multiplies row vectors from the left, so world comes before view. Its rows are sent
// untransposed and become GL's columns, which makes matrix times vector in the shader equal vector
// times matrix in Direct3D.
void WglDevice::ApplyTransforms() {
    D3DMATRIX worldView;
    D3d8Multiply(world, view, &worldView);
    glUniformMatrix4fv(program.worldView, 1, GL_FALSE, &worldView.m[0][0]);
    float adjusted[16];
    // Direct3D's clip space runs from 0 to w in z and GL's from -w to w. With no clip control to
    // change GL's range, the difference has to be settled in the matrix.
    D3d8AdjustProjectionForGl(projection, width, height, false, adjusted);  // WebGL has no clip control
    glUniformMatrix4fv(program.projection, 1, GL_FALSE, adjusted);
    float normal[9];
    // The normal matrix comes from world times view, so normals end up in view space, where
    // ApplyLighting puts the light directions.
    WglNormalMatrix(worldView, normal);
    glUniformMatrix3fv(program.normalMatrix, 1, GL_FALSE, normal);
}

void WglDevice::ApplyLighting() {
    const bool lighting = renderStates[D3DRS_LIGHTING] != FALSE;
    // These two flags are sent before the early return because they hold for unlit drawing too.
    // The rest can be left stale while lighting is off: turning it on marks this group and sends
    // everything.
    glUniform1i(program.lighting, lighting ? 1 : 0);
    glUniform1i(program.hasDiffuse, layout.valid && layout.hasDiffuse ? 1 : 0);
    if (!lighting) return;
    // Ambient: the material's ambient times the ambient state and every light's
    // ambient, plus the emissive colour (AMBIENTMATERIALSOURCE MATERIAL).
    float ambient[4];
    D3d8ColorToFloats(renderStates[D3DRS_AMBIENT], ambient);
    float lightDirections[3 * kMaxLights];
    float lightColors[4 * kMaxLights];
    int count = 0;
    // Enabled directional lights are packed to the front, so the shader can loop up to lightCount.
    // With lights 0 and 3 enabled, light 3 goes to index 1 and the count is 2. Ambient is summed
    // before the type test, so lights of the other types add theirs as well.
    for (DWORD i = 0; i < kMaxLights; ++i) {
        if (!lightEnabled[i]) continue;
        const D3DLIGHT8& l = lights[i];
        ambient[0] += l.Ambient.r;
        ambient[1] += l.Ambient.g;
        ambient[2] += l.Ambient.b;
        if (l.Type != D3DLIGHT_DIRECTIONAL) continue;
        // Direction from world into view space; the shader wants the way to the light.
        const D3DVECTOR& d = l.Direction;
        // The direction is multiplied as a row vector by the upper 3 x 3 part of the view matrix.
        // The translation row is left out, since a direction does not move with the camera's
        // position.
        float x = d.x * view._11 + d.y * view._21 + d.z * view._31;
        float y = d.x * view._12 + d.y * view._22 + d.z * view._32;
        float z = d.x * view._13 + d.y * view._23 + d.z * view._33;
        const float length = std::sqrt(x * x + y * y + z * z);
        // A direction of length 0 stays zero; dividing by it would put NaN into the uniforms.
        if (length > 0) {
            x /= length;
            y /= length;
            z /= length;
        }
        // The default light shines along (0, 0, 1); with an identity view the shader gets (0, 0,
        // -1), pointing back at the light.
        lightDirections[3 * count] = -x;
        lightDirections[3 * count + 1] = -y;
        lightDirections[3 * count + 2] = -z;
        lightColors[4 * count] = l.Diffuse.r;
        lightColors[4 * count + 1] = l.Diffuse.g;
        lightColors[4 * count + 2] = l.Diffuse.b;
        lightColors[4 * count + 3] = l.Diffuse.a;
        ++count;
    }
    // These products do not change from vertex to vertex, so they are worked out once here. A
    // material ambient of 0.5 under a summed ambient of 0.4, with an emissive of 0.1, gives 0.5 *
    // 0.4 + 0.1 = 0.3.
    const float term[4] = {material.Emissive.r + material.Ambient.r * ambient[0],
                           material.Emissive.g + material.Ambient.g * ambient[1],
                           material.Emissive.b + material.Ambient.b * ambient[2], 0.0f};
    glUniform4fv(program.ambientTerm, 1, term);
    const float diffuse[4] = {material.Diffuse.r, material.Diffuse.g, material.Diffuse.b, material.Diffuse.a};
    glUniform4fv(program.materialDiffuse, 1, diffuse);
    glUniform1i(program.lightCount, count);
    // With no directional light the arrays hold nothing that was set, so they are not sent; a
    // lightCount of 0 goes out instead.
    if (count) {
        glUniform3fv(program.lightDirection, count, lightDirections);
        glUniform4fv(program.lightDiffuse, count, lightColors);
    }
}

void WglDevice::ApplyFog() {
    // Table fog only: FOGTABLEMODE NONE with FOGENABLE TRUE would be vertex fog,
    // whose mode defaults to none, so no fog.
    DWORD mode = renderStates[D3DRS_FOGTABLEMODE];
    if (mode > D3DFOG_LINEAR) {
        Trace(kTraceWebgl, "fog mode %u not supported", (unsigned)mode);
        mode = D3DFOG_NONE;
    }
    const bool on = renderStates[D3DRS_FOGENABLE] != FALSE && mode != D3DFOG_NONE;
    // The mode goes to the shader as Direct3D's own number, 1 for EXP, 2 for EXP2 and 3 for
    // LINEAR, with 0 for no fog. The shader's cases have to use the same numbers.
    glUniform1i(program.fogMode, on ? (GLint)mode : 0);
    if (!on) return;
    // The three values are packed as density, start and end, in that order. They are sent for
    // every mode, though the exponential modes use density and the linear one start and end.
    glUniform3f(program.fogParameters, FloatBits(renderStates[D3DRS_FOGDENSITY]),
                FloatBits(renderStates[D3DRS_FOGSTART]), FloatBits(renderStates[D3DRS_FOGEND]));
    float rgba[4];
    D3d8ColorToFloats(renderStates[D3DRS_FOGCOLOR], rgba);
    glUniform3f(program.fogColor, rgba[0], rgba[1], rgba[2]);
}

// Operations and arguments are sent as Direct3D's numbers for the shader to interpret. Operations
// outside DISABLE (1) to MODULATE (4) are traced but still sent as they are.
void WglDevice::ApplyStages() {
    for (DWORD u = 0; u < kShaderStages; ++u) {
        const DWORD* s = stageStates[u];
        for (DWORD op : {s[D3DTSS_COLOROP], s[D3DTSS_ALPHAOP]})
            if (op < D3DTOP_DISABLE || op > D3DTOP_MODULATE)
                Trace(kTraceWebgl, "texture operation %u not supported", (unsigned)op);
        glUniform3i(program.stageColor[u], (GLint)s[D3DTSS_COLOROP], (GLint)s[D3DTSS_COLORARG1],
                    (GLint)s[D3DTSS_COLORARG2]);
        glUniform3i(program.stageAlpha[u], (GLint)s[D3DTSS_ALPHAOP], (GLint)s[D3DTSS_ALPHAARG1],
                    (GLint)s[D3DTSS_ALPHAARG2]);
    }
}

void WglDevice::ApplySamplers() {
    // Filters and addressing are stage states in Direct3D: a sampler object per
    // unit overrides whatever texture is bound.
    for (GLuint u = 0; u < kShaderStages; ++u) {
        const DWORD* s = stageStates[u];
        // GL folds the minification and mipmap filters into one value, so both stage states are
        // combined here, and a change to either sets the parameter anew.
        glSamplerParameteri(samplers[u], GL_TEXTURE_MIN_FILTER,
                            (GLint)WglMinFilter(s[D3DTSS_MINFILTER], s[D3DTSS_MIPFILTER]));
        glSamplerParameteri(samplers[u], GL_TEXTURE_MAG_FILTER, (GLint)WglMagFilter(s[D3DTSS_MAGFILTER]));
        glSamplerParameteri(samplers[u], GL_TEXTURE_WRAP_S, (GLint)WglAddressMode(s[D3DTSS_ADDRESSU]));
        glSamplerParameteri(samplers[u], GL_TEXTURE_WRAP_T, (GLint)WglAddressMode(s[D3DTSS_ADDRESSV]));
    }
}

void WglDevice::ApplyTextures() {
    // A stage without a texture reads opaque white, as Direct3D 8 defines.
    for (GLuint u = 0; u < kShaderStages; ++u) {
        const GLuint name = textures[u] ? textures[u]->Name() : whiteTexture;
        // boundTexture mirrors what each unit holds, so an unchanged texture costs no GL call. The
        // mirror is right only as long as binds go through this method or BindTextureForUpload.
        if (name != boundTexture[u]) {
            glActiveTexture(GL_TEXTURE0 + u);
            glBindTexture(GL_TEXTURE_2D, name);
            boundTexture[u] = name;
        }
    }
    glActiveTexture(GL_TEXTURE0);
}

// Attribute locations are fixed: 0 position, 1 normal, 2 diffuse colour and 3 + u for coordinate
// set u. The shader has to declare the same. Each pointer captures the buffer bound at that
// moment, so the stream's buffer is bound first.
void WglDevice::ApplyAttributes() {
    if (!stream || !layout.valid) return;
    const GLsizei stride = (GLsizei)streamStride;
    const D3d8VertexLayout& l = layout;
    glBindBuffer(GL_ARRAY_BUFFER, stream->Name());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    if (l.hasNormal) {
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>((uintptr_t)l.normalOffset));
    } else {
        glDisableVertexAttribArray(1);
        glVertexAttrib3f(1, 0, 0, 0);  // no normal: Direct3D lights only the ambient part
    }
    if (l.hasDiffuse) {
        glEnableVertexAttribArray(2);
        // A D3DCOLOR lies in memory as B, G, R, A, and WebGL has no attribute order for that. The
        // shader therefore receives blue in x and red in z, each byte scaled from 0..255 to 0..1.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>((uintptr_t)l.diffuseOffset));
    } else {
        glDisableVertexAttribArray(2);
    }
    // Stage u reads coordinate set u (TEXCOORDINDEX keeps its default).
    for (GLuint u = 0; u < kShaderStages; ++u) {
        if (u < l.texCoordSets) {
            glEnableVertexAttribArray(3 + u);
            // Components the format does not supply are filled in by GL: a set of two floats
            // arrives as (u, v, 0, 1). The constant for a missing set below follows the same
            // pattern.
            glVertexAttribPointer(3 + u, (GLint)l.texCoordSize[u], GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>((uintptr_t)l.texCoordOffset[u]));
        } else {
            glDisableVertexAttribArray(3 + u);
            glVertexAttrib4f(3 + u, 0, 0, 0, 1);
        }
    }
}

// Sends the groups marked since the last draw. The program is made current first because glUniform
// calls write to the current program. No Apply method marks a group, so clearing the mask at the
// end loses no change.
void WglDevice::ApplyDirty() {
    glUseProgram(program.program);
    if (dirty & (1u << kDirtyRaster)) ApplyRaster();
    if (dirty & (1u << kDirtyTransforms)) ApplyTransforms();
    if (dirty & (1u << kDirtyLighting)) ApplyLighting();
    if (dirty & (1u << kDirtyFog)) ApplyFog();
    if (dirty & (1u << kDirtyStages)) ApplyStages();
    if (dirty & (1u << kDirtySamplers)) ApplySamplers();
    if (dirty & (1u << kDirtyTextures)) ApplyTextures();
    if (dirty & (1u << kDirtyAttributes)) ApplyAttributes();
    dirty = 0;
}

HRESULT WglDevice::DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) {
    const UINT count = D3d8VertexCount(primitiveType, primitiveCount);
    // Stream and format can be set in either order, so their agreement is checked at the draw. A
    // stride of 0 fails too, being smaller than any valid vertex.
    if (!count || !stream || !layout.valid || streamStride < layout.size) return D3DERR_INVALIDCALL;
    // The vertices read must lie inside the buffer.
    const uint64_t end = ((uint64_t)startVertex + count - 1) * streamStride + layout.size;
    if (end > stream->Length()) return D3DERR_INVALIDCALL;
    MakeCurrent();
    // State goes out after the checks, so a refused draw leaves its groups marked for the next
    // one.
    if (dirty) ApplyDirty();
    const DWORD fill = renderStates[D3DRS_FILLMODE];
    const bool triangles = primitiveType == D3DPT_TRIANGLELIST || primitiveType == D3DPT_TRIANGLESTRIP ||
                           primitiveType == D3DPT_TRIANGLEFAN;
    if (triangles && fill == D3DFILL_WIREFRAME) {
        // WebGL has no polygon mode: every triangle's edges as a line list.
        WglTriangleEdges(primitiveType, startVertex, count, &edges);
        // glDrawElements takes no base vertex, which is why startVertex went into building the
        // indices. A single triangle gives three lines, so 6 indices. The buffer is refilled at
        // each wireframe draw, as the indices depend on the primitive type and range.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, lineIndices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(edges.size() * sizeof edges[0]), edges.data(),
                     GL_STREAM_DRAW);
        glDrawElements(GL_LINES, (GLsizei)edges.size(), GL_UNSIGNED_INT, nullptr);
    } else if (triangles && fill == D3DFILL_POINT) {
        // The vertices are drawn as they lie, without indices. FILLMODE affects triangles alone;
        // points and lines take the last branch whatever it says.
        glDrawArrays(GL_POINTS, (GLint)startVertex, (GLsizei)count);
    } else {
        glDrawArrays(WglPrimitiveMode(primitiveType), (GLint)startVertex, (GLsizei)count);
    }
    return D3D_OK;
}
