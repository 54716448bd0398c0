// The desktop's swap chain: the back buffer on its present path -- the
// window's own framebuffer swapped (direct), or framebuffer objects of the
// requested size, format and sample count that trade places (flip) or are
// blitted, scaled, to the window (copy), the presented one kept as the front
// buffer. No Direct3D state lives here; GetFrontBuffer and the desktop read
// are front_buffer.cpp.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/d3d8/desktop/desktop_private.h"
#include "platform/win32/sdl/sdl_backend.h"

GlSwapChain::GlSwapChain()
    : window(nullptr),
      width(0),
      height(0),
      colorFormat(0),
      depthFormat(0),
      samples(0),
      swapEffect(D3DSWAPEFFECT_DISCARD),
      windowed(true),
      fbo{0, 0},
      color{0, 0},
      depth(0),
      msaaFbo(0),
      msaaColor(0),
      back(0),
      front(0),
      readFbo(0),
      readColor(0),
      readWidth(0),
      readHeight(0),
      path(GlPresentPath::kCopy) {}

HRESULT GlSwapChain::Create(SDL_Window* newWindow, const D3DPRESENT_PARAMETERS& p, GLsizei sampleCount,
                            GlPresentPath presentPath) {
    window = newWindow;
    width = (int)p.BackBufferWidth;
    height = (int)p.BackBufferHeight;
    colorFormat = GlColorBufferFormat(p.BackBufferFormat);
    depthFormat = p.EnableAutoDepthStencil ? GlDepthBufferFormat(p.AutoDepthStencilFormat) : 0;
    samples = sampleCount;
    swapEffect = p.SwapEffect;
    windowed = p.Windowed != FALSE;
    path = presentPath;
    GlClearErrors();
    if (path == GlPresentPath::kDirect) {
        // The window's own framebuffer, made with exactly the requested bits,
        // is the back buffer. Nothing presented yet: it starts black.
        static const float kBlack[4] = {0, 0, 0, 1};
        static const float kFar = 1.0f;
        back = front = 0;
        BindBack();
        glClearBufferfv(GL_COLOR, 0, kBlack);
        if (depthFormat) glClearBufferfv(GL_DEPTH, 0, &kFar);
        glViewport(0, 0, width, height);
        return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT result = CreateBuffers();
    if (SUCCEEDED(result)) glViewport(0, 0, width, height);
    return result;
}

HRESULT GlSwapChain::CreateBuffers() {
    // Flip and discard: two single-sample buffers trade places at each
    // Present. Multisampled: one multisampled buffer, resolved into fbo[0],
    // which is then the front buffer.
    int buffers = samples ? 1 : 2;
    bool ok = true;
    for (int i = 0; i < buffers; ++i) ok = ok && GlCreateRenderbuffer(colorFormat, 0, width, height, &color[i]);
    if (samples) ok = ok && GlCreateRenderbuffer(colorFormat, samples, width, height, &msaaColor);
    if (ok && depthFormat) ok = GlCreateRenderbuffer(depthFormat, samples, width, height, &depth);
    // Single-sampled, both buffers share the depth buffer; multisampled, the
    // multisampled one has it and fbo[0] takes the resolved colour alone.
    for (int i = 0; ok && i < buffers; ++i)
        ok = GlCreateFramebuffer(color[i], samples ? 0 : depth, depthFormat, &fbo[i]);
    if (ok && samples) ok = GlCreateFramebuffer(msaaColor, depth, depthFormat, &msaaFbo);
    if (!ok) {
        Trace(kTraceGl, "back buffer %d x %d, format 0x%x, depth 0x%x, %d samples: not available", width, height,
              colorFormat, depthFormat, (int)samples);
        Destroy();
        return D3DERR_NOTAVAILABLE;
    }

    if (TraceOn()) {
        GLint r = 0, g = 0, b = 0, a = 0, z = 0, obtained = 0;
        glBindRenderbuffer(GL_RENDERBUFFER, samples ? msaaColor : color[0]);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_RED_SIZE, &r);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_GREEN_SIZE, &g);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_BLUE_SIZE, &b);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_ALPHA_SIZE, &a);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &obtained);
        if (depth) {
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_DEPTH_SIZE, &z);
        }
        Trace(kTraceGl,
              "back buffer (%s): requested %d x %d format 0x%x depth 0x%x samples %d; got R%dG%dB%dA%d depth %d, "
              "%d samples",
              GlPathName(path), width, height, colorFormat, depthFormat, (int)samples, r, g, b, a, z, obtained);
    }

    // Nothing presented yet: the front buffer is black.
    static const float kBlack[4] = {0, 0, 0, 1};
    static const float kFar = 1.0f;
    GLuint all[3] = {fbo[0], fbo[1], msaaFbo};
    for (GLuint target : all) {
        if (!target) continue;
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glClearBufferfv(GL_COLOR, 0, kBlack);
        if (depth && target != (samples ? fbo[0] : 0)) glClearBufferfv(GL_DEPTH, 0, &kFar);
    }
    back = 0;
    front = samples ? 0 : 1;
    BindBack();
    return D3D_OK;
}

