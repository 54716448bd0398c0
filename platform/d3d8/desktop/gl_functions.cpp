// OpenGL entry points beyond 1.1 and the GL error check of the Direct3D 8
// backend. Nothing here draws; the trace is platform/trace.cpp.
#include <cstdio>
#include <cstring>

#include "platform/d3d8/desktop/gl_private.h"

GlFunctions g_gl;
bool g_glCheck = EnvironmentSwitch("KORVALEN_GL_CHECK");

static unsigned s_glErrors;

void GlCheckErrorsAt(const char* where) {
    for (GLenum error; (error = glGetError()) != GL_NO_ERROR;) {
        ++s_glErrors;
        fprintf(stderr, "korvalen gl: GL error 0x%04x after %s\n", error, where);
    }
}

unsigned GlErrorCount() { return s_glErrors; }

template <typename T>
static bool Load(T* function, const char* name, bool required) {
    *function = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
    if (!*function && required) Trace(kTraceGl, "required entry point %s missing", name);
    return *function || !required;
}

bool GlLoadFunctions() {
    bool ok = true;
    ok &= Load(&g_gl.ActiveTexture, "glActiveTexture", true);
    ok &= Load(&g_gl.ClientActiveTexture, "glClientActiveTexture", true);
    ok &= Load(&g_gl.GenFramebuffers, "glGenFramebuffers", true);
    ok &= Load(&g_gl.DeleteFramebuffers, "glDeleteFramebuffers", true);
    ok &= Load(&g_gl.BindFramebuffer, "glBindFramebuffer", true);
    ok &= Load(&g_gl.FramebufferRenderbuffer, "glFramebufferRenderbuffer", true);
    ok &= Load(&g_gl.CheckFramebufferStatus, "glCheckFramebufferStatus", true);
    ok &= Load(&g_gl.BlitFramebuffer, "glBlitFramebuffer", true);
    ok &= Load(&g_gl.ClearBufferfv, "glClearBufferfv", true);
    ok &= Load(&g_gl.GenRenderbuffers, "glGenRenderbuffers", true);
    ok &= Load(&g_gl.DeleteRenderbuffers, "glDeleteRenderbuffers", true);
    ok &= Load(&g_gl.BindRenderbuffer, "glBindRenderbuffer", true);
    ok &= Load(&g_gl.RenderbufferStorageMultisample, "glRenderbufferStorageMultisample", true);
    ok &= Load(&g_gl.GetRenderbufferParameteriv, "glGetRenderbufferParameteriv", true);
    ok &= Load(&g_gl.GetInternalformativ, "glGetInternalformativ", false);
    ok &= Load(&g_gl.GenBuffers, "glGenBuffers", true);
    ok &= Load(&g_gl.DeleteBuffers, "glDeleteBuffers", true);
    ok &= Load(&g_gl.BindBuffer, "glBindBuffer", true);
    ok &= Load(&g_gl.BufferStorage, "glBufferStorage", true);
    ok &= Load(&g_gl.MapBufferRange, "glMapBufferRange", true);
    ok &= Load(&g_gl.UnmapBuffer, "glUnmapBuffer", true);
    ok &= Load(&g_gl.GenSamplers, "glGenSamplers", true);
    ok &= Load(&g_gl.DeleteSamplers, "glDeleteSamplers", true);
    ok &= Load(&g_gl.BindSampler, "glBindSampler", true);
    ok &= Load(&g_gl.SamplerParameteri, "glSamplerParameteri", true);
    ok &= Load(&g_gl.FenceSync, "glFenceSync", true);
    ok &= Load(&g_gl.ClientWaitSync, "glClientWaitSync", true);
    ok &= Load(&g_gl.DeleteSync, "glDeleteSync", true);
    ok &= Load(&g_gl.ProvokingVertex, "glProvokingVertex", true);
    ok &= Load(&g_gl.MultiDrawArrays, "glMultiDrawArrays", true);
    ok &= Load(&g_gl.GetStringi, "glGetStringi", true);
    // GLX hands out entry points for functions the context lacks: the
    // optional ones count only where the version or extension says so.
    if (ok && GlVersion() < 45 && !GlHasExtension("GL_ARB_clip_control"))
        g_gl.ClipControl = nullptr;
    else
        Load(&g_gl.ClipControl, "glClipControl", false);
    if (ok && GlVersion() < 42 && !GlHasExtension("GL_ARB_internalformat_query")) g_gl.GetInternalformativ = nullptr;
    return ok;
}

int GlVersion() {
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetError();  // a GL 2 context knows neither query
    return major * 10 + minor;
}

bool GlHasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* extension = reinterpret_cast<const char*>(g_gl.GetStringi(GL_EXTENSIONS, (GLuint)i));
        if (extension && strcmp(extension, name) == 0) return true;
    }
    return false;
}
