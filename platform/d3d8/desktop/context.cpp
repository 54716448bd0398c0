// The OpenGL device's life: construction, the checks of the presentation
// parameters, the context and its limits, full-screen entry and exit, the
// baseline (Direct3D 8's defaults against OpenGL's) and teardown. No drawing here.
#include <algorithm>
#include <cstring>

#include "platform/d3d8/desktop/gl_private.h"
#include "platform/win32/sdl/sdl_backend.h"

GlDevice::GlDevice(GlDirect3D* d3d, HWND hwnd, SDL_Window* window)
    : refs(1),
      d3d(d3d),
      hwnd(hwnd),
      window(window),
      context(nullptr),
      windowed(true),
      fullScreenEntered(false),
      backBufferFormat(D3DFMT_UNKNOWN),
      frame(0),
      inScene(false),
      maxTextureSize(0),
      maxRenderbufferSize(0),
      stageUnits(0),
      zeroToOneDepth(false),
      viewIsIdentity(true),
      stream(nullptr),
      streamStride(0),
      fvf(0),
      dirty(0),
      pendingMode(GL_POINTS),
      pendingDraws(0),
      whiteTexture(0) {
    d3d->AddRef();
    memset(renderStates, 0, sizeof renderStates);
    memset(stageStates, 0, sizeof stageStates);
    memset(&material, 0, sizeof material);
    memset(lights, 0, sizeof lights);
    memset(lightEnabled, 0, sizeof lightEnabled);
    memset(lightDefined, 0, sizeof lightDefined);
    memset(textures, 0, sizeof textures);
    memset(&layout, 0, sizeof layout);
    memset(&gl, 0, sizeof gl);
    memset(samplers, 0, sizeof samplers);
    world = view = projection = kIdentityMatrix;
    for (D3DMATRIX& m : textureMatrices) m = kIdentityMatrix;
    for (D3DMATRIX& m : extraWorlds) m = kIdentityMatrix;
}

GlDevice::~GlDevice() {
    // Once the window is gone its context can no longer be made current; the
    // context's deletion then frees the GL objects.
    bool windowAlive = context && SdlWindowFromHwnd(hwnd) == window;
    if (windowAlive) MakeCurrent();
    for (GlTexture*& texture : textures) {
        if (texture) texture->Unbind();
        texture = nullptr;
    }
    if (stream) stream->Unbind();
    stream = nullptr;
    if (windowAlive) {
        fences.Destroy();
        swapChain.Destroy();
        if (samplers[0]) g_gl.DeleteSamplers((GLsizei)stageUnits, samplers);
        if (whiteTexture) glDeleteTextures(1, &whiteTexture);
    }
    if (fullScreenEntered && SdlWindowFromHwnd(hwnd) == window) LeaveFullScreen();
    if (context) {
        if (windowAlive) SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
    }
    d3d->Release();
}

void GlDevice::MakeCurrent() {
    // SDL returns at once when this context is already current.
    SDL_GL_MakeCurrent(window, context);
    FlushDraws();
}

