// The GL error check of the Direct3D 8 core, and the GL objects and read-back
// the platforms build their back buffers and front-buffer copies from, in
// both dialects. Nothing here knows a window.
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/d3d8/d3d8_private.h"

bool g_glCheck = EnvironmentSwitch("KORVALEN_GL_CHECK");

static unsigned s_glErrors;

void GlCheckErrorsAt(const char* where) {
    for (GLenum error; (error = glGetError()) != GL_NO_ERROR;) {
        ++s_glErrors;
        std::fprintf(stderr, "korvalen gl: GL error 0x%04x after %s\n", error, where);
    }
}

unsigned GlErrorCount() { return s_glErrors; }

void GlClearErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

bool GlCreateRenderbuffer(GLenum format, GLsizei samples, int width, int height, GLuint* renderbuffer) {
    GlClearErrors();
    glGenRenderbuffers(1, renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, *renderbuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    return glGetError() == GL_NO_ERROR;
}

bool GlCreateFramebuffer(GLuint color, GLuint depth, GLenum depthFormat, GLuint* framebuffer) {
    glGenFramebuffers(1, framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, *framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    if (depth) {
        const GLenum attachment =
            depthFormat == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depth);
    }
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void GlReadRows(int width, int height, BYTE* dest, UINT pitch) {
    glPixelStorei(GL_PACK_ROW_LENGTH, (GLint)(pitch / 4));
#ifdef KORVALEN_GLES
    // OpenGL ES reads R, G, B, A only: red and blue trade places below.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, dest);
#else
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, dest);
#endif
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // GL's rows run bottom-up, a Direct3D surface's top-down.
    const size_t rowBytes = (size_t)width * 4;
    std::vector<BYTE> row(rowBytes);
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        BYTE* a = dest + (size_t)top * pitch;
        BYTE* b = dest + (size_t)bottom * pitch;
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
#ifdef KORVALEN_GLES
    for (int y = 0; y < height; ++y) {
        BYTE* pixel = dest + (size_t)y * pitch;
        for (int x = 0; x < width; ++x, pixel += 4) {
            const BYTE red = pixel[0];
            pixel[0] = pixel[2];
            pixel[2] = red;
        }
    }
#endif
}