void GlSwapChain::Destroy() {
    GLuint framebuffers[4] = {fbo[0], fbo[1], msaaFbo, readFbo};
    GLuint renderbuffers[5] = {color[0], color[1], msaaColor, depth, readColor};
    if (glDeleteFramebuffers) {
        glDeleteFramebuffers(4, framebuffers);  // names 0 are ignored
        glDeleteRenderbuffers(5, renderbuffers);
    }
    fbo[0] = fbo[1] = msaaFbo = readFbo = 0;
    color[0] = color[1] = msaaColor = depth = readColor = 0;
    readWidth = readHeight = 0;
}

void GlSwapChain::BindBack() { glBindFramebuffer(GL_FRAMEBUFFER, BackFramebuffer()); }

void GlSwapChain::PresentRect(int drawableWidth, int drawableHeight, int* x, int* y, int* w, int* h) const {
    // Rows counted from the top. A window shows the back buffer stretched
    // over its client area, as Direct3D 8 does; full screen keeps the aspect.
    *x = 0;
    *y = 0;
    *w = drawableWidth;
    *h = drawableHeight;
    if (windowed || width <= 0 || height <= 0) return;
    int64_t wide = (int64_t)width * drawableHeight, tall = (int64_t)height * drawableWidth;
    if (wide > tall) {
        *h = (int)(((int64_t)drawableWidth * height + width / 2) / width);
        *y = (drawableHeight - *h) / 2;
    } else if (wide < tall) {
        *w = (int)(((int64_t)drawableHeight * width + height / 2) / height);
        *x = (drawableWidth - *w) / 2;
    }
}

void GlSwapChain::LeaveDirectIfResized() {
    if (path != GlPresentPath::kDirect || !windowed) return;
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    if (drawableWidth == width && drawableHeight == height) return;
    // A window manager that ignored the largest size made a window of 32767 x
    // 32767: drawing into a framebuffer of that size crashed the rasteriser.
    Trace(kTraceGl, "frame: window %d x %d, back buffer %d x %d: copied from now on", drawableWidth, drawableHeight,
          width, height);
    path = GlPresentPath::kCopy;
    if (SUCCEEDED(CreateBuffers())) BindBack();
}