HRESULT GlDevice::Init(D3DPRESENT_PARAMETERS* params) {
    D3DPRESENT_PARAMETERS p = *params;
    windowed = p.Windowed != FALSE;

    D3DDISPLAYMODE desktop;
    HRESULT result = d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop);
    if (FAILED(result)) return result;
    if (p.BackBufferCount == 0) p.BackBufferCount = 1;
    if (p.BackBufferCount > 1 || p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY) {
        Trace(kTraceGl, "CreateDevice: %u back buffers, swap effect %d not supported", p.BackBufferCount,
              (int)p.SwapEffect);
        return D3DERR_INVALIDCALL;
    }
    if (windowed) {
        // A window takes its client size where none is given, and presents in
        // the desktop's format.
        if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) {
            int w = 0, h = 0;
            SDL_GL_GetDrawableSize(window, &w, &h);
            if (p.BackBufferWidth == 0) p.BackBufferWidth = (UINT)std::max(w, 0);
            if (p.BackBufferHeight == 0) p.BackBufferHeight = (UINT)std::max(h, 0);
        }
        if (p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = desktop.Format;
        bool alphaOfDesktop = desktop.Format == D3DFMT_X8R8G8B8 && p.BackBufferFormat == D3DFMT_A8R8G8B8;
        if (p.BackBufferFormat != desktop.Format && !alphaOfDesktop) {
            Trace(kTraceGl, "CreateDevice: windowed back buffer format %d, desktop %d", (int)p.BackBufferFormat,
                  (int)desktop.Format);
            return D3DERR_INVALIDCALL;
        }
        if (p.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT || p.FullScreen_RefreshRateInHz != 0)
            return D3DERR_INVALIDCALL;
    } else {
        UINT interval = p.FullScreen_PresentationInterval;
        if (interval != D3DPRESENT_INTERVAL_DEFAULT && interval != D3DPRESENT_INTERVAL_ONE &&
            interval != D3DPRESENT_INTERVAL_IMMEDIATE) {
            TraceUnhandled(kTraceGl, "presentation interval", interval);
            return D3DERR_INVALIDCALL;
        }
    }
    // Zero, or a negative setting turned into a huge UINT: no such buffer.
    // The GL limits are checked once the context exists.
    const UINT kLargest = 1u << 16;
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0 || p.BackBufferWidth > kLargest ||
        p.BackBufferHeight > kLargest) {
        Trace(kTraceGl, "CreateDevice: back buffer %u x %u", p.BackBufferWidth, p.BackBufferHeight);
        return D3DERR_INVALIDCALL;
    }
    if (!GlColorBufferFormat(p.BackBufferFormat)) return D3DERR_INVALIDCALL;
    if (p.EnableAutoDepthStencil && !GlDepthBufferFormat(p.AutoDepthStencilFormat)) return D3DERR_INVALIDCALL;
    if (!D3d8MultiSampleAllowed(p)) {
        Trace(kTraceGl, "CreateDevice: multisample type %lu with swap effect %d",
              (unsigned long)D3d8MultiSampleCount(p), (int)p.SwapEffect);
        return D3DERR_INVALIDCALL;
    }
    DWORD multisample = D3d8MultiSampleCount(p);
    backBufferFormat = p.BackBufferFormat;

    // The direct path needs a window of the back buffer's size (or a display
    // mode of it) on a visual of exactly the requested bits.
    SDL_DisplayMode exactMode;
    GlPathQuery query = {SDL_GetCurrentVideoDriver(), windowed,    !windowed && ExactDisplayMode(p, &exactMode),
                         p.BackBufferFormat,          multisample, p.SwapEffect};
    GlPresentPath path = GlChoosePath(query);
    if (path == GlPresentPath::kDirect) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        if ((windowed && (w != (int)p.BackBufferWidth || h != (int)p.BackBufferHeight)) ||
            !SdlUseExactGlVisual(hwnd, GlWindowBits(p)))
            path = GlPresentPath::kCopy;
        window = SdlWindowFromHwnd(hwnd);  // re-created on that visual
    }
    GLsizei samples = 0;
    if (!CreateContext(p, &samples, &path)) return D3DERR_NOTAVAILABLE;
    Trace(kTraceGl, "present path: %s", GlPathName(path));
    result = swapChain.Create(window, p, samples, path);
    if (FAILED(result)) return result;
    if (!windowed && !EnterFullScreen(p)) return D3DERR_NOTAVAILABLE;

    // Windowed presentation never waits for the retrace; full screen waits
    // only when asked to.
    int interval = !windowed && p.FullScreen_PresentationInterval == D3DPRESENT_INTERVAL_ONE ? 1 : 0;
    int set = SDL_GL_SetSwapInterval(interval);
    Trace(kTraceGl, "swap interval: requested %d, got %d%s%s", interval, SDL_GL_GetSwapInterval(), set ? " - " : "",
          set ? SDL_GetError() : "");

    SetDefaults(p);
    GL_CHECK("CreateDevice");
    *params = p;
    return D3D_OK;
}

