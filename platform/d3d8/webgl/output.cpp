// A device's output in the page, the WebGL platform of the Direct3D 8 core
// (the contract in platform/d3d8/d3d8_private.h): the canvas's WebGL 2
// context, and the back buffer. Where the parameters allow (the canvas's own
// colour format, depth and size, no samples) the device draws straight into
// the canvas's drawing buffer, which the browser shows once the frame's task
// has ended; otherwise into framebuffer objects that Present copies to the
// canvas: two that trade places, or a multisampled one resolved. The front
// buffer is the frame presented last: the framebuffer it was drawn or
// resolved in, or the canvas, which keeps it until the next frame draws over
// it. A copy of it is taken then only where a capture may follow: after a key
// went down (the program captures in answer to a key), or while the frames
// before captured. A copy of every frame would halve the frame rate of a
// software renderer.
//
// The browser may take the context away (a GPU reset) and give it back: the
// device then makes its GL objects again (D3d8OutputRestored), and meanwhile
// the window layer stops the frames and tells the user (WebGraphicsLost).
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <new>
#include <utility>

#include "platform/d3d8/d3d8_private.h"
#include "platform/win32/web/web_backend.h"

struct D3d8Output {
    HWND hwnd;
    bool windowed;
    bool waitForRetrace;
    D3DFORMAT backBufferFormat;
    int width, height;
    GLenum colorFormat, depthFormat;
    GLsizei samples;
    bool direct;  // drawn in the canvas's drawing buffer
    // Direct: whether the frame presented last is in the front framebuffer
    // (frontFbo), whether anything was drawn over it in the canvas since, and
    // the captures and key presses the copy is taken for.
    bool frontCopied;
    bool drawnSincePresent;
    bool capturedThisFrame, capturedLastFrame;
    unsigned keyPresses;
    // Not direct: the back buffer (multisampled when asked) and the
    // single-sample frame presented last, which the next frame's back buffer
    // trades places with, or which a multisampled one is resolved into.
    GLuint drawFbo, drawColor, depthBuffer;
    GLuint frontFbo, frontColor;
    unsigned generation;  // of the context the GL objects belong to
    double flushedAt;     // ms, emscripten_get_now(): when Present last flushed
};

namespace {

// One WebGL context per canvas for the page's lifetime: a canvas hands out the
// same context again after a destroy, so the devices share it, and the core
// sets every state it shadows when a device begins.
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE g_context = 0;
// Counts the restores: GL objects made before the last one are gone.
unsigned g_contextGeneration = 0;
bool g_contextLost = false;

// The canvas's drawing buffer: 8-bit colour without alpha (a page shows no
// alpha), a depth buffer of at least 16 bits, no stencil, no samples, and
// preserved, so that it holds the frame presented last until the next one
// begins, for GetFrontBuffer and F12: unpreserved, neither readPixels nor a
// snapshot of the canvas reliably gives back a frame the browser has shown.
// The browser then copies it as it composites, up to 7 % of the unpaced
// frame rate on llvmpipe.
const GLenum kCanvasColor = GL_RGB8;

// Present hands the frames drawn so far to the GPU, as Direct3D's does, but
// at most this often. A software rasterizer behind the browser (llvmpipe
// under ANGLE) starts on frames only once they are flushed; unflushed, they
// wait for a flush from elsewhere in the browser while it idles, a fifth of
// the unpaced frame rate. A flush after every frame costs it more than that.
// At display rates every Present flushes.
const double kFlushIntervalMs = 4;

EM_BOOL OnContextLost(int, const void*, void*) {
    g_contextLost = true;
    WebGraphicsLost(true);
    return EM_TRUE;  // prevents the default: the browser may give the context back
}

EM_BOOL OnContextRestored(int, const void*, void*) {
    g_contextLost = false;
    ++g_contextGeneration;
    WebGraphicsLost(false);
    return EM_TRUE;
}

bool CreateContext(HWND hwnd) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.preserveDrawingBuffer = EM_TRUE;
    const char* canvas = WebCanvasOfWindow(hwnd);
    g_context = emscripten_webgl_create_context(canvas, &attributes);
    if (g_context <= 0) {
        g_context = 0;
        Trace(kTraceWebgl, "CreateDevice: no WebGL 2 context");
        return false;
    }
    emscripten_set_webglcontextlost_callback(canvas, nullptr, EM_FALSE, OnContextLost);
    emscripten_set_webglcontextrestored_callback(canvas, nullptr, EM_FALSE, OnContextRestored);
    return true;
}

// The canvas's drawing buffer as the browser made it: it may be smaller than
// the canvas where the browser has not the memory.
void DrawingBufferSize(int* width, int* height) { emscripten_webgl_get_drawing_buffer_size(g_context, width, height); }