HRESULT GlSwapChain::Present(const RECT* sourceRect, const RECT* destRect) {
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    // Larger than the window may be (a window manager that ignored the size
    // hints, before the Win32 layer hears of it and sizes it back): a drawable
    // of 32767 x 32767 aborted Xlib at the swap, and one of the desktop's size
    // is what a frame may cost. The frame is not shown and the window is sized
    // back instead.
    int clientWidth = 0, clientHeight = 0, largestWidth = 0, largestHeight = 0;
    SDL_GetWindowSize(window, &clientWidth, &clientHeight);
    if (SdlLargestClientSize(window, &largestWidth, &largestHeight) &&
        (clientWidth > largestWidth || clientHeight > largestHeight)) {
        SDL_SetWindowSize(window, std::min(clientWidth, largestWidth), std::min(clientHeight, largestHeight));
        Trace(kTraceGl, "Present: window %d x %d beyond the largest %d x %d, not shown", clientWidth, clientHeight,
              largestWidth, largestHeight);
        return D3D_OK;
    }

    // Source in OpenGL's rows, counted from the bottom.
    int sx0 = 0, sy0 = 0, sx1 = width, sy1 = height;
    if (sourceRect) {
        const RECT& r = *sourceRect;
        sx0 = r.left;
        sx1 = r.right;
        sy0 = height - r.bottom;
        sy1 = height - r.top;
    }
    int x, y, w, h;
    if (destRect) {
        x = destRect->left;
        y = destRect->top;
        w = destRect->right - destRect->left;
        h = destRect->bottom - destRect->top;
    } else {
        PresentRect(drawableWidth, drawableHeight, &x, &y, &w, &h);
    }

    if (path == GlPresentPath::kDirect) {
        // The frame is in the window: swap. A window resized away from the
        // back buffer's size shows this frame as it was drawn and is presented
        // by copy from the next one on, until the device is rebuilt.
        SDL_GL_SwapWindow(window);
        if (windowed && (drawableWidth != width || drawableHeight != height)) {
            Trace(kTraceGl, "Present: window %d x %d, back buffer %d x %d: copied from now on", drawableWidth,
                  drawableHeight, width, height);
            path = GlPresentPath::kCopy;
            HRESULT result = CreateBuffers();
            if (FAILED(result)) return result;
        }
        BindBack();
        return D3D_OK;
    }
    GLuint source = fbo[back];
    if (msaaFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo[0]);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        source = fbo[0];
    }
    if (path == GlPresentPath::kCopy) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        if (x > 0 || y > 0 || x + w < drawableWidth || y + h < drawableHeight) {
            static const float kBlack[4] = {0, 0, 0, 1};
            glClearBufferfv(GL_COLOR, 0, kBlack);
        }
        bool scaled = sx1 - sx0 != w || sy1 - sy0 != h;
        glBlitFramebuffer(sx0, sy0, sx1, sy1, x, drawableHeight - y - h, x + w, drawableHeight - y, GL_COLOR_BUFFER_BIT,
                          scaled ? GL_LINEAR : GL_NEAREST);
    }
    // Flip: no window shows the buffers; the swap only ends the frame.
    SDL_GL_SwapWindow(window);

    if (!msaaFbo) {
        if (swapEffect == D3DSWAPEFFECT_COPY) {
            // The back buffer keeps its contents: the front buffer is a copy.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo[back]);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo[front]);
            glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        } else {
            std::swap(back, front);
        }
    }
    BindBack();
    return D3D_OK;
}

bool GlSwapChain::ReadFramebuffer(GLuint source, int destWidth, int destHeight, BYTE* dest, UINT pitch) {
    if (destWidth <= 0 || destHeight <= 0 || pitch % 4 != 0 || pitch / 4 < (UINT)destWidth) return false;
    GLuint read = source;
    if (destWidth != width || destHeight != height || source == msaaFbo) {
        // Scale (or resolve) into a buffer of the destination's size first.
        if (readWidth != destWidth || readHeight != destHeight) {
            glDeleteFramebuffers(1, &readFbo);
            glDeleteRenderbuffers(1, &readColor);
            readFbo = readColor = 0;
            readWidth = readHeight = 0;
            if (!GlCreateRenderbuffer(GL_RGBA8, 0, destWidth, destHeight, &readColor) ||
                !GlCreateFramebuffer(readColor, 0, 0, &readFbo)) {
                BindBack();
                return false;
            }
            readWidth = destWidth;
            readHeight = destHeight;
        }
        bool scaled = destWidth != width || destHeight != height;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, readFbo);
        glBlitFramebuffer(0, 0, width, height, 0, 0, destWidth, destHeight, GL_COLOR_BUFFER_BIT,
                          scaled ? GL_LINEAR : GL_NEAREST);
        read = readFbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    GlReadRows(destWidth, destHeight, dest, pitch);
    BindBack();
    return true;
}

bool GlSwapChain::ReadFront(int destWidth, int destHeight, BYTE* dest, UINT pitch) {
    if (path != GlPresentPath::kDirect)
        return ReadFramebuffer(msaaFbo ? fbo[0] : fbo[front], destWidth, destHeight, dest, pitch);
    // The window's front buffer, where the window system cannot be read.
    glReadBuffer(GL_FRONT);
    bool read = ReadFramebuffer(0, destWidth, destHeight, dest, pitch);
    glReadBuffer(GL_BACK);
    return read;
}
