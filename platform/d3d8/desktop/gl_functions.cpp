// The GL entry-point loader of the desktop platform: the functions beyond
// OpenGL 1.1 that the core calls by their GL names (d3d8_private.h), loaded
// through SDL once a context exists, and the context's version and extensions.
#include <cstring>

#include "platform/d3d8/desktop/desktop_private.h"

GlFunctions g_gl;

template <typename T>
static bool Load(T* function, const char* name, bool required) {
    *function = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
    if (!*function && required) Trace(kTraceGl, "required entry point %s missing", name);
    return *function || !required;
}

bool GlLoadFunctions() {
    bool ok = true;
#define KORVALEN_GL_LOAD(type, name, required) ok &= Load(&g_gl.name, "gl" #name, required);
    KORVALEN_GL_FUNCTIONS(KORVALEN_GL_LOAD)
#undef KORVALEN_GL_LOAD
    if (!ok) return false;
    // GLX hands out entry points for functions the context lacks: the
    // optional ones count only where the version or extension says so.
    if (GlVersion() < 45 && !GlHasExtension("GL_ARB_clip_control")) g_gl.ClipControl = nullptr;
    if (GlVersion() < 42 && !GlHasExtension("GL_ARB_internalformat_query")) g_gl.GetInternalformativ = nullptr;
    return true;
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
        const char* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, (GLuint)i));
        if (extension && std::strcmp(extension, name) == 0) return true;
    }
    return false;
}