// Whether the back buffer can be the canvas's drawing buffer.
bool CanvasFits(const D3DPRESENT_PARAMETERS& p, const D3d8Output& o) {
    // X8 and R8G8B8 read their missing alpha as 1, as the canvas does; D24S8
    // would need a stencil buffer. The copy swap effect keeps the back buffer
    // after Present, which the canvas's buffer does not.
    const bool color = p.BackBufferFormat == D3DFMT_X8R8G8B8 || p.BackBufferFormat == D3DFMT_R8G8B8;
    const bool depth =
        o.depthFormat == 0 || o.depthFormat == GL_DEPTH_COMPONENT16 || o.depthFormat == GL_DEPTH_COMPONENT24;
    int width = 0, height = 0;
    DrawingBufferSize(&width, &height);
    return color && depth && o.samples == 0 && p.SwapEffect != D3DSWAPEFFECT_COPY && width == o.width &&
           height == o.height;
}

void DeleteBuffers(D3d8Output& o) {
    const GLuint framebuffers[2] = {o.drawFbo, o.frontFbo};
    const GLuint renderbuffers[3] = {o.drawColor, o.depthBuffer, o.frontColor};
    glDeleteFramebuffers(2, framebuffers);
    glDeleteRenderbuffers(3, renderbuffers);
    o.drawFbo = o.drawColor = o.depthBuffer = o.frontFbo = o.frontColor = 0;
}

// The back buffer's framebuffers as the parameters have it, bound for drawing.
bool CreateBuffers(D3d8Output& o) {
    GlClearErrors();
    bool complete = true;
    if (!o.direct) {
        complete = GlCreateRenderbuffer(o.colorFormat, o.samples, o.width, o.height, &o.drawColor);
        if (complete && o.depthFormat)
            complete = GlCreateRenderbuffer(o.depthFormat, o.samples, o.width, o.height, &o.depthBuffer);
        complete = complete && GlCreateFramebuffer(o.drawColor, o.depthBuffer, o.depthFormat, &o.drawFbo);
    }
    // The front buffer: single-sample, of the back buffer's format (a resolve
    // needs it), the canvas's own where that is drawn in. Where the two trade
    // places both hold the one depth buffer.
    const GLenum frontFormat = o.direct ? kCanvasColor : o.colorFormat;
    const bool flip = !o.direct && !o.samples;
    complete = complete && GlCreateRenderbuffer(frontFormat, 0, o.width, o.height, &o.frontColor) &&
               GlCreateFramebuffer(o.frontColor, flip ? o.depthBuffer : 0, o.depthFormat, &o.frontFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, o.drawFbo);
    glViewport(0, 0, o.width, o.height);
    if (!complete || glGetError() != GL_NO_ERROR) {
        Trace(kTraceWebgl, "CreateDevice: back buffer %d x %d, format 0x%x, depth 0x%x, %d samples not renderable",
              o.width, o.height, o.colorFormat, o.depthFormat, (int)o.samples);
        return false;
    }
    return true;
}

// Copies the whole of one framebuffer into another of the same size.
void Copy(GLuint from, GLuint to, int width, int height) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

}  // namespace

D3d8Output* D3d8OpenOutput(HWND hwnd, const D3DPRESENT_PARAMETERS& p, D3d8ContextFacts* facts) {
    if (!g_context && !CreateContext(hwnd)) return nullptr;
    if (g_contextLost || emscripten_is_webgl_context_lost(g_context)) {
        Trace(kTraceWebgl, "CreateDevice: the WebGL context is lost");
        return nullptr;
    }
    D3d8Output* output = new (std::nothrow) D3d8Output();
    if (!output) return nullptr;
    output->hwnd = hwnd;
    output->windowed = p.Windowed != FALSE;
    // A page shows a frame at the browser's next animation frame: presenting
    // waits for it except in full screen with IMMEDIATE (synchronization N).
    output->waitForRetrace = output->windowed || p.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
    output->backBufferFormat = p.BackBufferFormat;
    output->width = (int)p.BackBufferWidth;
    output->height = (int)p.BackBufferHeight;
    output->generation = g_contextGeneration;
    D3d8MakeOutputCurrent(output);
    facts->fixedFunction = false;
    facts->zeroToOneDepth = false;  // WebGL has no clip control
    return output;
}

HRESULT D3d8CreateSwapChain(D3d8Output* output, const D3DPRESENT_PARAMETERS& p, GLsizei samples) {
    D3d8Output& o = *output;
    o.colorFormat = GlColorBufferFormat(p.BackBufferFormat);
    o.depthFormat = p.EnableAutoDepthStencil ? GlDepthBufferFormat(p.AutoDepthStencilFormat) : 0;
    o.samples = samples;
    o.direct = CanvasFits(p, o);
    Trace(kTraceWebgl, "back buffer: %s", o.direct ? "the canvas's drawing buffer" : "framebuffer objects");
    if (!CreateBuffers(o)) return D3DERR_OUTOFVIDEOMEMORY;
    if (!o.windowed) WebSetFullscreen(true);
    // A frame never presented shows black, as a new window's does.
    static const float kBlack[4] = {0, 0, 0, 1};
    glBindFramebuffer(GL_FRAMEBUFFER, o.frontFbo);
    glClearBufferfv(GL_COLOR, 0, kBlack);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearBufferfv(GL_COLOR, 0, kBlack);
    glBindFramebuffer(GL_FRAMEBUFFER, o.drawFbo);
    return D3D_OK;
}

