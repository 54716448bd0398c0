// A device's output in the page, the WebGL platform of the Direct3D 8 core
// (the contract in platform/d3d8/d3d8_private.h): the canvas's WebGL 2
// context, the back buffer as a framebuffer object (multisampled when asked,
// with its single-sample copy), Present's copy to the canvas, and the canvas
// read back as the front buffer. The canvas keeps its drawing buffer, so it
// is the front buffer.
#include <emscripten/html5.h>

#include <new>

#include "platform/d3d8/d3d8_private.h"
#include "platform/win32/web/web_backend.h"

struct D3d8Output {
    HWND hwnd;
    bool windowed;
    bool waitForRetrace;
    D3DFORMAT backBufferFormat;
    int width, height;
    GLuint backFbo, backColor, depthBuffer;  // the back buffer (multisampled when asked)
    GLuint resolveFbo, resolveColor;         // its single-sample copy before the canvas
};

namespace {

// One WebGL context per canvas for the page's lifetime: a canvas hands out the
// same context again after a destroy, so the devices share it, and the core
// sets every state it shadows when a device begins.
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE g_context = 0;

bool CreateBuffers(D3d8Output& o, GLenum colorFormat, GLenum depthFormat, GLsizei samples) {
    bool complete = GlCreateRenderbuffer(colorFormat, samples, o.width, o.height, &o.backColor);
    if (complete && depthFormat)
        complete = GlCreateRenderbuffer(depthFormat, samples, o.width, o.height, &o.depthBuffer);
    complete = complete && GlCreateFramebuffer(o.backColor, o.depthBuffer, depthFormat, &o.backFbo);
    // Resolving needs a target of the same format.
    if (complete && samples)
        complete = GlCreateRenderbuffer(colorFormat, 0, o.width, o.height, &o.resolveColor) &&
                   GlCreateFramebuffer(o.resolveColor, 0, 0, &o.resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, o.backFbo);
    if (!complete || glGetError() != GL_NO_ERROR) {
        Trace(kTraceWebgl, "CreateDevice: back buffer %d x %d, format 0x%x, depth 0x%x, %d samples not renderable",
              o.width, o.height, colorFormat, depthFormat, (int)samples);
        return false;
    }
    return true;
}

}  // namespace

D3d8Output* D3d8OpenOutput(HWND hwnd, const D3DPRESENT_PARAMETERS& p, D3d8ContextFacts* facts) {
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
        if (g_context <= 0) {
            g_context = 0;
            Trace(kTraceWebgl, "CreateDevice: no WebGL 2 context");
            return nullptr;
        }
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
    D3d8MakeOutputCurrent(output);
    facts->fixedFunction = false;
    facts->zeroToOneDepth = false;  // WebGL has no clip control
    return output;
}

HRESULT D3d8CreateSwapChain(D3d8Output* output, const D3DPRESENT_PARAMETERS& p, GLsizei samples) {
    D3d8Output& o = *output;
    GlClearErrors();
    const GLenum depthFormat = p.EnableAutoDepthStencil ? GlDepthBufferFormat(p.AutoDepthStencilFormat) : 0;
    if (!CreateBuffers(o, GlColorBufferFormat(p.BackBufferFormat), depthFormat, samples))
        return D3DERR_OUTOFVIDEOMEMORY;
    if (!o.windowed) WebSetFullscreen(true);
    glViewport(0, 0, o.width, o.height);
    // A frame never presented shows black, as a new window's does.
    static const float kBlack[4] = {0, 0, 0, 1};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearBufferfv(GL_COLOR, 0, kBlack);
    glBindFramebuffer(GL_FRAMEBUFFER, o.backFbo);
    return D3D_OK;
}

void D3d8CloseOutput(D3d8Output* output) {
    D3d8Output& o = *output;
    if (g_context && D3d8MakeOutputCurrent(output)) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const GLuint framebuffers[2] = {o.backFbo, o.resolveFbo};
        const GLuint renderbuffers[3] = {o.backColor, o.depthBuffer, o.resolveColor};
        glDeleteFramebuffers(2, framebuffers);
        glDeleteRenderbuffers(3, renderbuffers);
    }
    if (!o.windowed) WebSetFullscreen(false);
    delete output;
}

bool D3d8MakeOutputCurrent(D3d8Output*) {
    if (!g_context) return false;
    if (emscripten_webgl_get_current_context() != g_context) emscripten_webgl_make_context_current(g_context);
    return true;
}

void D3d8BeginFrame(D3d8Output*) {}  // the canvas is the back buffer's size; nothing changes under a frame

HRESULT D3d8PresentOutput(D3d8Output* output, const RECT* sourceRect, const RECT* destRect) {
    D3d8Output& o = *output;
    D3d8MakeOutputCurrent(output);
    // Rectangles are in Direct3D's y-down pixels; GL's y points up.
    RECT source = {0, 0, o.width, o.height};
    RECT dest = source;
    if (sourceRect) source = *sourceRect;
    if (destRect) dest = *destRect;
    GLuint from = o.backFbo;
    if (o.resolveFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, o.backFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, o.resolveFbo);
        glBlitFramebuffer(0, 0, o.width, o.height, 0, 0, o.width, o.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        from = o.resolveFbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const bool scaled =
        source.right - source.left != dest.right - dest.left || source.bottom - source.top != dest.bottom - dest.top;
    glBlitFramebuffer(source.left, o.height - source.bottom, source.right, o.height - source.top, dest.left,
                      o.height - dest.bottom, dest.right, o.height - dest.top, GL_COLOR_BUFFER_BIT,
                      scaled ? GL_LINEAR : GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, o.backFbo);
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
    // The canvas's drawing buffer, as the presented frame.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    GlReadRows(output->width, output->height, bits, pitch);
    glBindFramebuffer(GL_FRAMEBUFFER, output->backFbo);
    return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_NOTAVAILABLE;
}