bool GlDevice::CreateContext(const D3DPRESENT_PARAMETERS& p, GLsizei* samples, GlPresentPath* path) {
    // The window's framebuffer attributes were fixed with its visual. For the
    // direct path the context is made on that visual itself (SDL's default
    // attributes: glXCreateContext, a compatibility context of the highest
    // version); SDL's attribute-made context takes the first config that
    // matches, whatever the window's visual. Otherwise only the version and
    // profile are asked for: the back buffer is a framebuffer object of ours.
    if (*path == GlPresentPath::kDirect) {
        SDL_GL_ResetAttributes();
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
        Trace(kTraceGl, "CreateDevice: no OpenGL context: %s", SDL_GetError());
        return false;
    }
    if (!GlLoadFunctions()) return false;
    if (*path == GlPresentPath::kDirect) {
        // The window's framebuffer as it came out: exactly the bits asked, or
        // the back buffer is one of ours.
        SdlGlBits want = GlWindowBits(p);
        GLint red = 0, green = 0, blue = 0, alpha = 0, depth = 0, stencil = 0, sampleCount = 0;
        glGetIntegerv(GL_RED_BITS, &red);
        glGetIntegerv(GL_GREEN_BITS, &green);
        glGetIntegerv(GL_BLUE_BITS, &blue);
        glGetIntegerv(GL_ALPHA_BITS, &alpha);
        glGetIntegerv(GL_DEPTH_BITS, &depth);
        glGetIntegerv(GL_STENCIL_BITS, &stencil);
        glGetIntegerv(GL_SAMPLES, &sampleCount);
        if (red != want.red || green != want.green || blue != want.blue || alpha != want.alpha || depth != want.depth ||
            stencil != want.stencil || sampleCount != want.samples) {
            Trace(kTraceGl, "window framebuffer R%dG%dB%dA%d depth %d stencil %d samples %d, not as asked: copy", red,
                  green, blue, alpha, depth, stencil, sampleCount);
            *path = GlPresentPath::kCopy;
        }
    }
    int version = GlVersion();
    Trace(kTraceGl, "OpenGL %s, %s", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
          reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    if (version < 33 || (version < 44 && !GlHasExtension("GL_ARB_buffer_storage"))) {
        Trace(kTraceGl, "CreateDevice: OpenGL 3.3 with buffer storage needed, got %d.%d", version / 10, version % 10);
        return false;
    }
    GLint maxViewport[2] = {0, 0}, maxUnits = 0, maxSamples = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbufferSize);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &maxUnits);
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    stageUnits = (GLuint)std::min<GLint>(std::max<GLint>(maxUnits, 1), (GLint)kMaxStages);
    GLint largest = std::min(maxRenderbufferSize, std::min(maxViewport[0], maxViewport[1]));
    if ((GLint)p.BackBufferWidth > largest || (GLint)p.BackBufferHeight > largest) {
        Trace(kTraceGl, "CreateDevice: back buffer %u x %u beyond the largest %d", p.BackBufferWidth,
              p.BackBufferHeight, largest);
        return false;
    }

    // Direct3D's multisample types are sample counts; a count the colour and
    // depth formats do not both offer fails, as on a device without it.
    DWORD requested = D3d8MultiSampleCount(p);
    *samples = 0;
    if (requested) {
        bool offered = (GLint)requested <= maxSamples;
        if (offered && g_gl.GetInternalformativ) {
            GLenum formats[2] = {GlColorBufferFormat(p.BackBufferFormat),
                                 p.EnableAutoDepthStencil ? GlDepthBufferFormat(p.AutoDepthStencilFormat) : 0};
            for (GLenum format : formats) {
                if (!format) continue;
                GLint count = 0, counts[32];
                g_gl.GetInternalformativ(GL_RENDERBUFFER, format, GL_NUM_SAMPLE_COUNTS, 1, &count);
                count = std::min(count, 32);
                g_gl.GetInternalformativ(GL_RENDERBUFFER, format, GL_SAMPLES, count, counts);
                offered = offered && std::find(counts, counts + count, (GLint)requested) != counts + count;
            }
        }
        Trace(kTraceGl, "multisample: requested %lu samples, %s (most %d)", (unsigned long)requested,
              offered ? "offered" : "not offered", maxSamples);
        if (!offered) return false;
        *samples = (GLsizei)requested;
    }
    zeroToOneDepth = g_gl.ClipControl != nullptr;
    return true;
}

bool GlDevice::ExactDisplayMode(const D3DPRESENT_PARAMETERS& p, SDL_DisplayMode* chosenMode) {
    // The display mode of the back buffer's size, of its colour depth where
    // there is a choice, of the refresh rate asked where given.
    int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
    SDL_DisplayMode mode;
    SDL_DisplayMode& chosen = *chosenMode;
    bool found = false;
    int wantBits = p.BackBufferFormat == D3DFMT_R5G6B5 ? 16 : 32;
    for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
        if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
        if (mode.w != (int)p.BackBufferWidth || mode.h != (int)p.BackBufferHeight) continue;
        int bits = (int)SDL_BITSPERPIXEL(mode.format) == 16 ? 16 : 32;
        bool better = !found || (bits == wantBits && (int)SDL_BITSPERPIXEL(chosen.format) != wantBits) ||
                      (p.FullScreen_RefreshRateInHz && mode.refresh_rate == (int)p.FullScreen_RefreshRateInHz);
        if (better) {
            chosen = mode;
            found = true;
        }
    }
    return found;
}