void D3d8CloseOutput(D3d8Output* output) {
    D3d8Output& o = *output;
    // A lost context's objects went with it.
    if (g_context && o.generation == g_contextGeneration && D3d8MakeOutputCurrent(output)) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        DeleteBuffers(o);
    }
    if (!o.windowed) WebSetFullscreen(false);
    delete output;
}

bool D3d8MakeOutputCurrent(D3d8Output*) {
    if (!g_context) return false;
    if (emscripten_webgl_get_current_context() != g_context) emscripten_webgl_make_context_current(g_context);
    return true;
}

void D3d8BeginFrame(D3d8Output* output) {
    D3d8Output& o = *output;
    if (!o.direct || o.drawnSincePresent) return;
    // The canvas still holds the frame presented last: copied before this
    // frame draws over it where a capture may ask for it.
    const unsigned presses = WebKeyPresses();
    if (o.capturedLastFrame || presses != o.keyPresses) {
        D3d8MakeOutputCurrent(output);
        Copy(0, o.frontFbo, o.width, o.height);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        o.frontCopied = true;
    }
    o.keyPresses = presses;
    o.drawnSincePresent = true;
}

bool D3d8OutputRestored(D3d8Output* output) {
    D3d8Output& o = *output;
    if (g_contextLost || o.generation == g_contextGeneration) return false;
    o.generation = g_contextGeneration;
    // The names of the lost context are forgotten, not deleted.
    o.drawFbo = o.drawColor = o.depthBuffer = o.frontFbo = o.frontColor = 0;
    o.frontCopied = false;
    D3d8MakeOutputCurrent(output);
    if (!CreateBuffers(o)) Trace(kTraceWebgl, "the restored context has no back buffer");
    return true;
}

HRESULT D3d8PresentOutput(D3d8Output* output, const RECT* sourceRect, const RECT* destRect) {
    D3d8Output& o = *output;
    D3d8MakeOutputCurrent(output);
    if (o.direct) {
        // The canvas is the front buffer now; the copy of the one before is stale.
        o.frontCopied = false;
        o.drawnSincePresent = false;
        o.capturedLastFrame = o.capturedThisFrame;
        o.capturedThisFrame = false;
    } else {
        // Rectangles are in Direct3D's y-down pixels; GL's y points up.
        RECT source = {0, 0, o.width, o.height};
        RECT dest = source;
        if (sourceRect) source = *sourceRect;
        if (destRect) dest = *destRect;
        // The frame becomes the front buffer: resolved into it, or trading
        // places with it.
        if (o.samples) {
            Copy(o.drawFbo, o.frontFbo, o.width, o.height);
        } else {
            std::swap(o.drawFbo, o.frontFbo);
            std::swap(o.drawColor, o.frontColor);
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, o.frontFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        const bool scaled = source.right - source.left != dest.right - dest.left ||
                            source.bottom - source.top != dest.bottom - dest.top;
        glBlitFramebuffer(source.left, o.height - source.bottom, source.right, o.height - source.top, dest.left,
                          o.height - dest.bottom, dest.right, o.height - dest.top, GL_COLOR_BUFFER_BIT,
                          scaled ? GL_LINEAR : GL_NEAREST);
    }
    if (!o.direct) glBindFramebuffer(GL_FRAMEBUFFER, o.drawFbo);
    const double now = emscripten_get_now();
    if (now - o.flushedAt >= kFlushIntervalMs) {
        glFlush();
        o.flushedAt = now;
    }
    WebFramePresented(o.waitForRetrace);
    return D3D_OK;
}

void D3d8OutputDisplayMode(D3d8Output* output, D3DDISPLAYMODE* mode) {
    // The canvas is the display the device shows on, windowed or full screen.
    mode->Width = (UINT)output->width;
    mode->Height = (UINT)output->height;
    mode->RefreshRate = 0;
    mode->Format = output->windowed ? D3DFMT_X8R8G8B8 : output->backBufferFormat;
}

HRESULT D3d8ReadFrontBuffer(D3d8Output* output, BYTE* bits, UINT pitch) {
    D3d8Output& o = *output;
    // Drawn in the canvas: its copy where one was taken, else the canvas,
    // which holds the frame presented last unless this frame has drawn over
    // it (a capture no key press announced: then what the frame has so far).
    GLuint front = o.frontFbo;
    if (o.direct) {
        o.capturedThisFrame = true;
        if (!o.frontCopied) front = 0;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, front);
    GlReadRows(o.width, o.height, bits, pitch);
    glBindFramebuffer(GL_FRAMEBUFFER, o.drawFbo);
    return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_NOTAVAILABLE;
}