bool GlDevice::EnterFullScreen(const D3DPRESENT_PARAMETERS& p) {
    // The display mode of the back buffer's size where the display has one;
    // otherwise the display keeps its mode and Present scales the back buffer
    // into it with black bars.
    int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
    SDL_DisplayMode chosen;
    bool found = ExactDisplayMode(p, &chosen);
    if (!found && SDL_GetDesktopDisplayMode(display, &chosen) != 0) {
        Trace(kTraceGl, "full screen: %s", SDL_GetError());
        return false;
    }
    // A window not yet shown starts at the display's origin, where no window
    // manager would put it there; a shown one is left to the window manager.
    SDL_Rect bounds;
    if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) && SDL_GetDisplayBounds(display, &bounds) == 0)
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
    if (SDL_SetWindowDisplayMode(window, &chosen) != 0 || SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
        Trace(kTraceGl, "full screen: %s", SDL_GetError());
        SDL_SetWindowFullscreen(window, 0);
        return false;
    }
    fullScreenEntered = true;
    SDL_DisplayMode current;
    if (SDL_GetCurrentDisplayMode(display, &current) == 0)
        Trace(kTraceGl, "display mode: requested %u x %u @ %u, got %d x %d @ %d %s (%s)", p.BackBufferWidth,
              p.BackBufferHeight, p.FullScreen_RefreshRateInHz, current.w, current.h, current.refresh_rate,
              SDL_GetPixelFormatName(current.format), found ? "exact" : "scaled to fit");
    return true;
}

void GlDevice::LeaveFullScreen() {
    // Leaving SDL's exclusive full screen puts the desktop's mode back.
    SDL_SetWindowFullscreen(window, 0);
    fullScreenEntered = false;
}

void GlDevice::SetDefaults(const D3DPRESENT_PARAMETERS& p) {
    SetDirect3D8DefaultStates(renderStates, stageStates, p.EnableAutoDepthStencil != FALSE);

    // What OpenGL starts with, so the first draw sends only differences.
    gl.depthMask = true;
    gl.depthFunc = GL_LESS;
    gl.cullFace = GL_BACK;
    gl.polygonMode = GL_FILL;
    gl.shadeModel = GL_SMOOTH;
    gl.blendSrc = GL_ONE;
    gl.blendDst = GL_ZERO;
    gl.fogMode = GL_EXP;
    gl.fogDensity = 1.0f;
    gl.fogStart = 0.0f;
    gl.fogEnd = 1.0f;
    gl.clearDepth = 1.0f;
    for (GLuint u = 0; u < kMaxStages; ++u) {
        gl.combineRgb[u] = gl.combineAlpha[u] = GL_MODULATE;
        gl.sourceRgb[u][0] = gl.sourceAlpha[u][0] = GL_TEXTURE;
        gl.sourceRgb[u][1] = gl.sourceAlpha[u][1] = GL_PREVIOUS;
        gl.minFilter[u] = GL_NEAREST_MIPMAP_LINEAR;
        gl.magFilter[u] = GL_LINEAR;
        gl.wrapS[u] = gl.wrapT[u] = GL_REPEAT;
    }

    // Fixed settings where OpenGL's defaults are not Direct3D's.
    glDisable(GL_DITHER);                                                     // D3DRS_DITHERENABLE FALSE
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);                      // D3DRS_LOCALVIEWER TRUE
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);  // specular after texturing
    static const float kBlack[4] = {0, 0, 0, 0};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kBlack);  // D3DRS_AMBIENT 0
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glAlphaFunc(GL_ALWAYS, 0.0f);  // D3DRS_ALPHAFUNC ALWAYS, ALPHAREF 0
    glHint(GL_FOG_HINT, GL_NICEST);
    glFogi(GL_FOG_COORD_SRC, GL_FRAGMENT_DEPTH);
    g_gl.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);  // flat shading takes a triangle's first vertex
    if (zeroToOneDepth) g_gl.ClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glColor4f(1, 1, 1, 1);
    glNormal3f(0, 0, 0);
    glMatrixMode(GL_MODELVIEW);

    g_gl.GenSamplers((GLsizei)stageUnits, samplers);
    for (GLuint u = 0; u < stageUnits; ++u) {
        ActiveUnit(u);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        g_gl.BindSampler(u, samplers[u]);
    }
    static const BYTE kWhite[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    glGenTextures(1, &whiteTexture);
    BindTextureForUpload(whiteTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, kWhite);

    dirty = kAllDirty;
}
